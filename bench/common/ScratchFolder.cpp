/*
 * Creates a uniquely named scratch folder, preferring /dev/shm when that is a folder.
 */
#include "common/ScratchFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bench {

std::string MakeScratchFolder(const std::string& parent, const std::string& prefix) {
  std::string base = parent;
  if (base.empty()) {
    struct stat info {};
    const char* tmp = std::getenv("TMPDIR");
    base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm"
           : tmp != nullptr && *tmp != '\0'                      ? tmp
                                                                 : "/tmp";
  }
  std::string path = base + "/" + prefix + "-XXXXXX";
  // mkdtemp replaces the six X's in place and creates the folder with owner-only access; it fails
  // rather than reuse an existing name.
  if (mkdtemp(path.data()) == nullptr) {
    throw std::runtime_error("cannot create a folder under " + base);
  }
  return std::filesystem::absolute(path).string();
}

}  // namespace bench
