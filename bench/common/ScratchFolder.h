#pragma once
// A scratch folder for a benchmark's files: in memory (/dev/shm) where there
// is one, so timings measure the program and not the disk.

#include <string>

namespace bench {

// A new folder "<parent>/<prefix>-XXXXXX" (parent: /dev/shm, else $TMPDIR,
// else /tmp when empty), as an absolute path. Throws std::runtime_error when
// it cannot be made.
std::string MakeScratchFolder(const std::string& parent, const std::string& prefix);

}  // namespace bench
