/*
 * Wraps Linux open-file-description locks. Each range operation builds a flock measured from
 * SEEK_SET and passes it to an fcntl call that retries on EINTR. TFileDescriptor owns the
 * descriptor that carries the locks, so closing it drops them. THeldLockFile combines
 * OpenSharedFile, a whole-file lock and an identity check into an acquire that copes with a holder
 * unlinking the file.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/OsError.h"
#include "platform/SharedFile.h"

namespace platform {
namespace {

struct flock MakeLock(short type, int64_t start, int64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // must be 0 for open-file-description locks
  return lock;
}

short LockType(LockMode mode) {
  return mode == LockMode::Shared ? F_RDLCK : F_WRLCK;
}

// fcntl that retries when interrupted by a signal.
int Fcntl(int fd, int command, struct flock* lock) {
  int rc;
  do {
    rc = fcntl(fd, command, lock);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
  // Without this guard a self-move would close the descriptor before Release read it.
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int TFileDescriptor::Release() noexcept {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void TFileDescriptor::Reset() noexcept {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

TFileDescriptor OpenFile(const std::string& path, int flags, unsigned mode) {
  int fd;
  do {
    // O_CLOEXEC keeps an exec'd child from holding the open file description, and with it the
    // lock, alive.
    fd = open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowOSError(errno, "Cannot open " + path);
  return TFileDescriptor(fd);
}

bool TryLockRange(int fd, int64_t start, int64_t length, LockMode mode) {
  struct flock lock = MakeLock(LockType(mode), start, length);
  if (Fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  // POSIX lets a conflicting lock report either EAGAIN or EACCES, so both mean "held by someone
  // else".
  if (errno == EAGAIN || errno == EACCES) return false;
  ThrowOSError(errno, "Cannot lock a file range");
}

void WaitLockRange(int fd, int64_t start, int64_t length, LockMode mode) {
  struct flock lock = MakeLock(LockType(mode), start, length);
  if (Fcntl(fd, F_OFD_SETLKW, &lock) != 0) ThrowOSError(errno, "Cannot lock a file range");
}

bool WaitLockRangeFor(int fd, int64_t start, int64_t length, LockMode mode,
                      std::chrono::milliseconds timeout) {
  // The deadline uses steady_clock, so a wall-clock change neither shortens nor stretches the
  // wait.
  const auto end = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::milliseconds(5);
  for (;;) {
    if (TryLockRange(fd, start, length, mode)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, end - now));
    // Pauses run 5, 10, 20, 40, 80 and then 100 ms, each cut to the time left.
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
  }
}

void UnlockRange(int fd, int64_t start, int64_t length) {
  struct flock lock = MakeLock(F_UNLCK, start, length);
  if (Fcntl(fd, F_OFD_SETLK, &lock) != 0) ThrowOSError(errno, "Cannot unlock a file range");
}

bool IsRangeLockedByOther(int fd, int64_t start, int64_t length, LockMode mode) {
  struct flock lock = MakeLock(LockType(mode), start, length);
  if (Fcntl(fd, F_OFD_GETLK, &lock) != 0) ThrowOSError(errno, "Cannot test a file lock");
  // F_OFD_GETLK sets l_type to F_UNLCK when nothing conflicts; locks held through this same
  // description never conflict.
  return lock.l_type != F_UNLCK;
}

std::optional<THeldLockFile> THeldLockFile::TryAcquire(const std::string& path, LockMode mode) {
  // An exclusive holder removes the file before it lets go, so the file we
  // opened may already be unlinked when our lock succeeds; then start over on
  // the file that now bears the name. Each round needs another holder to come
  // and go, so the bound is generous.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    TFileDescriptor fd = OpenSharedFile(path, O_RDWR | O_CREAT);
    if (!TryLockRange(fd.Get(), 0, 0, mode)) return std::nullopt;
    struct stat held {
    }, named{};
    if (fstat(fd.Get(), &held) != 0) ThrowOSError(errno, "Cannot examine " + path);
    // A failed stat (the name has been removed) or a different inode means the lock sits on a
    // stale file; its descriptor closes at the end of the round, dropping that lock before the
    // loop reopens the path.
    if (stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      return THeldLockFile(path, std::move(fd), mode);
  }
  return std::nullopt;
}

bool THeldLockFile::ChangeMode(LockMode mode) {
  if (mode == mode_) return true;
  // A new lock on the same description replaces the old one in place; on failure the previous lock
  // is left as it was.
  if (!TryLockRange(fd_.Get(), 0, 0, mode)) return false;
  mode_ = mode;
  return true;
}

void THeldLockFile::WriteContent(std::string_view text) {
  // Truncating first keeps a shorter text from leaving an old tail, and pwrite at explicit offsets
  // ignores the file position.
  if (ftruncate(fd_.Get(), 0) != 0) ThrowOSError(errno, "Cannot write " + path_);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n =
        pwrite(fd_.Get(), text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write is reported as EIO so the loop cannot spin.
    if (n <= 0) ThrowOSError(n < 0 ? errno : EIO, "Cannot write " + path_);
    done += static_cast<size_t>(n);
  }
}

void THeldLockFile::Release(bool removeFile) noexcept {
  if (!fd_.IsOpen()) return;
  // Only an exclusive holder unlinks, since no one else can hold the file then; unlink's result is
  // not checked, to keep Release noexcept.
  if (removeFile && mode_ == LockMode::Exclusive) unlink(path_.c_str());
  fd_.Reset();  // closing the only descriptor of this open drops its lock
}

bool IsLockFileHeld(const std::string& path) {
  // Any open failure, not only a missing file, reports "not held"; O_NOFOLLOW makes a symbolic
  // link at the path fail too.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  TFileDescriptor file(fd);
  // Testing for Exclusive means any other holder, shared or exclusive, counts as a conflict; the
  // wrapper closes this read-only description on return, even if the test throws.
  return IsRangeLockedByOther(fd, 0, 0, LockMode::Exclusive);
}

}  // namespace platform
