#include "app/DiskMarker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "platform/PathResolver.h"
#include "platform/SharedFile.h"
#include "store/DiskSame.h"

namespace app {

namespace {

bool IsMarkerName(const std::string& name) {
  if (name.size() < 6 || name[0] != 'D' || !name.ends_with(".DSK")) return false;
  for (std::size_t i = 1; i + 4 < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Whether `path` still names the file open on `fd`.
bool SameFile(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_nlink > 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

std::vector<std::string> RemoveStaleDiskMarkers(const std::string& folder) noexcept {
  std::vector<std::string> removed;
  try {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (const dirent* entry = ::readdir(dir))
        if (IsMarkerName(entry->d_name)) names.emplace_back(entry->d_name);
      ::closedir(dir);
    }
    for (const std::string& name : names) {
      const std::string path = platform::JoinPath(folder, name);
      try {
        platform::TFileDescriptor fd = platform::OpenSharedFile(path, O_RDWR);
        // A running program holds its marker: the lock is refused then.
        if (!platform::TryLockRange(fd.Get(), 0, 0, platform::LockMode::Exclusive)) continue;
        if (SameFile(fd.Get(), path) && ::unlink(path.c_str()) == 0) removed.push_back(name);
      } catch (const std::exception&) {
        // Not ours to judge (another user's file, a link): left alone.
      }
    }
  } catch (...) {
  }
  return removed;
}

platform::TFileDescriptor StartHeldDiskCheck(const std::string& folder) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    DiskSame::StartDiskCheck(folder);
    const std::string marker = DiskSame::MarkerFile();
    try {
      platform::TFileDescriptor fd = platform::OpenSharedFile(marker, O_RDWR);
      // Refused or gone: another start judged the marker in the moment
      // before our lock and removed it; a new one is written.
      if (platform::TryLockRange(fd.Get(), 0, 0, platform::LockMode::Exclusive) &&
          SameFile(fd.Get(), marker))
        return fd;
    } catch (const std::exception&) {
    }
    DiskSame::EndDiskCheck();
  }
  throw DiskSame::EDiskSameError("Error initializing DiskSame: the marker file in " + folder +
                                 " could not be held");
}

}  // namespace app
