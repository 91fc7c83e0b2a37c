#pragma once
// The data-medium marker of a running window program ("D<number>.DSK" in the
// installation folder, written by DiskSame) is held with a lock for as long
// as the program runs. A program that dies (a crash, SIGKILL, a power cut)
// loses the lock with its process, so the next start can tell its marker
// from the markers of programs that still run, and removes it.

#include <string>
#include <vector>

#include "platform/FileLock.h"

namespace app {

// Removes every "D<digits>.DSK" in `folder` that no running program holds.
// A marker that cannot be opened (another user's, a link, not a plain file)
// is left alone. Returns the names removed. Never throws.
std::vector<std::string> RemoveStaleDiskMarkers(const std::string& folder) noexcept;

// Starts the data-medium check on `folder` (DiskSame::StartDiskCheck) and
// locks the marker it wrote. When another start removed that marker in the
// moment before the lock, a new marker is written. Throws what the check
// throws, or EDiskSameError when no marker could be held.
platform::TFileDescriptor StartHeldDiskCheck(const std::string& folder);

}  // namespace app
