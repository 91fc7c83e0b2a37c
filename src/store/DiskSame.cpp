/*
 * Keeps one process-wide record of the checked folder, its device and inode, and a marker file
 * with random content. StartDiskCheck fills that record and DiskPresent compares the live folder
 * against it. WaitForDisk loops over DiskPresent and the retry callback, and EndDiskCheck removes
 * the marker.
 */
#include "store/DiskSame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/Random.h"

namespace DiskSame {

namespace {

struct TState {
  bool Running = false;
  std::string Folder;
  std::string Marker;
  std::string Content;
  dev_t Device = 0;
  ino_t Inode = 0;
  TAskRetry Ask;
};

TState& State() {
  static TState state;
  return state;
}

}  // namespace

void StartDiskCheck(const std::string& folder) {
  try {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
      throw EDiskSameError(folder + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) throw EDiskSameError(folder + " is not a folder");
    const auto number = static_cast<uint32_t>(platform::RandomUnit() * 9999999.0);
    TState& s = State();
    s.Folder = folder;
    s.Marker = platform::JoinPath(folder, "D" + std::to_string(number) + ".DSK");
    s.Content.assign(4, '\0');
    for (int b = 0; b < 4; ++b)
      s.Content[static_cast<std::size_t>(b)] = static_cast<char>(number >> (8 * b));
    platform::WriteFileAtomic(s.Marker, s.Content);
    s.Device = st.st_dev;
    s.Inode = st.st_ino;
    s.Running = true;
  } catch (const std::exception& e) {
    throw EDiskSameError(std::string("Error initializing DiskSame:") + e.what());
  }
}

void EndDiskCheck() noexcept {
  TState& s = State();
  if (s.Running) ::unlink(s.Marker.c_str());
  s.Running = false;
  s.Marker.clear();
}

bool DiskPresent() {
  const TState& s = State();
  // Before StartDiskCheck or after EndDiskCheck nothing is compared.
  if (!s.Running) return true;
  struct stat st {};
  if (::stat(s.Folder.c_str(), &st) != 0) return false;
  // A folder remounted or replaced at the same path shows a different device or inode.
  if (st.st_dev != s.Device || st.st_ino != s.Inode) return false;
  const auto content = platform::ReadWholeFile(s.Marker);
  return content && *content == s.Content;
}

void SetAskRetry(TAskRetry ask) {
  State().Ask = std::move(ask);
}

void WaitForDisk(bool force) {
  if (!force) return;
  // Each failed test asks again, so the loop ends only when the medium is present or the answer is
  // a refusal.
  while (!DiskPresent()) {
    const TState& s = State();
    if (!s.Ask || !s.Ask(s.Folder))
      throw EDiskSameError("The data folder " + s.Folder +
                           " is no longer the one the program started with");
  }
}

std::string MarkerFile() {
  return State().Marker;
}

}  // namespace DiskSame
