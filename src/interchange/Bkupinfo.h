#pragma once
// Recognising and describing a restore source (TBackupInfo), the items it
// offers (TRecordInfo), and the entries of a backup being made (TBkUpInfo).
//
// A source is a folder. In this order it is:
//   - a set with a "Backup<n>" file (n the first of 1..20): its tag says the
//     format. "WIN3" is read; "WIN1", "DOS3" (and any other tag) are
//     described but have no reader (the restore refuses them, "DbBack" 11);
//   - "WIN2" when "Database.dat" (1024-byte images) is there: read whole;
//   - "DOS2" when data004, Rel.exe, data007 and data009 are all there
//     (described, no reader);
//   - else "Invalid Import Disk".
// File names are found without regard to case.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interchange/BackupHeader.h"
#include "records/VtaRec.h"

namespace backup {

inline constexpr const char* kInvalidImportDisk = "Invalid Import Disk";
inline constexpr const char* kWin2Tag = "WIN2";
inline constexpr const char* kDos2Tag = "DOS2";
inline constexpr int kMaxFirstDisk = 20;

// An installed report program, as the catalogue lists it.
struct TInstalledProgram {
  int Number = 0;
  std::string Name;  // ANSI
};

// What recognising needs to know of the installation.
struct TSourceContext {
  std::vector<TInstalledProgram> Programs;
  std::string TagsName;  // "App" 6, the name of a WIN2 set's tags entry
};

// One entry of a source.
struct TRecordInfo {
  std::string Code;
  int32_t Count = 0;
  std::string Name;
  int Program = 0;
  bool Selected = true;
  bool NotRestorable = false;     // a program that is not installed
  std::vector<TRecImage> Images;  // WIN2 only: the images, as read
};

// One entry of a backup being made.
struct TBkUpInfo {
  std::string Name;
  std::string Code;
  int Program = 0;
  std::vector<int32_t> Positions;  // database positions in the entry's key order
  bool Selected = true;
};

class TBackupInfo {
 public:
  // The description of `folder`, or nullptr when nothing is recognised (then
  // *failure, when given, receives kInvalidImportDisk).
  static std::unique_ptr<TBackupInfo> Create(const std::string& folder,
                                             const TSourceContext& context,
                                             std::string* failure = nullptr);

  std::string Folder;
  int FirstDisk = 1;  // n of the first "Backup<n>" found
  std::string Tag;    // "WIN3", "WIN2", ...
  std::string Date;   // as the set states it ("" for WIN2/DOS2)
  int64_t DataSize = 0;
  THeader Header;  // WIN3 (and older tags): the header read
  std::vector<TRecordInfo> Items;

  bool IsWin3() const { return Tag == kWin3Tag; }
  bool IsWin2() const { return Tag == kWin2Tag; }
  // Sum of every item's Count.
  int64_t TotalCount() const;
};

// The real path of `name` in `folder` found without regard to case, or nullopt.
std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name);

}  // namespace backup
