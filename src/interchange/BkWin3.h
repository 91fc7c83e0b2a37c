#pragma once
// TBkWin3: the reader of a WIN3 set. Before anything is restored the whole set
// is checked in a private work folder (JoinAndVerify): the pieces join to
// exactly DATA SIZE bytes, every disk's "Backup<n>" has disk 1's lines (date
// aside), the archive's names are only "VtaBkUp.dat" and
// "Users\<8 hex>\<8 hex>\OPTIONS.INI", every entry decodes with its checksum,
// VtaBkUp.dat holds 1024 x the header's counts, and every image's kind (and
// program) belongs to its entry. Any fault throws EBackupError (Damaged or
// ForeignDisk) and leaves the database untouched.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/BkBase.h"
#include "interchange/Bkupinfo.h"
#include "records/VtaRec.h"

namespace backup {

inline constexpr const char* kRecordsName = "VtaBkUp.dat";
inline constexpr const char* kArchiveName = "VtaCmprs.tmp";
inline constexpr const char* kPieceBase = "BkVta.b";
inline constexpr const char* kHeaderBase = "Backup";

// Asked when the next piece is not in the source folder: put disk `disk` in
// (make the folder hold its files) and answer true, or false to cancel.
using TAskDisk = std::function<bool(int disk, const std::string& folder)>;
// Progress: `done` of `total`; false cancels ("Process Aborted").
using TStepProgress = std::function<bool(int64_t done, int64_t total)>;

struct TVerifiedSet {
  std::string RecordsPath;  // the expanded VtaBkUp.dat in the work folder
  // Stored names of the options files and where they were expanded to.
  struct TOptionsFile {
    TRecID Owner;
    std::string Expanded;
    uint32_t DosDateTime = 0;
  };
  std::vector<TOptionsFile> OptionsFiles;
};

// Joins, expands into `workFolder` and checks a WIN3 set (see above).
// Told (DbBack 27) when the disk put in belongs to another set; the disk is
// then asked for again.
using TWrongDisk = std::function<void(const std::string& message)>;

// Without askDisk a missing piece is damage; without wrongDisk a disk of
// another set is.
TVerifiedSet JoinAndVerify(const TBackupInfo& info, const std::string& workFolder,
                           const TAskDisk& askDisk, const TStepProgress& progress,
                           const TTextFn& texts, const TWrongDisk& wrongDisk = {});
// The owner of a stored options-file name "Users\<8 hex>\<8 hex>\OPTIONS.INI"
// (upper-case hex, exactly), or nullopt for any other name.
std::optional<TRecID> OptionsFileOwner(std::string_view storedName);

// Checks that an image may stand in an entry: a program entry holds respondent
// records of that program, "TAGS" tags, "STD" standards, "USERS" users and
// "GROUPS" groups. Codes of other entries take nothing.
bool ImageFitsEntry(const TRecImage& image, const THeaderEntry& entry);

class TBkWin3 : public TBkBase {
 public:
  // `recordsPath`: a verified VtaBkUp.dat of `info`. The records of the
  // selected, restorable items come in identity order, so that a restore into
  // an empty database stores them in the order they were first stored (records
  // of equal names then list as they did).
  TBkWin3(const TBackupInfo& info, const std::string& recordsPath, TTouchContext touch);
  ~TBkWin3() override;
  TBkWin3(const TBkWin3&) = delete;
  TBkWin3& operator=(const TBkWin3&) = delete;
  bool NextRecord(TRecImage& image) override;
  // How many records NextRecord gives in all.
  std::size_t Count() const { return order_.size(); }

 private:
  struct TSlot {
    uint32_t Installation, Serial;
    int64_t Offset;
    int Item;
  };
  TTouchContext touch_;
  int fd_ = -1;
  std::string path_;
  std::vector<TSlot> order_;
  std::size_t next_ = 0;
};

}  // namespace backup
