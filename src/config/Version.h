#pragma once
// TVersion: the program's version information, fixed when it is built.

#include <cstdint>
#include <string>

class TVersion {
 public:
  // `fileName` is the program file; it gives InternalName and OriginalFilename.
  explicit TVersion(const std::string& fileName);

  uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
  std::string FileVersion;  // "7.0.0.0"
  std::string CompanyName;
  std::string LegalCopyright;
  std::string LegalTrademarks;
  std::string FileDescription;
  std::string InternalName;
  std::string OriginalFilename;
  std::string Comments;
};
