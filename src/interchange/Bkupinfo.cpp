/*
 * Recognises a restore source folder and builds its TBackupInfo description. Create tries, in
 * turn, a Backup<n> header file, a Database.dat file of record images and the four DOS2 files,
 * each looked up by FindInFolder, and the first that yields a description wins. A header source
 * gets one item per header entry. A Database.dat source gets one item per installed program that
 * has images, plus one TAGS item, and the images themselves are kept in the items.
 */
#include "interchange/Bkupinfo.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <map>

#include "platform/AtomicFile.h"

namespace backup {

namespace {

// A header file is a few lines; anything larger is no header.
constexpr std::size_t kMaxHeaderBytes = 1 << 20;
// What a WIN2 source may hold in memory.
constexpr std::size_t kMaxWin2Bytes = std::size_t{1} << 30;

// A linear search of the catalogue list. It is used to mark header entries not restorable and to
// drop Database.dat images of programs that are not installed.
bool IsInstalled(const TSourceContext& context, int program) {
  for (const TInstalledProgram& p : context.Programs)
    if (p.Number == program) return true;
  return false;
}

bool KnownCode(const std::string& code) {
  return code == "TAGS" || code == "STD" || code == "USERS" || code == "GROUPS";
}

// Returns nullptr when the file cannot be read within kMaxHeaderBytes or does not parse, and
// Create then falls through to the other kinds of source. A negative DataSize is stored as 0.
std::unique_ptr<TBackupInfo> FromHeader(const std::string& folder, int disk,
                                        const std::string& path, const TSourceContext& context) {
  const auto text = platform::ReadWholeFile(path, kMaxHeaderBytes);
  if (!text) return nullptr;
  auto header = ParseHeader(*text);
  if (!header) return nullptr;
  auto info = std::make_unique<TBackupInfo>();
  info->Folder = folder;
  info->FirstDisk = disk;
  info->Tag = header->Tag;
  info->Date = header->Date;
  info->DataSize = header->DataSize < 0 ? 0 : header->DataSize;
  for (const THeaderEntry& entry : header->Entries) {
    TRecordInfo item;
    item.Code = entry.Code;
    item.Count = entry.Count;
    item.Name = entry.Name;
    item.Program = entry.Program;
    // An entry with a program number is restorable only when that program is installed. One with
    // Program 0 is restorable only when its code is TAGS, STD, USERS or GROUPS.
    item.NotRestorable =
        entry.Program != 0 ? !IsInstalled(context, entry.Program) : !KnownCode(entry.Code);
    info->Items.push_back(std::move(item));
  }
  info->Header = std::move(*header);
  return info;
}

std::unique_ptr<TBackupInfo> FromDatabaseFile(const std::string& folder, const std::string& path,
                                              const TSourceContext& context) {
  const auto bytes = platform::ReadWholeFile(path, kMaxWin2Bytes);
  // A length that is not a whole number of images means the file is not recognised at all.
  if (!bytes || bytes->size() % kRecImageSize != 0) return nullptr;
  std::map<int, std::vector<TRecImage>> byProgram;
  std::vector<TRecImage> tags;
  for (std::size_t at = 0; at < bytes->size(); at += kRecImageSize) {
    auto image = TRecImage::FromBytes(std::string_view(*bytes).substr(at, kRecImageSize));
    // Respondent images of uninstalled programs, and images of any other kind, are dropped here.
    if (image->Kind() == kKindRespondent && IsInstalled(context, image->ProgNo()))
      byProgram[image->ProgNo()].push_back(*image);
    else if (image->Kind() == kKindTag)
      tags.push_back(*image);
  }
  auto info = std::make_unique<TBackupInfo>();
  info->Folder = folder;
  info->Tag = kWin2Tag;
  // Items follow catalogue order, not file order. Because a used group is erased, a program number
  // listed twice in the catalogue yields only one item.
  for (const TInstalledProgram& program : context.Programs) {
    auto found = byProgram.find(program.Number);
    if (found == byProgram.end()) continue;
    TRecordInfo item;
    item.Code = ProgramCode(program.Number);
    item.Program = program.Number;
    item.Name = program.Name;
    item.Count = static_cast<int32_t>(found->second.size());
    item.Images = std::move(found->second);
    byProgram.erase(found);
    info->Items.push_back(std::move(item));
  }
  // The TAGS item comes last, and only when at least one tag image was read.
  if (!tags.empty()) {
    TRecordInfo item;
    item.Code = "TAGS";
    item.Name = context.TagsName;
    item.Count = static_cast<int32_t>(tags.size());
    item.Images = std::move(tags);
    info->Items.push_back(std::move(item));
  }
  return info;
}

}  // namespace

std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  // When several names differ only in case, the last regular file in directory order is kept
  // unless one has the exact spelling, which ends the scan. Entries that are not regular files
  // never match.
  while (const dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      std::string path = folder;
      if (!path.ends_with('/')) path += '/';
      path += entry->d_name;
      struct stat st {};
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        found = path;
        if (name == entry->d_name) break;  // the exact spelling wins
      }
    }
  }
  closedir(dir);
  return found;
}

std::unique_ptr<TBackupInfo> TBackupInfo::Create(const std::string& folder,
                                                 const TSourceContext& context,
                                                 std::string* failure) {
  std::unique_ptr<TBackupInfo> info;
  // Only the first Backup<n> present, with n from 1 to kMaxFirstDisk, is tried. If its header is
  // unreadable the loop still stops, and recognition moves on to Database.dat.
  for (int n = 1; n <= kMaxFirstDisk && !info; ++n) {
    if (auto path = FindInFolder(folder, "Backup" + std::to_string(n))) {
      info = FromHeader(folder, n, *path, context);
      break;
    }
  }
  if (!info) {
    if (auto path = FindInFolder(folder, "Database.dat"))
      info = FromDatabaseFile(folder, *path, context);
  }
  // DOS2 needs all four files. Its description carries only the folder and tag, with no items.
  if (!info && FindInFolder(folder, "data004") && FindInFolder(folder, "Rel.exe") &&
      FindInFolder(folder, "data007") && FindInFolder(folder, "data009")) {
    info = std::make_unique<TBackupInfo>();
    info->Folder = folder;
    info->Tag = kDos2Tag;
  }
  if (!info && failure != nullptr) *failure = kInvalidImportDisk;
  return info;
}

int64_t TBackupInfo::TotalCount() const {
  int64_t total = 0;
  for (const TRecordInfo& item : Items) total += item.Count;
  return total;
}

}  // namespace backup
