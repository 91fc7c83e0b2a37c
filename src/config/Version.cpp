/*
 * Builds the version record from build-time constants and takes the file-name fields from the
 * program path.
 */
#include "config/Version.h"

#include <filesystem>

#include "config/VersionInfo.h"

TVersion::TVersion(const std::string& fileName)
    : Major(VTA_VERSION_MAJOR),
      Minor(VTA_VERSION_MINOR),
      Release(VTA_VERSION_RELEASE),
      Build(VTA_VERSION_BUILD),
      CompanyName(VTA_COMPANY_NAME),
      LegalCopyright(VTA_LEGAL_COPYRIGHT),
      FileDescription(VTA_FILE_DESCRIPTION) {
  FileVersion = std::to_string(Major) + "." + std::to_string(Minor) + "." +
                std::to_string(Release) + "." + std::to_string(Build);
  // For "bin/prog.exe", OriginalFilename becomes "prog.exe" and InternalName "prog".
  const std::string name = std::filesystem::path(fileName).filename().string();
  InternalName = std::filesystem::path(name).stem().string();
  OriginalFilename = name;
}
