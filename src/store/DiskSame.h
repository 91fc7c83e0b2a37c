#pragma once
// The data-medium check: the installation folder the program started with must
// still be the same folder on the same file system (its device and inode) and
// still hold the marker file written at start. Shared folders that are
// unmounted or replaced are caught before a record is written.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace DiskSame {

class EDiskSameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the marker file "D<number>.DSK" (the number as 32-bit little-endian)
// in `folder` and remembers the folder's identity. Errors are raised with
// "Error initializing DiskSame:" in front.
void StartDiskCheck(const std::string& folder);
// Deletes the marker file; never throws.
void EndDiskCheck() noexcept;
// True when no check runs, or the folder is the one of the start and holds the marker.
bool DiskPresent();
// Asked while the medium is missing: true to test again, false to give up.
// The window shows text 0 of "DiskSame" with a Retry and a Cancel button.
using TAskRetry = std::function<bool(const std::string& folder)>;
void SetAskRetry(TAskRetry ask);
// With force, while the medium is missing: ask, and test again when the answer
// is retry; without an answer (no window) or on cancel, throws EDiskSameError
// naming the folder. Never an endless loop. Without force nothing happens.
void WaitForDisk(bool force);
// The marker file of the running check ("" when none runs).
std::string MarkerFile();

}  // namespace DiskSame
