/*
 * Extracts files into a root folder as one all-or-nothing job. Write streams each entry into a
 * randomly named temporary file beside its target. It reaches the target by walking the folders
 * from an open root descriptor without following links, and records the folders it makes. Commit
 * then renames every temporary into place in write order, keeping each replaced file under a
 * second temporary name until all are placed. Undo runs on a failed Commit, on Abandon, or from
 * the destructor when Commit never finished; it walks the written list backwards, then removes
 * created folders and roots newest first.
 */
#include "interchange/ExtractTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "interchange/CompressError.h"
#include "platform/AtomicFile.h"
#include "platform/ErrorSink.h"
#include "platform/FileLock.h"
#include "platform/OsError.h"
#include "platform/PathResolver.h"
#include "platform/SharedFile.h"

namespace Compress {

namespace {

using platform::TFileDescriptor;

// Chunk size for finding holes: each 64 KiB slice that is all zero is skipped with lseek instead
// of written. A 150 KiB buffer is checked as slices of 64, 64 and 22 KiB.
constexpr std::size_t kHoleBlock = 64 * 1024;
// A temporary name adds 11 characters; a longer name is shortened for it.
constexpr std::size_t kMaxTempStem = 200;

// A relative path cut at every '/': "a/b/c.txt" gives Folders {"a","b"} and Leaf "c.txt".
struct TSplit {
  std::vector<std::string> Folders;
  std::string Leaf;
};

// Empty components are kept, so "a//b" gives Folders {"a",""} and Leaf "b". A path with no slash
// gives no folders and the whole text as Leaf.
TSplit Split(const std::string& relative) {
  TSplit s;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) break;
    s.Folders.push_back(relative.substr(start, slash - start));
    start = slash + 1;
  }
  s.Leaf = relative.substr(start);
  return s;
}

// Rejoins the first `count` folders. Count 0 gives "", and count 2 of {"a","b","c"} gives "a/b".
// The result names folders in messages and in createdFolders_.
std::string Prefix(const TSplit& s, std::size_t count) {
  std::string p;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) p += '/';
    p += s.Folders[i];
  }
  return p;
}

// Everything before the last slash, or empty for a top-level entry: "a/b/c" gives "a/b".
std::string FolderOf(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// Refusals are ECompressError with the General fault, kept apart from system errors thrown through
// platform::ThrowOSError.
[[noreturn]] void Refuse(const std::string& message) {
  throw ECompressError(TCompressFault::General, message);
}

// Returns the leaf, cut to kMaxTempStem characters, plus ".tmp-" and six random letters or digits.
// Callers create the name exclusively and retry on EEXIST, so a collision only costs another
// attempt.
std::string TempName(const std::string& leaf) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Seeded once per process from std::random_device.
  static std::mt19937 generator{std::random_device{}()};
  // 61 is the last index of the 62 characters in kChars.
  std::uniform_int_distribution<int> pick(0, 61);
  std::string name = leaf.substr(0, kMaxTempStem) + ".tmp-";
  for (int i = 0; i < 6; ++i) name += kChars[pick(generator)];
  return name;
}

// An empty range counts as all zero.
bool AllZero(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

// Loops until all n bytes are written, retrying on EINTR and advancing past short writes. Returns
// 0, or the errno of the first failure.
int WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

}  // namespace

// An empty root becomes ".", so every later open and message uses the current folder.
TExtractTarget::TExtractTarget(std::string root, bool makeFolders, bool overwrite)
    : root_(root.empty() ? "." : std::move(root)),
      makeFolders_(makeFolders),
      overwrite_(overwrite) {}

// A target destroyed before a successful Commit takes back everything the job did.
TExtractTarget::~TExtractTarget() {
  if (!committed_) Undo();
}

// An empty relative path names the root itself, as Walk uses it for the root's own errors.
std::string TExtractTarget::Shown(const std::string& relative) const {
  return relative.empty() ? root_ : platform::JoinPath(root_, relative);
}

// The root folder, opened; -1 when it does not exist and `create` is false.
int TExtractTarget::OpenRoot(bool create) {
  int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Returns at once when the open worked, failed for another reason than a missing folder, or may
  // not create. The missing case without `create` yields -1.
  if (fd >= 0 || errno != ENOENT || !create) {
    if (fd < 0 && errno != ENOENT) platform::ThrowOSError(errno, "Cannot open folder " + root_);
    return fd;
  }
  std::vector<std::string> missing;
  // Climbs from the root towards "/" or ".", collecting each path stat fails on, and stops at the
  // first that exists. For root "out/x/y" with only "out" present, missing is {"out/x/y","out/x"}.
  for (std::string d = root_; !d.empty() && d != "." && d != "/";) {
    struct stat st {};
    if (::stat(d.c_str(), &st) == 0) break;
    missing.push_back(d);
    const std::string parent = platform::DirectoryOf(d);
    // DirectoryOf returning its own input ends the climb, so it cannot loop.
    if (parent == d) break;
    d = parent;
  }
  // Creates the outermost folder first. Only folders this call actually made are recorded, so Undo
  // removes those and no others.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) == 0) {
      createdRoots_.push_back(*it);
    } else if (errno != EEXIST) {  // made by someone else meanwhile: used, not ours to remove
      platform::ThrowOSError(errno, "Cannot create folder " + *it);
    }
  }
  fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) platform::ThrowOSError(errno, "Cannot open folder " + root_);
  return fd;
}

namespace {

// Walks down the folders of `s` from `rootFd` without following any link and
// returns the last one opened. With `created`, missing folders are made and
// their relative paths added to it; without, a missing folder gives an empty
// descriptor when `mayBeMissing`, else a refusal.
TFileDescriptor Walk(const TExtractTarget& target, int rootFd, const TSplit& s,
                     std::vector<std::string>* created, bool mayBeMissing) {
  // Starts from a duplicate of rootFd, because `current` is replaced and closed at each step and
  // the caller keeps its own descriptor.
  TFileDescriptor current(::dup(rootFd));
  if (!current.IsOpen()) platform::ThrowOSError(errno, "Cannot open folder " + target.Shown(""));
  for (std::size_t i = 0; i < s.Folders.size(); ++i) {
    const std::string& name = s.Folders[i];
    const std::string shown = target.Shown(Prefix(s, i + 1));
    // O_NOFOLLOW makes a link in this component fail instead of being followed. The fstatat below
    // then tells a link from a file.
    int fd = ::openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && created != nullptr) {
      // EEXIST means another process made the folder meanwhile; it is used but not recorded as
      // created.
      if (::mkdirat(current.Get(), name.c_str(), 0777) == 0) {
        created->push_back(Prefix(s, i + 1));
      } else if (errno != EEXIST) {
        platform::ThrowOSError(errno, "Cannot create folder " + shown);
      }
      fd = ::openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Only a folder made by this step gets ShareNewEntry, given the parent's shown path. The
      // check is that the last recorded folder is this one.
      if (fd >= 0 && !created->empty() && created->back() == Prefix(s, i + 1)) {
        platform::ShareNewEntry(fd, target.Shown(Prefix(s, i)));
      }
    }
    if (fd < 0) {
      // errno is saved because fstatat overwrites it. The look without following links turns a
      // link or a file in the folder's place into a clear refusal.
      const int err = errno;
      struct stat st {};
      if (::fstatat(current.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
          Refuse(shown + " is a symbolic link, and nothing is written through one");
        }
        if (!S_ISDIR(st.st_mode)) Refuse(shown + " is a file where a folder is needed");
      }
      if (err == ENOENT) {
        // An empty descriptor tells Check that the job would create this folder, so nothing below
        // it can exist.
        if (mayBeMissing) return TFileDescriptor();
        Refuse("Folder " + shown + " does not exist");
      }
      platform::ThrowOSError(err, "Cannot open folder " + shown);
    }
    // Replacing `current` closes the previous folder; only the innermost one stays open.
    current = TFileDescriptor(fd);
  }
  return current;
}

// Refuses a target that exists and may not be replaced; returns whether it exists.
bool CheckLeaf(const TExtractTarget& target, int folderFd, const std::string& leaf,
               const std::string& relative, bool overwrite, struct stat* found) {
  struct stat st {};
  // Looks without following a link: a missing leaf returns false, and any other failure throws.
  if (::fstatat(folderFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    platform::ThrowOSError(errno, "Cannot look at " + target.Shown(relative));
  }
  const std::string shown = target.Shown(relative);
  // Links, folders and other non-regular entries are refused even with `overwrite`; only a regular
  // file reaches the overwrite test.
  if (S_ISLNK(st.st_mode)) Refuse(shown + " is a symbolic link; it is not replaced");
  if (S_ISDIR(st.st_mode)) Refuse(shown + " is a folder; it cannot be replaced by a file");
  if (!S_ISREG(st.st_mode)) Refuse(shown + " is not a regular file; it is not replaced");
  if (!overwrite) Refuse(shown + " already exists");
  // `found` receives the stat so Write can copy the old permission bits.
  if (found != nullptr) *found = st;
  return true;
}

}  // namespace

// Mirrors Write without creating anything. A missing root passes when makeFolders_ is set, since
// the whole tree would be new.
void TExtractTarget::Check(const std::string& relative) const {
  const int rootFd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) {
    if (errno == ENOENT && makeFolders_) return;
    if (errno == ENOENT) Refuse("Folder " + root_ + " does not exist");
    platform::ThrowOSError(errno, "Cannot open folder " + root_);
  }
  // Owns rootFd, so it is closed on every exit, including throws from Walk and CheckLeaf.
  const TFileDescriptor root(rootFd);
  const TSplit s = Split(relative);
  const TFileDescriptor folder = Walk(*this, rootFd, s, nullptr, makeFolders_);
  if (!folder.IsOpen()) return;  // made by the job, so empty
  CheckLeaf(*this, folder.Get(), s.Leaf, relative, overwrite_, nullptr);
}

uint64_t TExtractTarget::FreeSpace() const {
  std::string d = root_;
  // Climbs until statvfs works, so a root not yet created reports its nearest existing ancestor.
  // The result is f_bavail times f_frsize: 1000 blocks of 4096 bytes give 4096000.
  for (;;) {
    struct statvfs vfs {};
    if (::statvfs(d.c_str(), &vfs) == 0) {
      return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    }
    if (errno != ENOENT) platform::ThrowOSError(errno, "Cannot look at " + d);
    const std::string parent = platform::DirectoryOf(d);
    // A path that is its own parent and still missing ends the climb with ENOENT.
    if (parent == d) platform::ThrowOSError(ENOENT, "Cannot look at " + d);
    d = parent;
  }
}

// Opens (or creates) the root and walks to the target's folder, recording made folders in
// createdFolders_. It refuses a target that may not be replaced, then fills and syncs a new
// temporary file. The target itself is untouched until Commit.
void TExtractTarget::Write(const std::string& relative, std::time_t modified,
                           const std::function<void(const TCoderSink&)>& produce) {
  const TFileDescriptor root(OpenRoot(makeFolders_));
  if (!root.IsOpen()) Refuse("Folder " + root_ + " does not exist");
  const TSplit s = Split(relative);
  const TFileDescriptor folder =
      Walk(*this, root.Get(), s, makeFolders_ ? &createdFolders_ : nullptr, false);
  struct stat existing {};
  const bool exists = CheckLeaf(*this, folder.Get(), s.Leaf, relative, overwrite_, &existing);

  TFileDescriptor file;
  std::string temp;
  // Up to 100 random names are tried. O_EXCL makes an existing name count as taken, and O_NOFOLLOW
  // does the same for a link.
  for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
    temp = TempName(s.Leaf);
    const int fd = ::openat(folder.Get(), temp.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file = TFileDescriptor(fd);
    } else if (errno != EEXIST) {
      platform::ThrowOSError(errno, "Cannot create a temporary file beside " + Shown(relative));
    }
  }
  if (!file.IsOpen()) {
    platform::ThrowOSError(EEXIST, "Cannot create a temporary file beside " + Shown(relative));
  }
  // Recorded as soon as the file exists, so Undo removes the temporary if anything below throws.
  written_.push_back({relative, temp, {}, false, false});
  const int fd = file.Get();
  const std::string shown = Shown(relative);
  // A replacement keeps the old mode including setuid, setgid and sticky bits (mask 07777). A new
  // file gets 0666 less the umask, then ShareNewEntry against its folder.
  if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) {
    platform::ThrowOSError(errno, "Cannot set the permissions of " + shown);
  }
  if (!exists) platform::ShareNewEntry(fd, Shown(FolderOf(relative)));

  // A non-zero value from the testing hook makes the sink write half of the first chunk and throw
  // that error. It is thrown as well when produce sends nothing.
  const int fault = platform::WriteFaultForTesting(shown);
  uint64_t size = 0;
  const TCoderSink sink = [&](std::string_view bytes) {
    if (fault != 0) {
      WriteAll(fd, bytes.data(), bytes.size() / 2);
      platform::ThrowOSError(fault, "Cannot write " + shown);
    }
    // Each all-zero slice only advances the offset, leaving a hole. `size` counts every byte
    // either way.
    for (std::size_t at = 0; at < bytes.size(); at += kHoleBlock) {
      const std::size_t n = std::min(kHoleBlock, bytes.size() - at);
      if (AllZero(bytes.data() + at, n)) {
        if (::lseek(fd, static_cast<off_t>(n), SEEK_CUR) < 0) {
          platform::ThrowOSError(errno, "Cannot write " + shown);
        }
      } else if (const int err = WriteAll(fd, bytes.data() + at, n)) {
        platform::ThrowOSError(err, "Cannot write " + shown);
      }
      size += n;
    }
  };
  produce(sink);
  if (fault != 0) platform::ThrowOSError(fault, "Cannot write " + shown);
  // Sets the length explicitly. A final 64 KiB zero slice only moves the offset, so the file would
  // otherwise end 65536 bytes short.
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    platform::ThrowOSError(errno, "Cannot write " + shown);
  }
  // Access and modification times both become `modified`, in whole seconds.
  const timespec times[2] = {{modified, 0}, {modified, 0}};
  ::futimens(fd, times);  // the date is a courtesy: a failure loses no data
  // Data is flushed before Commit renames the file into place.
  if (::fdatasync(fd) != 0) platform::ThrowOSError(errno, "Cannot flush " + shown);
  // Release hands the descriptor to close, so a close error is reported and TFileDescriptor does
  // not close it again.
  if (::close(file.Release()) != 0) platform::ThrowOSError(errno, "Cannot write " + shown);
}

void TExtractTarget::Commit() {
  // Does not create the root, since Write already made it.
  const TFileDescriptor root(OpenRoot(false));
  if (!root.IsOpen()) Refuse("Folder " + root_ + " does not exist");
  try {
    for (TWritten& w : written_) {
      const TSplit s = Split(w.Relative);
      // Each entry's folder is walked again from the root, so a link planted since Write is
      // refused here as well.
      const TFileDescriptor folder = Walk(*this, root.Get(), s, nullptr, false);
      const int dir = folder.Get();
      const std::string shown = Shown(w.Relative);
      // Every round checks the leaf again, so a file that appears or vanishes before the rename is
      // decided anew. After 100 rounds the commit fails with EEXIST.
      for (int round = 0;; ++round) {
        if (round == 100) platform::ThrowOSError(EEXIST, "Cannot create " + shown);
        if (!CheckLeaf(*this, dir, s.Leaf, w.Relative, overwrite_, nullptr)) {
          // A new file: never replaces one that appeared since the check.
          int rc = ::renameat2(dir, w.Temp.c_str(), dir, s.Leaf.c_str(), RENAME_NOREPLACE);
          // EINVAL or ENOSYS means renameat2 with this flag is not available. linkat also fails
          // with EEXIST on an existing name, which gives the same no-replace result; the temporary
          // is then unlinked.
          if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            rc = ::linkat(dir, w.Temp.c_str(), dir, s.Leaf.c_str(), 0);
            if (rc == 0) ::unlinkat(dir, w.Temp.c_str(), 0);
          }
          if (rc != 0 && errno == EEXIST) continue;  // checked again: refused or replaced
          if (rc != 0) platform::ThrowOSError(errno, "Cannot create " + shown);
          break;
        }
        // Replacing: the old file is kept under a temporary name until the end.
        std::string backup;
        // The backup is first tried as a hard link, which leaves the old file at its name until
        // the rename replaces it.
        for (int attempt = 0; attempt < 100 && backup.empty(); ++attempt) {
          const std::string name = TempName(s.Leaf);
          if (::linkat(dir, s.Leaf.c_str(), dir, name.c_str(), 0) == 0) {
            backup = name;
          } else if (errno == ENOENT) {
            break;  // gone since the check: look again
          } else if (errno != EEXIST) {
            // No hard links here: the old file moves aside instead.
            if (::renameat2(dir, s.Leaf.c_str(), dir, name.c_str(), RENAME_NOREPLACE) != 0) {
              platform::ThrowOSError(errno, "Cannot keep the old content of " + shown);
            }
            backup = name;
            w.BackupMoved = true;
          }
        }
        // An empty backup means the leaf vanished, or 100 names were taken, so the round starts
        // over.
        if (backup.empty()) continue;
        // Set before the rename, so Undo can restore the old content if renameat fails.
        w.Backup = backup;
        if (::renameat(dir, w.Temp.c_str(), dir, s.Leaf.c_str()) != 0) {
          platform::ThrowOSError(errno, "Cannot replace " + shown);
        }
        break;
      }
      // Placed with an empty Temp tells Undo that the target now holds this job's file.
      w.Placed = true;
      w.Temp.clear();
    }
  } catch (...) {
    // Undo runs before rethrowing, so the caller gets the first error and NotUndone lists what
    // could not be restored.
    Undo();
    throw;
  }
  // From here the destructor no longer undoes. A backup that cannot be removed is only reported
  // through ReportBackgroundError and stays on disk.
  committed_ = true;
  for (TWritten& w : written_) {
    if (w.Backup.empty()) continue;
    // The backup's path below the root: for entry "d/f" with backup "f.tmp-Ab12Cd" it is
    // "d/f.tmp-Ab12Cd".
    const std::string backup = platform::JoinPath(FolderOf(w.Relative), w.Backup);
    try {
      const TFileDescriptor folder = Walk(*this, root.Get(), Split(backup), nullptr, false);
      if (::unlinkat(folder.Get(), w.Backup.c_str(), 0) != 0) {
        platform::ThrowOSError(errno, "Cannot remove " + Shown(backup));
      }
    } catch (const std::exception& e) {
      platform::ReportBackgroundError(e.what());
    }
  }
}

// Works on the newest entry first. Each entry's fields tell what to do: a Temp to delete, Placed
// without Backup (a new file to remove), Backup with Placed or BackupMoved (old content to rename
// back), or Backup alone (a spare link to delete).
void TExtractTarget::Undo() noexcept {
  const int rootFd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const TFileDescriptor root(rootFd);
  // When the root cannot be opened, only the roots created by OpenRoot are removed.
  if (rootFd >= 0) {
    for (auto it = written_.rbegin(); it != written_.rend(); ++it) {
      TWritten& w = *it;
      try {
        const TSplit s = Split(w.Relative);
        const TFileDescriptor folder = Walk(*this, rootFd, s, nullptr, false);
        const int dir = folder.Get();
        if (!w.Temp.empty()) ::unlinkat(dir, w.Temp.c_str(), 0);
        w.Temp.clear();
        // A new file placed by this job is removed. A failure other than the file already being
        // gone is listed in notUndone_.
        if (w.Backup.empty() && w.Placed) {
          if (::unlinkat(dir, s.Leaf.c_str(), 0) != 0 && errno != ENOENT) {
            notUndone_.push_back(Shown(w.Relative) + " (written by this job)");
          }
        } else if (!w.Backup.empty() && (w.Placed || w.BackupMoved)) {
          // Renaming over the leaf restores the old content in one step, replacing this job's
          // file.
          if (::renameat(dir, w.Backup.c_str(), dir, s.Leaf.c_str()) != 0) {
            notUndone_.push_back(Shown(w.Relative) + " (its old content is in " +
                                 Shown(platform::JoinPath(FolderOf(w.Relative), w.Backup)) + ")");
            w.Backup.clear();
          }
        } else if (!w.Backup.empty()) {
          ::unlinkat(dir, w.Backup.c_str(), 0);  // a link to the untouched old file
        }
        w.Backup.clear();
        w.Placed = false;
      } catch (const std::exception& e) {
        // An entry whose folder can no longer be walked is listed only when its file had been
        // placed.
        if (w.Placed) notUndone_.push_back(Shown(w.Relative) + " (" + e.what() + ")");
      }
    }
    // Newest first, so child folders go before their parents.
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) {
      try {
        const TSplit s = Split(*it);
        const TFileDescriptor folder = Walk(*this, rootFd, s, nullptr, false);
        ::unlinkat(folder.Get(), s.Leaf.c_str(), AT_REMOVEDIR);  // only when empty
      } catch (const std::exception&) {
        // a folder that cannot be reached any more is left
      }
    }
  }
  // Removes the roots made by OpenRoot, innermost first.
  for (auto it = createdRoots_.rbegin(); it != createdRoots_.rend(); ++it) ::rmdir(it->c_str());
  // Clearing the lists makes a second Undo, such as Abandon followed by the destructor, change
  // nothing.
  written_.clear();
  createdFolders_.clear();
  createdRoots_.clear();
}

}  // namespace Compress
