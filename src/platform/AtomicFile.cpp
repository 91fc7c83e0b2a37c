/*
 * Reads and replaces whole files with POSIX calls. WriteFileAtomic follows symbolic links, writes
 * a temporary file beside the target, flushes it, renames it over the target and syncs the folder,
 * so a reader sees either the old contents or the new. ReadWholeFile returns nullopt for a missing
 * path and throws through ThrowOSError on any other failure; its bounded overload refuses folders,
 * non-regular files and files over maxBytes. A process-wide fault hook, guarded by a mutex, lets
 * tests make one write fail halfway.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/FileLock.h"
#include "platform/OsError.h"
#include "platform/PathResolver.h"
#include "platform/SharedFile.h"

namespace platform {
namespace {

// Guards gFault, which SetWriteFaultForTesting sets and every atomic write reads.
std::mutex gFaultMutex;
TWriteFault gFault;

int InjectedFault(const std::string& path) {
  std::lock_guard<std::mutex> guard(gFaultMutex);
  // An empty hook gives 0, meaning no fault; any other value is used as the errno.
  return gFault ? gFault(path) : 0;
}

// Writes all of `data`, retrying short writes and interrupts; returns 0 or an errno.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A short write is not an error: the written bytes are dropped from the view and the loop
    // writes the rest.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Makes the rename itself durable; a folder that cannot be synced is no error.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    ThrowOSError(errno, "Cannot open " + path);
  }
  TFileDescriptor file(fd);
  return ReadToEnd(fd, path);
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat rejects it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    ThrowOSError(errno, "Cannot open " + path);
  }
  TFileDescriptor file(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) ThrowOSError(errno, "Cannot read " + path);
  if (S_ISDIR(info.st_mode)) ThrowOSError(EISDIR, "Cannot read " + path);
  if (!S_ISREG(info.st_mode)) ThrowOSError(EINVAL, path + " is not an ordinary file");
  // The size is checked before reading, and ReadToEnd checks again because the file can grow
  // meanwhile.
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    ThrowOSError(EFBIG, path + " is larger than " + std::to_string(maxBytes) + " bytes");
  }
  return ReadToEnd(fd, path, maxBytes);
}

std::string ReadToEnd(int fd, const std::string& path, std::size_t maxBytes) {
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowOSError(errno, "Cannot read " + path);
    }
    contents.append(buffer, static_cast<size_t>(n));
    // With maxBytes 100, the first 65536-byte read already throws EFBIG.
    if (contents.size() > maxBytes) ThrowOSError(EFBIG, "Cannot read " + path);
  }
  return contents;
}

std::string FollowLinks(const std::string& path) {
  std::string current = path;
  // As the system's own limit on links in a path: a loop ends as ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    // A link's st_size is its target's length; the extra byte means a result that fills the buffer
    // may be cut short, so the buffer doubles and readlink runs again.
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
    for (;;) {
      const ssize_t n = readlink(current.c_str(), target.data(), target.size());
      if (n < 0) ThrowOSError(errno, "Cannot read the link " + current);
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        break;
      }
      target.resize(target.size() * 2);
    }
    // A relative target is resolved against the folder holding the link.
    current = target.starts_with('/') ? target : JoinPath(DirectoryOf(current), target);
  }
  ThrowOSError(ELOOP, "Too many symbolic links in " + path);
}

void WriteFileAtomic(const std::string& linkPath, std::string_view contents) {
  // A link stays a link: its target is replaced, the temporary file beside it.
  const std::string path = FollowLinks(linkPath);
  const std::string folder = DirectoryOf(path);
  std::string temp = path + ".tmp-XXXXXX";
  // mkostemp replaces the XXXXXX in place, so temp then names the created file.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) ThrowOSError(errno, "Cannot create a temporary file beside " + path);
  TFileDescriptor file(fd);

  auto fail = [&](int err, const std::string& what) {
    file.Reset();
    unlink(temp.c_str());
    ThrowOSError(err, what + " " + path);
  };

  struct stat existing {};
  const bool existed = stat(path.c_str(), &existing) == 0;
  // The umask can only be read by setting it, so it is set to 0 and restored; with mask 0022 a new
  // file gets 0644, while an existing file keeps its bits.
  const mode_t mode = existed ? existing.st_mode & 07777 : static_cast<mode_t>(0666 & ~[] {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
  }());
  if (fchmod(fd, mode) != 0) fail(errno, "Cannot set the permissions of");
  // A file that is new in a shared folder is shared like the folder.
  if (!existed) ShareNewEntry(fd, folder);

  if (const int injected = InjectedFault(path)) {
    // Half the contents are written first, so the fault leaves a partial temporary file that fail
    // removes, as a real failed write would.
    WriteAll(fd, contents.substr(0, contents.size() / 2));
    fail(injected, "Cannot write");
  }
  if (const int err = WriteAll(fd, contents)) fail(err, "Cannot write");
  // Flushing before the rename keeps a crash from leaving the target renamed but without its data.
  if (fdatasync(fd) != 0) fail(errno, "Cannot flush");
  file.Reset();
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    ThrowOSError(err, "Cannot replace " + path);
  }
  SyncFolder(folder);
}

int WriteFaultForTesting(const std::string& path) {
  return InjectedFault(path);
}

void SetWriteFaultForTesting(TWriteFault fault) {
  std::lock_guard<std::mutex> guard(gFaultMutex);
  gFault = std::move(fault);
}

}  // namespace platform
