/*
 * Backs up database records to a WIN3 set that can span disks, and restores WIN3 or WIN2 sets into
 * the database. Both directions work in a locked private work folder inside the installation
 * folder. That folder is created after Cleanup has removed unlocked ones left behind by killed
 * commands, and it is removed when the run ends. For a backup, BuildEntries gathers the entries,
 * then Run writes records and options files, compresses them into one archive and cuts it into
 * Backup<n>/BkVta.b<n> pairs. For a restore, Open or OpenSync reads the source, items are
 * selected, and Run verifies the set, merges newer records and copies options files.
 */
#include "interchange/BkupRest.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "config/LocU.h"
#include "config/Startup.h"
#include "interchange/BkWin2.h"
#include "interchange/Compress.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/OsError.h"
#include "platform/SharedFile.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "security/UserU.h"
#include "store/InstallDB.h"
#include "store/VtaDB.h"

namespace backup {

namespace {

// Every work folder starts with this prefix, which is how Cleanup recognises them.
constexpr const char* kWorkPrefix = "BkTemp.";

std::string Join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

[[noreturn]] void Throw(EBackupError::TKind kind, const std::string& message) {
  throw EBackupError(kind, message);
}

[[noreturn]] void Aborted() {
  Throw(EBackupError::TKind::Cancelled, kProcessAborted);
}

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// With FTW_DEPTH a folder is reported (FTW_DP) only after its contents, so rmdir meets it empty.
// Errors are ignored and the walk goes on.
int RemoveOne(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP)
    rmdir(path);
  else
    unlink(path);
  return 0;
}

void RemoveTree(const std::string& path) {
  // FTW_PHYS removes symbolic links themselves instead of following them. At most 16 descriptors
  // are held open during the walk.
  nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

// A private work folder "BkTemp.*" in the installation folder, locked while it
// lives (so that Cleanup of another command leaves it alone) and removed with
// everything in it at the end.
class TWorkFolder {
 public:
  explicit TWorkFolder(const std::string& installFolder) {
    // mkdtemp replaces the six X's in place with a unique suffix, which is why the string's buffer
    // is passed.
    std::string pattern = Join(installFolder, std::string(kWorkPrefix) + "XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr)
      Throw(EBackupError::TKind::Failed, Errno("cannot create a work folder in " + installFolder));
    path_ = pattern;
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The lock is what tells Cleanup the folder is in use. If the lock cannot be taken, the folder
    // is removed at once and the run fails.
    if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const std::string message = Errno("cannot lock " + path_);
      if (fd_ >= 0) close(fd_);
      RemoveTree(path_);
      Throw(EBackupError::TKind::Failed, message);
    }
  }
  // The tree is removed before the descriptor closes, so the lock stays held until the folder is
  // gone.
  ~TWorkFolder() {
    RemoveTree(path_);
    close(fd_);
  }
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// When there is no HasRight function, every right is granted.
bool Allowed(const TBackupEnv& env, int right) {
  return !env.HasRight || env.HasRight(right);
}

int64_t FreeSpace(const std::string& folder) {
  struct statvfs vfs {};
  // A folder whose space cannot be read reports 0 free bytes. WritePiece and Run treat that as a
  // full disk.
  if (statvfs(folder.c_str(), &vfs) != 0) return 0;
  // f_bavail counts the blocks free to unprivileged users, measured in units of f_frsize.
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

std::string HexID(const TRecID& id) {
  char text[32];
  // Each half is eight upper-case hex digits, the same form OptionsFileOwner accepts in stored
  // names.
  std::snprintf(text, sizeof text, "%08X/%08X", id.Installation, id.Serial);
  return text;
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
  // Loops over partial writes and retries on EINTR; any other error throws Failed.
  while (size > 0) {
    const ssize_t done = write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      Throw(EBackupError::TKind::Failed, Errno("cannot write " + path));
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
}

// Writes a small file whole and to the disk.
void WriteSynced(const std::string& path, std::string_view data) {
  // O_EXCL refuses an existing file, so an existing name is never written over.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Throw(EBackupError::TKind::Failed, Errno("cannot create " + path));
  try {
    WriteAll(fd, data.data(), data.size(), path);
    // fdatasync makes the data durable before the caller goes on.
    if (fdatasync(fd) != 0) Throw(EBackupError::TKind::Failed, Errno("cannot write " + path));
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
}

// Reads the piece back from the disk and compares it with what was meant.
void ReadBack(const std::string& path, std::string_view expected) {
  // Reading one byte more than expected makes an overlong file compare unequal.
  const auto data = platform::ReadWholeFile(path, expected.size() + 1);
  if (!data || *data != expected)
    Throw(EBackupError::TKind::Failed, path + " does not read back as written");
}

// Writes as much of `data` as the folder takes (and `cap` allows) into a new
// piece file in blocks of 4096 bytes; returns the bytes written.
std::size_t WritePiece(const std::string& path, std::string_view data, int64_t cap,
                       const std::string& folder) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Throw(EBackupError::TKind::Failed, Errno("cannot create " + path));
  std::size_t written = 0;
  bool full = false;
  try {
    // A cap of zero or less means there is no volume cap.
    while (!full && written < data.size() && (cap <= 0 || static_cast<int64_t>(written) < cap)) {
      // The free space is asked again only after half of it was used, so a
      // large disk costs a few calls, not one per block.
      const int64_t free = FreeSpace(folder);
      // With less than one block free, the piece ends here.
      if (free <= kBlockSize - 1) break;
      // With 40960 bytes free and 4096-byte blocks, this gives 40960 / 4096 / 2 = 5 blocks before
      // free space is asked again. At least one block is always tried.
      int64_t blocks = std::max<int64_t>(1, free / kBlockSize / 2);
      while (blocks-- > 0 && written < data.size() &&
             (cap <= 0 || static_cast<int64_t>(written) < cap)) {
        std::size_t size = std::min<std::size_t>(kBlockSize, data.size() - written);
        if (cap > 0) size = std::min<std::size_t>(size, static_cast<std::size_t>(cap) - written);
        const ssize_t done = write(fd, data.data() + written, size);
        // EINTR gives the block back to the count and retries it.
        if (done < 0 && errno == EINTR) {
          ++blocks;
          continue;
        }
        // ENOSPC or EDQUOT marks the disk as full without an error, and what was already written
        // is kept.
        if (done < 0 && (errno == ENOSPC || errno == EDQUOT)) {
          full = true;
          break;
        }
        if (done < 0) Throw(EBackupError::TKind::Failed, Errno("cannot write " + path));
        if (static_cast<std::size_t>(done) < size) {
          // A short write: the disk is full; keep whole blocks only.
          written += static_cast<std::size_t>(done);
          full = true;
          break;
        }
        written += size;
      }
    }
    // Truncating to `written` drops anything past the counted bytes. fdatasync then makes the
    // piece durable before ReadBack checks it.
    if (ftruncate(fd, static_cast<off_t>(written)) != 0 || fdatasync(fd) != 0)
      Throw(EBackupError::TKind::Failed, Errno("cannot write " + path));
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  return written;
}

void CopyOptionsFile(const std::string& from, const std::string& to) {
  const auto data = platform::ReadWholeFile(from, 64u << 20);
  // A missing or unreadable source file is skipped without an error.
  if (!data) return;
  platform::CreateSharedFolders(to.substr(0, to.rfind('/')));
  platform::WriteFileAtomic(to, *data);
  struct stat st {};
  // The access and modification times are copied, so the copy keeps the source's date.
  if (stat(from.c_str(), &st) == 0) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, to.c_str(), times, 0);
  }
}

// Creator and last-change stamp of each kind (taking ownership).
struct TOwnerOffsets {
  std::size_t Creator, Stamp;
};
// Gives the offsets of the creator ID and the last-change stamp for each kind. Any other kind gets
// nullopt, so taking ownership leaves those records alone.
std::optional<TOwnerOffsets> OwnerOffsets(uint8_t kind) {
  switch (kind) {
    case kKindRespondent:
      return TOwnerOffsets{RecOffset::kCreator, RecOffset::kLastEdited};
    case kKindUser:
      return TOwnerOffsets{581, RecOffset::kUserLastChange};
    case kKindUserGroup:
      return TOwnerOffsets{513, RecOffset::kGroupLastChange};
    case kKindStandard:
      return TOwnerOffsets{503, RecOffset::kStandardLastChange};
    case kKindTag:
      return TOwnerOffsets{1003, RecOffset::kTagStamp};
    default:
      return std::nullopt;
  }
}

// The set described by its first header (or WIN2 file) in `folder`; a file
// there that cannot be read (too large, no permission) refuses the source
// with the reason, as the caller shows backup errors only.
std::unique_ptr<TBackupInfo> ReadSource(const std::string& folder, const TSourceContext& context) {
  try {
    return TBackupInfo::Create(folder, context);
  } catch (const platform::EOSError& e) {
    // The messages are ANSI text; the path in this one is the file system's.
    Throw(EBackupError::TKind::Refused, platform::TCodePage::Ansi().FromUtf8(e.what()));
  }
}

}  // namespace

void Cleanup(const std::string& installFolder) {
  DIR* dir = opendir(installFolder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    // Only names that start with the work prefix are considered.
    if (std::strncmp(entry->d_name, kWorkPrefix, std::strlen(kWorkPrefix)) != 0) continue;
    const std::string path = Join(installFolder, entry->d_name);
    // O_NOFOLLOW skips a symbolic link with that name, so no tree outside the installation folder
    // is removed.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // Held: a running command's folder. Free: its command was killed.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) stale.push_back(path);
    close(fd);
  }
  closedir(dir);
  // Folders are removed only after the listing is closed, so readdir never sees entries vanish
  // under it.
  for (const std::string& path : stale) RemoveTree(path);
}

// ---------------------------------------------------------------- backup

TBackup::TBackup(TBackupEnv env) : env_(std::move(env)) {}

// The target is refused unless it exists, is a directory, is writable, and holds nothing besides
// ".", ".." and "lost+found".
void TBackup::CheckTarget(const std::string& folder) const {
  struct stat st {};
  if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      access(folder.c_str(), W_OK) != 0)
    Throw(EBackupError::TKind::Refused,
          TextOr(env_.Text, "DbBack", 13,
                 "The drive is not ready. Please insert a disk or choose another drive."));
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be listed counts as not empty.
  bool empty = dir != nullptr;
  while (dir != nullptr) {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "lost+found") {
      empty = false;
      break;
    }
  }
  if (dir != nullptr) closedir(dir);
  if (!empty)
    Throw(EBackupError::TKind::Refused,
          TextOr(env_.Text, "DbBack", 15,
                 "The target is not empty. Please use an empty disk or folder for the backup."));
}

// Rebuilds entries_ from scratch on each call. Entries with no positions are left out.
std::vector<TBkUpInfo>& TBackup::BuildEntries(const std::set<int32_t>* only) {
  entries_.clear();
  store::TVtaDB& db = *env_.DB;
  auto add = [&](std::string code, std::string name, int program,
                 std::unique_ptr<store::TVtaQuery> query, bool narrow) {
    TBkUpInfo entry;
    entry.Code = std::move(code);
    entry.Name = std::move(name);
    entry.Program = program;
    for (int32_t i = 0; i < query->Count(); ++i) {
      const int32_t position = query->Ref(i);
      // `narrow` applies only to program entries. `only` limits them to the given positions, and a
      // null `only` keeps every position.
      if (!narrow || only == nullptr || only->contains(position))
        entry.Positions.push_back(position);
    }
    if (!entry.Positions.empty()) entries_.push_back(std::move(entry));
  };
  // Under user accounts a user who may see only his own records backs up only those.
  const bool ownOnly =
      env_.UserAccounts && !Allowed(env_, kRightViewAll) && Allowed(env_, kRightOwnRecords);
  const TRecID creator = ownOnly ? env_.CurrentID : TRecID{};
  // Builds one entry per installed program, then Tags (if that right is held) and Standards. Users
  // and Groups are added only for a user manager under user accounts.
  for (const TInstalledProgram& program : env_.Programs)
    add(ProgramCode(program.Number), program.Name, program.Number,
        db.QueryByPrograms(store::kKeyName, {program.Number}, creator), true);
  if (Allowed(env_, kRightTags))
    add("TAGS", TextOr(env_.Text, "App", 6, "Tags"), 0, db.QueryByKey(store::kKeyTag), false);
  add("STD", TextOr(env_.Text, "App", 4, "Standards"), 0, db.QueryByKey(store::kKeyStandard),
      false);
  if (env_.UserAccounts && Allowed(env_, kRightUserManager)) {
    add("USERS", TextOr(env_.Text, "App", 7, "Users"), 0, db.QueryByKey(store::kKeyLogin), false);
    add("GROUPS", TextOr(env_.Text, "App", 8, "Groups"), 0, db.QueryByKey(store::kKeyGroup), false);
  }
  return entries_;
}

TBackupResult TBackup::Run(const std::string& folder, const TBackupEvents& events) {
  int64_t total = 0;
  for (const TBkUpInfo& entry : entries_)
    if (entry.Selected) total += static_cast<int64_t>(entry.Positions.size());
  // The limit is checked against the positions chosen, before the target is touched.
  if (total > kMaxBackupRecords)
    Throw(EBackupError::TKind::Refused,
          "A backup holds at most " + std::to_string(kMaxBackupRecords) + " records; " +
              std::to_string(total) + " were chosen. Please back up fewer entries at a time.");
  CheckTarget(folder);
  // A false answer from Progress throws Cancelled from whichever step called progress.
  auto progress = [&](int text, int64_t done, int64_t all) {
    if (events.Progress && !events.Progress(text, done, all)) Aborted();
  };

  // Stale work folders are removed first; then this run's own folder is created and locked.
  Cleanup(env_.InstallFolder);
  TWorkFolder work(env_.InstallFolder);
  store::TVtaDB& db = *env_.DB;
  TBackupResult result;

  // 1. The records, entry by entry; a record gone meanwhile is left out.
  const std::string recordsPath = Join(work.Path(), kRecordsName);
  std::vector<std::string> files{recordsPath};
  {
    std::string buffer;
    buffer.reserve(static_cast<std::size_t>(total) * kRecImageSize);
    std::vector<TRecID> owners;
    // BeginRead reports whether a read hold was taken, and EndRead is called only in that case.
    const bool held = db.BeginRead();
    TRecImage image;
    int64_t done = 0;
    for (const TBkUpInfo& entry : entries_) {
      if (!entry.Selected) continue;
      THeaderEntry line{entry.Code, 0, entry.Name, entry.Program};
      for (int32_t position : entry.Positions) {
        // Progress is reported every 1024 records, so record 2048 reports 2048 of total.
        if (++done % 1024 == 0) progress(1, done, total);
        // A record is left out if it cannot be read, has a nonzero header word, or does not fit
        // its entry. Count counts only the records kept.
        if (!db.GetRecord(position, image) || image.U32(RecOffset::kHeader) != 0 ||
            !ImageFitsEntry(image, line))
          continue;
        buffer.append(reinterpret_cast<const char*>(image.Bytes().data()), kRecImageSize);
        ++line.Count;
        // Users and groups are remembered so that their options files join the set.
        if (image.Kind() == kKindUser || image.Kind() == kKindUserGroup)
          owners.push_back(image.RecID());
      }
      // An entry whose records have all vanished gets no header line.
      if (line.Count > 0) result.Entries.push_back(line);
    }
    if (held) db.EndRead();
    progress(1, total, total);
    // The records file is written before any options file, so it is the first name in `files`.
    WriteSynced(recordsPath, buffer);
    // The options files of the users and groups, under their stored names.
    if (env_.UserFolder) {
      for (const TRecID& id : owners) {
        const auto from = FindInFolder(env_.UserFolder(id), "OPTIONS.INI");
        if (!from) continue;
        const std::string to = Join(work.Path(), "Users/" + HexID(id) + "/OPTIONS.INI");
        CopyOptionsFile(*from, to);
        files.push_back(to);
      }
    }
  }

  // 2. The archive (LZHUF, no key).
  progress(3, 0, 1);
  const std::string archivePath = Join(work.Path(), kArchiveName);
  Compress::TCompress compress;
  compress.TargetPath = work.Path();
  // Compression progress is reported as text 21, in percent. The callback returns -1 when the
  // event answers false, and an Aborted fault is turned into Cancelled below.
  compress.OnProgress = [&](int percent) {
    return events.Progress && !events.Progress(21, percent, 100) ? -1 : 0;
  };
  try {
    compress.CompressFiles(archivePath, files, Compress::TMethod::Lzh);
  } catch (const Compress::ECompressError& e) {
    if (e.Fault() == Compress::TCompressFault::Aborted) Aborted();
    Throw(EBackupError::TKind::Failed, e.what());
  }
  // The whole archive is read back into memory and cut into pieces from there.
  const auto archive = platform::ReadWholeFile(archivePath);
  if (!archive) Throw(EBackupError::TKind::Failed, "cannot read " + archivePath);
  result.DataSize = static_cast<int64_t>(archive->size());

  // 3. The disks: "Backup<n>" and as much of the archive as fits.
  THeader header;
  // Every disk's header carries the same tag, size and entry lines; only Date is stamped again for
  // each disk.
  header.Tag = kWin3Tag;
  header.DataSize = result.DataSize;
  header.Entries = result.Entries;
  std::vector<std::string> written;
  // The folder is full: without anyone to ask that ends the backup; asked,
  // the user puts in disk `next` or cancels.
  auto nextDisk = [&](int next) {
    // Without AskNextDisk, a full folder ends the backup as Failed with DbBack 14.
    if (!events.AskNextDisk)
      Throw(EBackupError::TKind::Failed,
            FormatText(TextOr(env_.Text, "DbBack", 14,
                              "The folder %s is full. Please make room there or put in the next "
                              "disk, then click OK to go on with the backup."),
                       {folder}));
    if (!events.AskNextDisk(next, folder))
      Throw(EBackupError::TKind::Cancelled,
            TextOr(env_.Text, "DbBack", 23, "The backup was cancelled."));
  };
  try {
    std::size_t offset = 0;
    // Each pass writes disk `disk`. A disk that took nothing decrements `disk`, so the same number
    // is used again.
    for (int disk = 1; offset < archive->size(); ++disk) {
      header.Date = FormatBackupDate(std::time(nullptr));
      if (disk == 1) result.Date = header.Date;
      const std::string headerPath = Join(folder, kHeaderBase + std::to_string(disk));
      const std::string piecePath = Join(folder, kPieceBase + std::to_string(disk));
      const std::string headerText = FormatHeader(header);
      // Room for the header plus one block is needed before anything is written. Otherwise the
      // user is asked and the same number is tried again.
      if (FreeSpace(folder) < static_cast<int64_t>(headerText.size()) + kBlockSize) {
        // No room for a header and a block: this disk is full already.
        nextDisk(disk);
        --disk;
        continue;
      }
      WriteSynced(headerPath, headerText);
      written.push_back(headerPath);
      const std::string_view rest = std::string_view(*archive).substr(offset);
      // VolumeSize limits the piece when it is positive.
      const std::size_t size = WritePiece(piecePath, rest, events.VolumeSize, folder);
      written.push_back(piecePath);
      // Each piece is read back and compared before the offset moves on.
      ReadBack(piecePath, rest.substr(0, size));
      offset += size;
      // A piece of size zero removes both files and their names in `written`, so only pairs
      // holding data remain.
      if (size == 0) {
        // Not one block fitted: this disk takes no piece.
        unlink(piecePath.c_str());
        unlink(headerPath.c_str());
        written.resize(written.size() - 2);
        --disk;
      }
      result.Disks = disk;
      progress(21, static_cast<int64_t>(offset), result.DataSize);
      if (offset < archive->size()) {
        // A volume cap puts the next piece beside this one; a full folder asks.
        const bool full =
            size == 0 || events.VolumeSize <= 0 || static_cast<int64_t>(size) < events.VolumeSize;
        if (full) nextDisk(disk + 1);
      }
    }
  } catch (...) {
    // Any failure removes every file written to the target, so no partial set is left behind.
    for (const std::string& path : written) unlink(path.c_str());
    throw;
  }
  // Files lists bare names, without the folder.
  for (const std::string& path : written) result.Files.push_back(path.substr(path.rfind('/') + 1));
  return result;
}

// ---------------------------------------------------------------- restore

TRestore::TRestore(TBackupEnv env) : env_(std::move(env)) {}
TRestore::~TRestore() = default;

// Throws Refused when no source is found. Each item starts out selected whenever MaySelect allows
// it.
const TBackupInfo& TRestore::Open(const std::string& folder) {
  TSourceContext context{env_.Programs, TextOr(env_.Text, "App", 6, "Tags")};
  info_ = ReadSource(folder, context);
  if (!info_)
    Throw(EBackupError::TKind::Refused,
          TextOr(env_.Text, "DbBack", 6,
                 "No backup was found there. Please check the drive or folder you chose."));
  for (std::size_t i = 0; i < info_->Items.size(); ++i) info_->Items[i].Selected = MaySelect(i);
  return *info_;
}

// Works like Open but reads the sync folder inside the installation folder. A source with no items
// is also refused, and info_ is cleared.
const TBackupInfo& TRestore::OpenSync() {
  const std::string folder = Join(env_.InstallFolder, kSyncFolder);
  TSourceContext context{env_.Programs, TextOr(env_.Text, "App", 6, "Tags")};
  info_ = ReadSource(folder, context);
  if (!info_ || info_->Items.empty()) {
    info_.reset();
    Throw(EBackupError::TKind::Refused, kNoDataFound);
  }
  for (std::size_t i = 0; i < info_->Items.size(); ++i) info_->Items[i].Selected = MaySelect(i);
  return *info_;
}

TBackupInfo& TRestore::Info() {
  // Calling it before Open or OpenSync is a logic error.
  if (!info_) throw std::logic_error("TRestore: no source opened");
  return *info_;
}

// Without user accounts, every restorable item may be selected. With them, the right needed
// depends on the item: other codes, such as STD, need no right.
bool TRestore::MaySelect(std::size_t index) const {
  const TRecordInfo& item = info_->Items.at(index);
  if (item.NotRestorable) return false;
  if (!env_.UserAccounts) return true;
  if (item.Program != 0) return Allowed(env_, kRightEnterRecords);
  if (item.Code == "TAGS") return Allowed(env_, kRightTags);
  if (item.Code == "USERS" || item.Code == "GROUPS") return Allowed(env_, kRightUserManager);
  return true;
}

void TRestore::Select(std::size_t item, bool on) {
  // A selection never goes beyond what MaySelect allows.
  Info().Items.at(item).Selected = on && MaySelect(item);
}

TRestoreResult TRestore::Run(bool takeOwnership, const TRestoreEvents& events) {
  TBackupInfo& info = Info();
  if (!info.IsWin3() && !info.IsWin2())
    Throw(EBackupError::TKind::Refused,
          TextOr(env_.Text, "DbBack", 11,
                 "This backup was made in a format that this version cannot read."));
  // What was ticked but is not allowed is dropped here too.
  for (std::size_t i = 0; i < info.Items.size(); ++i)
    info.Items[i].Selected = info.Items[i].Selected && MaySelect(i);
  // Ownership is taken only under user accounts, and never for the built-in administrator.
  const bool own = takeOwnership && env_.UserAccounts && !env_.BuiltInAdmin;

  Cleanup(env_.InstallFolder);
  TWorkFolder work(env_.InstallFolder);
  std::unique_ptr<TBkBase> reader;
  TVerifiedSet verified;
  // A WIN3 set is fully verified into the work folder before the database is touched. A WIN2 set
  // is read from the images already held in info.
  if (info.IsWin3()) {
    verified = JoinAndVerify(
        info, work.Path(), events.AskNextDisk,
        [&](int64_t done, int64_t all) {
          // Verifying is reported as text 20. With no Progress event, it is never cancelled.
          return !events.Progress || events.Progress(20, done, all);
        },
        env_.Text, events.OnWrongDisk);
    reader = std::make_unique<TBkWin3>(info, verified.RecordsPath, env_.Touch);
  } else {
    reader = std::make_unique<TBkWin2>(info, env_.Touch);
  }

  // total is the sum of the selected items' counts and is used only for progress.
  int64_t total = 0;
  for (const TRecordInfo& item : info.Items)
    if (item.Selected) total += item.Count;
  store::TVtaDB& db = *env_.DB;
  TRestoreResult result;
  // Holds the identities of users and groups met in the set, written or not. Their options files
  // are considered after the batch.
  std::map<std::pair<uint32_t, uint32_t>, bool> owners;  // users and groups restored
  const TStamp now = TStamp::FromDateTime(platform::NowDateTime());
  db.BeginBatch();
  try {
    TRecImage image, stored;
    int64_t done = 0;
    while (reader->NextRecord(image)) {
      // Progress is reported every 256 records.
      if (++done % 256 == 0 && events.Progress && !events.Progress(4, done, total)) Aborted();
      const TRecImage& original = reader->Original();
      const TRecID id = original.RecID();
      if (original.Kind() == kKindUser || original.Kind() == kKindUserGroup)
        owners[{id.Installation, id.Serial}] = true;
      int32_t position = 0;
      const bool exists = !(id == TRecID{}) && db.LoadByID(position, stored, id);
      // The set's own stamp decides: touching may have set it to now.
      if (exists && !IncomingReplacesStored(original, stored)) {
        ++result.Unchanged;
        // The stored record is marked even when it stays unchanged.
        db.MarkRecord(position);
        continue;
      }
      // Ownership is taken only of a record whose checksum verifies and whose kind has known
      // offsets. The record is resealed after the change.
      if (own && CrcU::VerifyRecord(image)) {
        if (auto at = OwnerOffsets(image.Kind())) {
          image.SetID(at->Creator, env_.CurrentID);
          image.SetStamp(at->Stamp, now);
          CrcU::SealRecord(image);
        }
      }
      // A failed merge is counted and reported with the database's error text, and the run goes
      // on.
      if (!db.Merge(position, image)) {
        ++result.Failed;
        if (events.OnRecordFailed) events.OnRecordFailed(id, db.LastErrorText());
        continue;
      }
      // The record counts as Replaced when its identity was found, and as Inserted otherwise.
      ++(exists ? result.Replaced : result.Inserted);
      db.MarkRecord(position);
    }
  } catch (...) {
    // EndBatch runs on both paths, including when the run is cancelled.
    db.EndBatch();
    throw;
  }
  db.EndBatch();

  // Options files of the users and groups just restored, over older or
  // missing ones only.
  if (env_.UserFolder) {
    // Only WIN3 sets carry options files; for WIN2, `verified` stays empty.
    for (const TVerifiedSet::TOptionsFile& file : verified.OptionsFiles) {
      if (!owners.contains({file.Owner.Installation, file.Owner.Serial})) continue;
      const std::string folder = env_.UserFolder(file.Owner);
      // An OPTIONS.INI already found there is replaced under its own name. Otherwise a new one is
      // created.
      const std::string target =
          FindInFolder(folder, "OPTIONS.INI").value_or(Join(folder, "OPTIONS.INI"));
      const std::time_t when = Compress::TimeFromDosDateTime(file.DosDateTime);
      struct stat st {};
      // A target modified at or after the stored time is kept as it is.
      if (stat(target.c_str(), &st) == 0 && st.st_mtim.tv_sec >= when) continue;
      CopyOptionsFile(file.Expanded, target);
      // The target then takes the stored time, replacing the times CopyOptionsFile copied from the
      // expanded file.
      const struct timespec times[2] = {{when, 0}, {when, 0}};
      utimensat(AT_FDCWD, target.c_str(), times, 0);
      result.OptionsFiles.push_back(target);
    }
  }
  return result;
}

// Builds the environment of an installation: the install folder from the DATABASE path, the
// programs, the touch options, the localized texts and the user folders.
TBackupEnv InstallationBackupEnv(TSettings& settings, store::TVtaDB& db) {
  TBackupEnv env;
  env.DB = &db;
  const TConfig& config = settings.Config();
  const std::string database = config.Resolve("DATABASE");
  const std::size_t slash = database.rfind('/');
  // "/data/vta.db" gives "/data", "/vta.db" gives "/", and a bare file name gives ".".
  env.InstallFolder = slash == std::string::npos ? "." : database.substr(0, slash == 0 ? 1 : slash);
  if (const TProgList* list = RegisteredProgramList(settings)) {
    // Registered programs come first, then loaded ones; a program number already seen is skipped.
    std::set<int> seen;
    for (int i = 0; i < list->Count(); ++i)
      if (seen.insert(list->Item(i).Number).second)
        env.Programs.push_back({list->Item(i).Number, list->Item(i).Name});
    for (const auto& program : list->Loaded())
      if (seen.insert(program->Number).second)
        env.Programs.push_back({program->Number, program->Name});
  }
  env.Touch = store::InstallationDatabaseOptions(settings).Touch;
  const TLoc* loc = settings.Loc();
  env.Text = [loc](const char* section, int number) -> std::string {
    // Without localization every text is empty, so TextOr falls back to English.
    if (loc == nullptr) return {};
    const TLocConfigSecBase* found = loc->Section(section);
    return found != nullptr ? found->Text(number) : std::string{};
  };
  // The lambda holds a reference to config, so settings must outlive the returned environment.
  env.UserFolder = [&config](const TRecID& id) { return UserU::UserFolderOf(config, id, {}); };
  return env;
}

}  // namespace backup
