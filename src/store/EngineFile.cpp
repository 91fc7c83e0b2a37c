/*
 * Wraps one engine file descriptor and turns every system failure into an engine error number. It
 * also keeps the last failed path and errno in a process-wide TFileProblem for user messages.
 * Reads and writes loop over partial transfers and retry on EINTR. Write-side failures note the
 * problem before raising, and a full disk becomes a write error with the DOS disk-full code.
 */
#include "store/EngineFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/OsError.h"
#include "platform/SharedFile.h"
#include "store/EngineError.h"

namespace store {
namespace {

// This is a function-local static, so every TEngineFile in the process shares and overwrites one
// last problem.
TFileProblem& Problem() {
  static TFileProblem problem;
  return problem;
}

// A quota or the file size limit counts as a full disk too.
bool DiskFull(int err) {
  return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// A closed or stale descriptor gets its own number (9904). Any other errno becomes 10140 with the
// operation code.
[[noreturn]] void FailIo(int err, int function) {
  if (err == EBADF) Fail(kErrInvalidHandle);
  FailOs(kErrUndefined, function, platform::DosErrorFromErrno(err));
}

}  // namespace

const TFileProblem& LastFileProblem() {
  return Problem();
}

void NoteFileProblem(const std::string& path, int err, const std::string& text) {
  Problem() = TFileProblem{path, err, text};
}

void ClearFileProblem() {
  Problem() = TFileProblem{};
}

std::string FileProblemMessage(const TFileProblem& problem) {
  const std::string& path = problem.Path;
  const int err = problem.Errno;
  if (err == EACCES || err == EPERM || err == EROFS) {
    std::string user;
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr)
      user = pw->pw_name;
    else
      user = std::to_string(geteuid());
    std::string text =
        path + " cannot be opened for writing by user '" + user + "': " + std::strerror(err);
    // For "data/x.dat" this gives "data"; a bare name gives "" and then ".".
    std::string folder =
        path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    if (folder.empty()) folder = ".";
    // The folder note is always added for a read-only file system; otherwise only when this
    // process cannot write the folder.
    if (err == EROFS || access(folder.c_str(), W_OK) != 0)
      text += "; the installation folder " + folder + " must be writable by you";
    return text;
  }
  if (DiskFull(err)) return path + " cannot be written: the disk is full";
  // A stored text, such as the one a failed open notes, wins over the plain strerror form.
  if (!problem.Text.empty()) return problem.Text;
  return path + ": " + std::strerror(err);
}

int OpenErrorNumber(int err) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrAccessDenied;
    default:
      return kErrUndefined;
  }
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EntryExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

void RemoveFileIfPresent(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    FailOs(kErrUndefined, kFnDelete, platform::DosErrorFromErrno(errno));
}

void TEngineFile::Open(const std::string& path, bool readOnly, bool create) {
  int flags = readOnly ? O_RDONLY : O_RDWR;
  // Creation is never requested for a read-only open.
  if (create && !readOnly) flags |= O_CREAT;
  try {
    fd_ = platform::OpenSharedFile(path, flags);
  } catch (const platform::EOSError& e) {
    const int err = e.Errno();
    NoteFileProblem(path, err, e.what());
    // A link, a folder or a device where a file belongs cannot be used.
    if (err == ELOOP || err == EISDIR || err == EINVAL || err == ENXIO) Fail(kErrAccessDenied);
    const int number = OpenErrorNumber(err);
    if (number == kErrUndefined) FailOs(number, kFnOpen, platform::DosErrorFromErrno(err));
    Fail(number);
  }
  // Set only after success, so a failed open leaves path_ as it was.
  path_ = path;
}

std::size_t TEngineFile::ReadSomeAt(int64_t offset, void* data, std::size_t size) const {
  auto* out = static_cast<unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd_.Get(), out + done, size - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailIo(errno, kFnRead);
    // End of file: the short count goes back to the caller, and ReadAt turns it into 10070.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void TEngineFile::ReadAt(int64_t offset, void* data, std::size_t size) const {
  if (offset < 0) Fail(kErrRead);
  if (ReadSomeAt(offset, data, size) != size) Fail(kErrRead);
}

void TEngineFile::WriteAt(int64_t offset, const void* data, std::size_t size) const {
  if (offset < 0) Fail(kErrWrite);
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd_.Get(), in + done, size - done,
                             static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      // Read failures are not noted; only opens and write-side operations update LastFileProblem.
      NoteFileProblem(path_, err);
      if (DiskFull(err)) FailOs(kErrWrite, kFnWrite, platform::kDosDiskFull);
      FailIo(err, kFnWrite);
    }
    // A write that makes no progress would otherwise loop forever.
    if (n == 0) Fail(kErrWrite);
    done += static_cast<std::size_t>(n);
  }
}

int64_t TEngineFile::Size() const {
  struct stat st {};
  if (fstat(fd_.Get(), &st) != 0) FailIo(errno, kFnSeekStart + 2);
  return static_cast<int64_t>(st.st_size);
}

void TEngineFile::GrowTo(int64_t size) const {
  // Truncate to a larger size zero-fills the new bytes, and the Size check keeps it from ever
  // cutting the file.
  if (Size() >= size) return;
  Truncate(size);
}

void TEngineFile::Truncate(int64_t size) const {
  int rc;
  do {
    rc = ftruncate(fd_.Get(), static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    NoteFileProblem(path_, err);
    if (DiskFull(err)) FailOs(kErrWrite, kFnWrite, platform::kDosDiskFull);
    FailIo(err, kFnWrite);
  }
}

void TEngineFile::Flush() const {
  int rc;
  do {
    // fdatasync persists a changed file size as well as the data, but may skip timestamps.
    rc = fdatasync(fd_.Get());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    NoteFileProblem(path_, err);
    if (DiskFull(err)) FailOs(kErrWrite, kFnFlush, platform::kDosDiskFull);
    FailIo(err, kFnFlush);
  }
}

}  // namespace store
