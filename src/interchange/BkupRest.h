#pragma once
// Backup and restore of the database, without any window. A window (or the
// command line) drives them through TBackupEnv and the callbacks below; every
// question and every progress step is a callback, nothing here shows anything.
//
// The caller holds the database's maintenance lock for the whole command
// (under user accounts exclusively; the window shows "Main" 7 or 8 when it
// cannot be had).
//
// Backing up, as a window does it:
//   TBackup backup(env);
//   backup.CheckTarget(folder);              // DbBack 13 / 15 (EBackupError)
//   bool markedOnly = env.DB->Marked() has bits && ask DbBack 24;
//   auto& entries = backup.BuildEntries(markedOnly ? &marked : nullptr);
//   ... the user unticks entries[i].Selected ...
//   TBackupResult r = backup.Run(folder, events);
//     // events.AskNextDisk(n, folder): DbBack 14, OK true / Cancel false;
//     // events.Progress(text, done, total): false cancels
// Restoring:
//   TRestore restore(env);
//   const TBackupInfo& info = restore.Open(folder);  // or OpenSync(); DbBack 6 / "No data found"
//   for each i: restore.MaySelect(i)? let the user tick info.Items[i].Selected
//   (restore.Select(i, on) refuses what MaySelect forbids)
//   bool own = under user accounts && ask DbBack 25 (Cancel ends);
//   TRestoreResult r = restore.Run(own, events);    // then reload programs, seed options
//     // events.AskNextDisk for a missing piece, events.OnWrongDisk (DbBack 27),
//     // events.OnRecordFailed (DbBack 8 each); afterwards DbBack 28 with the counts
// Failures throw EBackupError; its Kind tells the command line's exit code.
// Both commands work in a private folder "BkTemp.*" of the installation
// folder, locked while they run and removed on every path; Cleanup removes
// the ones a killed command left.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "interchange/BkBase.h"
#include "interchange/BkWin3.h"
#include "interchange/Bkupinfo.h"
#include "records/VtaRec.h"

class TSettings;
namespace store {
class TVtaDB;
}

namespace backup {

// Right numbers asked here.
inline constexpr int kRightEnterRecords = 2;  // restore programs
inline constexpr int kRightOwnRecords = 3;    // back up only one's own records
inline constexpr int kRightViewAll = 1;
inline constexpr int kRightTags = 4;
inline constexpr int kRightUserManager = 7;

inline constexpr const char* kSyncFolder = "sync";
inline constexpr const char* kNoDataFound = "No data found";
inline constexpr const char* kProcessAborted = "Process Aborted";
// The expander takes an archive of at most 1 GiB of records.
inline constexpr int64_t kMaxBackupRecords = 1048576;
inline constexpr int64_t kBlockSize = 4096;

// What backup and restore need of the running program.
struct TBackupEnv {
  store::TVtaDB* DB = nullptr;
  std::string InstallFolder;                // BkTemp.* and sync/ live here
  std::vector<TInstalledProgram> Programs;  // installed, catalogue order
  TTouchContext Touch;                      // for reading records
  // Message texts: Text("DbBack", 13). Empty texts fall back to English.
  TTextFn Text;
  // Security: user accounts on (level 2), the rights test, the identity.
  bool UserAccounts = false;
  std::function<bool(int right)> HasRight;  // empty: every right
  TRecID CurrentID;
  bool BuiltInAdmin = false;
  // The per-user folder of an identity (ending in '/'); empty: no options files.
  std::function<std::string(const TRecID&)> UserFolder;
};

struct TBackupEvents {
  // The folder is full and data remains: put in the next disk (DbBack 14).
  std::function<bool(int disk, const std::string& folder)> AskNextDisk;
  // Progress of the current step (text number of "DbBack": 1 writing records,
  // 3 preparing, 21 compressing); false cancels.
  std::function<bool(int text, int64_t done, int64_t total)> Progress;
  // An extra cap on each piece in bytes (0: only the free space); all disks
  // then go into the same folder.
  int64_t VolumeSize = 0;
};

struct TBackupResult {
  std::string Date;  // disk 1's date
  int64_t DataSize = 0;
  int Disks = 0;
  std::vector<std::string> Files;  // written, in order
  std::vector<THeaderEntry> Entries;
};

// What every backup and restore of the installation `settings` describes
// shares: the database, the installation folder (that of the database), every
// loaded program (those of other screen languages too, after the listed ones:
// their records belong in a backup all the same), the touch rule and the
// message texts. Security is the caller's: no user accounts, every right,
// and the user folders of the installation without a station identity.
TBackupEnv InstallationBackupEnv(TSettings& settings, store::TVtaDB& db);

class TBackup {
 public:
  explicit TBackup(TBackupEnv env);
  // The folder must exist (DbBack 13) and be empty apart from lost+found (15).
  void CheckTarget(const std::string& folder) const;
  // The entries of the table (programs, TAGS, STD, USERS, GROUPS), empty ones
  // left out; `only` narrows the program entries to those positions.
  std::vector<TBkUpInfo>& BuildEntries(const std::set<int32_t>* only = nullptr);
  std::vector<TBkUpInfo>& Entries() { return entries_; }
  // Writes the set. Refuses more than kMaxBackupRecords up front. A failure or
  // cancel removes what it wrote (from the folder it can still reach).
  TBackupResult Run(const std::string& folder, const TBackupEvents& events);

 private:
  TBackupEnv env_;
  std::vector<TBkUpInfo> entries_;
};

struct TRestoreEvents {
  // A piece is missing from the source folder: put in disk n
  // ("\nPlease insert VTA backup\ndisk %d into drive %s:"); false cancels.
  TAskDisk AskNextDisk;
  // The disk put in belongs to another set (the text of DbBack 27); the disk
  // is asked for again. Without it such a disk ends the restore (damaged).
  TWrongDisk OnWrongDisk;
  // text: "DbBack" 20 reading, 4 restoring; false cancels.
  std::function<bool(int text, int64_t done, int64_t total)> Progress;
  // A record that could not be stored (DbBack 8); the restore goes on.
  std::function<void(const TRecID& id, const std::string& error)> OnRecordFailed;
};

struct TRestoreResult {
  int32_t Inserted = 0, Replaced = 0, Unchanged = 0, Failed = 0;
  std::vector<std::string> OptionsFiles;  // options files written
};

class TRestore {
 public:
  explicit TRestore(TBackupEnv env);
  ~TRestore();
  // Recognises a source (EBackupError Refused: DbBack 6).
  const TBackupInfo& Open(const std::string& folder);
  // The installation's sync folder (EBackupError Refused: "No data found").
  const TBackupInfo& OpenSync();
  TBackupInfo& Info();
  // Whether the user may tick item i: restorable and, under user accounts,
  // permitted by the rights (programs 2, TAGS 4, USERS/GROUPS 7).
  bool MaySelect(std::size_t item) const;
  // Open() ticks exactly the items MaySelect allows.
  void Select(std::size_t item, bool on);
  // Verifies the whole set, then merges the selected items in one batch
  // (newer wins on the set's own stamps; with takeOwnership the records
  // inserted or winning get the current identity and "now"), marks every
  // record merged or found newer, and puts back the options files of ticked,
  // permitted USERS/GROUPS over older or missing ones. Unreadable format:
  // Refused (DbBack 11).
  TRestoreResult Run(bool takeOwnership, const TRestoreEvents& events);

 private:
  TBackupEnv env_;
  std::unique_ptr<TBackupInfo> info_;
};

// Removes the BkTemp.* folders of `installFolder` that no running command
// holds (left by a killed one). Called at the start of every command.
void Cleanup(const std::string& installFolder);

}  // namespace backup
