/*
 * Opens and creates files and folders in a shared area without following symbolic links, and
 * widens group access on entries it creates. OpenSharedFile tries an exclusive create first, so it
 * knows whether the file is new. When the file exists, it falls back to a plain open, confirms
 * with fstat that it got a regular file, and shares only new files. CreateSharedFolders recurses
 * up to the first existing ancestor and shares each folder it makes.
 */
#include "platform/SharedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/OsError.h"
#include "platform/PathResolver.h"

namespace platform {
namespace {

int OpenNoFollow(const std::string& path, int flags) {
  int fd;
  do {
    // Interrupted opens are retried. The 0666 mode applies only when a file is created, and the
    // umask then trims it.
    fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

[[noreturn]] void RefuseNonRegular(const std::string& path, mode_t mode) {
  // The errno and message are chosen from the entry's type as lstat reports it.
  if (S_ISLNK(mode)) {
    ThrowOSError(ELOOP, path + " is a symbolic link; the program will not write through it");
  }
  if (S_ISDIR(mode)) ThrowOSError(EISDIR, path + " is a folder, not a file");
  ThrowOSError(EINVAL, path + " is not a regular file");
}

}  // namespace

TFileDescriptor OpenSharedFile(const std::string& path, int flags) {
  bool created = false;
  int fd = -1;
  if (flags & O_CREAT) {
    // Try to create first, so we know whether the file is ours to share.
    fd = OpenNoFollow(path, flags | O_EXCL);
    if (fd >= 0) {
      created = true;
    } else if (errno != EEXIST || (flags & O_EXCL)) {
      const int err = errno;
      struct stat link {};
      if (err == EEXIST && lstat(path.c_str(), &link) == 0) RefuseNonRegular(path, link.st_mode);
      ThrowOSError(err, "Cannot create " + path);
    }
  }
  // The second attempt never creates, so a file made by someone else between the two opens is
  // simply opened and not shared by this call.
  if (fd < 0) fd = OpenNoFollow(path, flags & ~(O_CREAT | O_EXCL));
  if (fd < 0) {
    const int err = errno;
    struct stat link {};
    // O_NOFOLLOW makes a link fail with ELOOP, and some special files fail with ENXIO; these cases
    // are re-examined to give a clearer message.
    if ((err == ELOOP || err == EISDIR || err == ENXIO) && lstat(path.c_str(), &link) == 0) {
      RefuseNonRegular(path, link.st_mode);
    }
    ThrowOSError(err, "Cannot open " + path);
  }
  // Owning the descriptor here means the throws below close it.
  TFileDescriptor file(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) ThrowOSError(errno, "Cannot examine " + path);
  if (!S_ISREG(info.st_mode)) RefuseNonRegular(path, info.st_mode);
  if (created) ShareNewEntry(fd, DirectoryOf(path));
  return file;
}

void ShareNewEntry(int fd, const std::string& folder) {
  struct stat parent {}, entry{};
  if (stat(folder.empty() ? "." : folder.c_str(), &parent) != 0 || fstat(fd, &entry) != 0) return;
  // A group change the system refuses ends the sharing, and the entry keeps its creator's
  // settings.
  if (entry.st_gid != parent.st_gid && fchown(fd, static_cast<uid_t>(-1), parent.st_gid) != 0) {
    return;  // not a member of the folder's group: group bits would not help
  }
  if ((parent.st_mode & S_IWGRP) == 0) return;
  // 07777 keeps the permission bits together with the setuid, setgid and sticky bits.
  mode_t wanted = entry.st_mode & 07777;
  wanted |= S_IRGRP | S_IWGRP;
  // A folder also gets group search, and inherits the parent's setgid bit so entries made in it
  // keep the group.
  if (S_ISDIR(entry.st_mode)) wanted |= S_IXGRP | (parent.st_mode & S_ISGID);
  if (wanted != (entry.st_mode & 07777)) (void)fchmod(fd, wanted);
}

void CreateSharedFolders(const std::string& path) {
  if (path.empty()) return;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) ThrowOSError(ENOTDIR, path + " is not a folder");
    return;
  }
  const std::string parent = DirectoryOf(path);
  if (!parent.empty() && parent != path) CreateSharedFolders(parent);
  // EEXIST here means another process made the folder after the stat, and it is left as that
  // process made it.
  if (mkdir(path.c_str(), 0777) != 0) {
    if (errno == EEXIST) return;
    ThrowOSError(errno, "Cannot create the folder " + path);
  }
  // The folder is reopened without following links, so the sharing applies to the folder itself.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  TFileDescriptor folder(fd);
  ShareNewEntry(fd, parent);
}

}  // namespace platform
