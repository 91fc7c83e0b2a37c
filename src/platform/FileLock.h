#pragma once
// Byte-range locks that belong to an open file description (Linux OFD locks):
// they conflict between any two opens of a file, also inside one process, and
// they stay until released or until the last descriptor of that open goes away
// (closing an unrelated descriptor of the same file leaves them alone). A holder
// that dies loses its locks.
//
// A lock file is a file whose whole-file lock marks its holder: an existing lock
// file that nobody has locked is stale, whatever its age.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class LockMode { Shared, Exclusive };

// Owns one file descriptor; closes it on destruction.
class TFileDescriptor {
 public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.Release()) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  ~TFileDescriptor() { Reset(); }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Release() noexcept;
  void Reset() noexcept;

 private:
  int fd_ = -1;
};

// open(2) with O_CLOEXEC added; throws EOSError naming `path` on failure.
TFileDescriptor OpenFile(const std::string& path, int flags, unsigned mode = 0666);

// Takes a lock on [start, start + length) (length 0: to the end of any file
// size). Returns false when another open file description holds a conflicting
// lock; throws EOSError on any other failure.
bool TryLockRange(int fd, int64_t start, int64_t length, LockMode mode);
// As TryLockRange, but waits for the conflicting lock to go away.
void WaitLockRange(int fd, int64_t start, int64_t length, LockMode mode);
// As WaitLockRange, but gives up after about `timeout`: false when the
// conflicting lock is still held then (a holder that stopped without dying
// keeps its lock for ever). Throws EOSError on any other failure.
bool WaitLockRangeFor(int fd, int64_t start, int64_t length, LockMode mode,
                      std::chrono::milliseconds timeout);
void UnlockRange(int fd, int64_t start, int64_t length);
// True when another open file description holds a lock on the range that would
// conflict with `mode`.
bool IsRangeLockedByOther(int fd, int64_t start, int64_t length, LockMode mode);

// A held lock file. Move-only; destruction releases the lock but keeps the file.
class THeldLockFile {
 public:
  // Opens (creating when absent) and locks the file at `path`, as a shared
  // installation file (OpenSharedFile: a symbolic link or anything but a
  // regular file is refused). Returns nullopt when a live holder has a
  // conflicting lock on it; throws EOSError when the file cannot be opened.
  // An exclusive holder may remove the file (Release), so after locking this
  // checks that the path still names the locked file and tries again when it
  // does not.
  static std::optional<THeldLockFile> TryAcquire(const std::string& path, LockMode mode);

  THeldLockFile(THeldLockFile&&) noexcept = default;
  THeldLockFile& operator=(THeldLockFile&&) noexcept = default;
  ~THeldLockFile() = default;

  int Fd() const { return fd_.Get(); }
  const std::string& Path() const { return path_; }
  LockMode Mode() const { return mode_; }

  // Changes the mode of the held lock in place, on the same open file: there is
  // no moment in which the file is not held. Going to Shared always succeeds;
  // going to Exclusive returns false while anyone else holds the file, and the
  // lock stays as it was. Throws EOSError on any other failure.
  bool ChangeMode(LockMode mode);

  // Replaces the file's content with `text` (a note for people who find the
  // file). Throws EOSError.
  void WriteContent(std::string_view text);

  // Releases the lock. With removeFile (only for an exclusive holder) the file
  // is deleted first, while the lock still keeps every other process out.
  // Never throws.
  void Release(bool removeFile) noexcept;

 private:
  THeldLockFile(std::string path, TFileDescriptor fd, LockMode mode)
      : path_(std::move(path)), fd_(std::move(fd)), mode_(mode) {}
  std::string path_;
  TFileDescriptor fd_;
  LockMode mode_;
};

// True when the file at `path` exists and another open file description holds
// a lock on it (a live holder). A missing file is not held.
bool IsLockFileHeld(const std::string& path);

}  // namespace platform
