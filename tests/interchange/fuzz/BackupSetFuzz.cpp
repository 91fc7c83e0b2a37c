// libFuzzer target for the backup set reader: the input is a "Backup1" header
// file and one piece (split at the first NUL byte), written into a folder
// that is then recognised, joined, expanded, checked and read record by
// record. EBackupError (or a refused description) is a fine answer; a crash,
// a sanitizer report, a hang or a huge allocation is not.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "interchange/BkWin3.h"
#include "interchange/Bkupinfo.h"

namespace {

std::string MakeFolder() {
  char pattern[] = "/tmp/bkfuzz-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = MakeFolder();
  if (folder.empty()) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\0');
  const std::string_view header = in.substr(0, cut);
  const std::string_view piece = cut == std::string_view::npos ? "" : in.substr(cut + 1);
  namespace fs = std::filesystem;
  const std::string source = folder + "/source", work = folder + "/work";
  fs::remove_all(source);
  fs::remove_all(work);
  fs::create_directories(source);
  fs::create_directories(work);
  std::ofstream(source + "/Backup1", std::ios::binary)
      .write(header.data(), static_cast<std::streamsize>(header.size()));
  std::ofstream(source + "/BkVta.b1", std::ios::binary)
      .write(piece.data(), static_cast<std::streamsize>(piece.size()));

  backup::TSourceContext context;
  context.Programs = {{1, "One"}, {5, "Five"}};
  auto info = backup::TBackupInfo::Create(source, context);
  if (!info || !info->IsWin3()) return 0;
  try {
    const backup::TVerifiedSet set = backup::JoinAndVerify(*info, work, {}, {}, {});
    backup::TBkWin3 reader(*info, set.RecordsPath, {});
    TRecImage image;
    while (reader.NextRecord(image)) {
    }
  } catch (const backup::EBackupError&) {
  }
  return 0;
}
