// A second process for the lock tests. Usage:
//   platform_lock_helper range PATH START LENGTH shared|exclusive
//       locks the range, prints "locked" or "busy", then waits for its input to close
//   platform_lock_helper lockfile PATH
//       takes PATH as an exclusive lock file, prints "locked" or "busy", then waits
//       for a line: "release" removes the file, end of input keeps it
#include <fcntl.h>

#include <iostream>
#include <string>

#include "platform/FileLock.h"

using namespace platform;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string verb = argv[1], path = argv[2];
  if (verb == "range" && argc == 6) {
    TFileDescriptor fd = OpenFile(path, O_RDWR | O_CREAT, 0666);
    const LockMode mode = std::string(argv[5]) == "shared" ? LockMode::Shared : LockMode::Exclusive;
    std::cout << (TryLockRange(fd.Get(), std::stoll(argv[3]), std::stoll(argv[4]), mode) ? "locked"
                                                                                         : "busy")
              << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  if (verb == "lockfile") {
    auto held = THeldLockFile::TryAcquire(path, LockMode::Exclusive);
    std::cout << (held ? "locked" : "busy") << std::endl;
    std::string line;
    if (held && std::getline(std::cin, line) && line == "release") held->Release(true);
    return 0;
  }
  return 2;
}
