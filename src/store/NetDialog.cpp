/*
 * Implements the dialog-file protocol on non-blocking OFD byte-range locks. Open sizes the
 * per-station change maps, and ClaimStation takes a workstation byte that is held for the life of
 * the open. Each operation brackets its work in LockRead or LockWrite and Unlock. LockWithRetry
 * polls the lock with growing sleeps until a deadline, advertising its wait on the waiter byte so
 * that stations about to lock yield briefly. Under the write lock, Publish merges a station's
 * changed bits into every other station's map, and ReadOwnMap with ClearOwnMap let a station learn
 * and reset what others changed.
 */
#include "store/NetDialog.h"

#include <chrono>
#include <thread>

#include "platform/FileLock.h"
#include "platform/OsError.h"
#include "platform/Random.h"
#include "store/EngineError.h"

namespace store {
namespace {

constexpr int64_t kStationBase = 2147483647;
constexpr int64_t kMapsStart = 3;
// Below the workstation bytes (2147483597 .. 2147483646).
constexpr int64_t kWaiterByte = kStationBase - 64;
constexpr int kOpenTimeoutMs = 3072;
constexpr int kReadTimeoutMs = 768;
constexpr int kWriteTimeoutMs = 3072;

}  // namespace

void TNetDialog::Open(const std::string& path, int indexCount) {
  // Map size is (indexCount+1)/8+1 bytes: 3 indexes give 1 byte, 8 give 2.
  mapBytes_ = (indexCount + 1) / 8 + 1;
  // One map for each slot 0..kMaxStations, so 51 maps; with one-byte maps that is 51 bytes.
  maps_.assign(static_cast<std::size_t>((kMaxStations + 1) * mapBytes_), 0);
  file_.Open(path, false, true);
}

void TNetDialog::Close() noexcept {
  ReleaseStation();
  file_.Close();
}

// A station that waits for a lock marks itself with a shared lock on the
// waiter byte; a station about to lock lets such waiters in first (for a few
// milliseconds at most), so that a busy peer that locks again right after
// releasing cannot starve the others.
bool TNetDialog::OthersWaiting() const {
  try {
    return platform::IsRangeLockedByOther(file_.Fd(), kWaiterByte, 1,
                                          platform::LockMode::Exclusive);
  } catch (const platform::EOSError&) {
    return false;
  }
}

void TNetDialog::LockWithRetry(int64_t start, int64_t length, bool exclusive, int timeoutMs,
                               int error) {
  const auto mode = exclusive ? platform::LockMode::Exclusive : platform::LockMode::Shared;
  // Yields at most 40 × 250 µs = 10 ms to stations already advertising a wait before competing
  // itself.
  for (int i = 0; i < 40 && OthersWaiting(); ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool waiting = false;
  auto stopWaiting = [&] {
    if (!waiting) return;
    try {
      platform::UnlockRange(file_.Fd(), kWaiterByte, 1);
    } catch (const platform::EOSError&) {
    }
  };
  // The sleep between attempts doubles from 100 µs and is capped at 2 ms until the deadline.
  int waitUs = 100;
  for (;;) {
    bool locked = false;
    try {
      locked = platform::TryLockRange(file_.Fd(), start, length, mode);
      // The shared waiter lock is taken once, and only after a first failed try. A station that
      // gets its lock at once therefore never shows as waiting.
      if (!locked && !waiting)
        waiting = platform::TryLockRange(file_.Fd(), kWaiterByte, 1, platform::LockMode::Shared);
    } catch (const platform::EOSError& e) {
      // stopWaiting runs before each failure report, so the waiter byte is not left held.
      stopWaiting();
      FailOs(kErrLockPrevents, kFnLock, e.DosCode());
    }
    if (locked) {
      stopWaiting();
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      stopWaiting();
      Fail(error);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
    waitUs = std::min(waitUs * 2, 2000);
  }
}

void TNetDialog::LockOpen() {
  // The open lock is byte 3, the first byte of slot 0's map, which no station owns. LockWrite's
  // range covers it, so openers and writers exclude each other, while read locks on station maps
  // never touch it.
  LockWithRetry(kMapsStart, 1, true, kOpenTimeoutMs, kErrWriteLock);
}

void TNetDialog::UnlockOpen() noexcept {
  try {
    platform::UnlockRange(file_.Fd(), kMapsStart, 1);
  } catch (...) {
  }
}

void TNetDialog::EnsureSize() {
  // 3 header bytes plus all maps, e.g. 3 + 51 = 54 bytes with one-byte maps.
  const int64_t size = kMapsStart + static_cast<int64_t>(maps_.size());
  file_.GrowTo(size);
}

void TNetDialog::ClaimStation() {
  // Starts at a random number in 1..50 and walks downward, wrapping from 1 to 50, which spreads
  // stations that open together over different bytes.
  const int start = 1 + static_cast<int>(platform::RandomUnit() * kMaxStations) % kMaxStations;
  for (int i = 0; i < kMaxStations; ++i) {
    const int w = (start - 1 - i + kMaxStations) % kMaxStations + 1;
    bool locked = false;
    try {
      locked =
          platform::TryLockRange(file_.Fd(), kStationBase - w, 1, platform::LockMode::Exclusive);
    } catch (const platform::EOSError& e) {
      FailOs(kErrLockPrevents, kFnLock, e.DosCode());
    }
    // The exclusive byte stays locked while the station is open. The system drops it if the
    // process dies, which frees the number.
    if (locked) {
      station_ = w;
      return;
    }
  }
  Fail(kErrTooManyStations);
}

void TNetDialog::ReleaseStation() noexcept {
  if (station_ == 0) return;
  try {
    platform::UnlockRange(file_.Fd(), kStationBase - station_, 1);
  } catch (...) {
  }
  station_ = 0;
}

void TNetDialog::LockRead() {
  // Shared and limited to the own map, so readers of different stations never block each other.
  // They conflict only with the exclusive write lock over all maps.
  LockWithRetry(kMapsStart + static_cast<int64_t>(station_) * mapBytes_, mapBytes_, false,
                kReadTimeoutMs, kErrReadLock);
}

void TNetDialog::LockWrite() {
  LockWithRetry(kMapsStart, static_cast<int64_t>(maps_.size()), true, kWriteTimeoutMs,
                kErrWriteLock);
}

void TNetDialog::Unlock(bool write) noexcept {
  try {
    if (write) {
      platform::UnlockRange(file_.Fd(), kMapsStart, static_cast<int64_t>(maps_.size()));
    } else {
      platform::UnlockRange(file_.Fd(), kMapsStart + static_cast<int64_t>(station_) * mapBytes_,
                            mapBytes_);
    }
  } catch (...) {
  }
}

bool TNetDialog::ReadOwnMap(std::vector<uint8_t>& map) {
  // Marker and own map in one read when they are close; two reads otherwise.
  uint8_t marker[2] = {0, 0};
  map.assign(static_cast<std::size_t>(mapBytes_), 0);
  const std::size_t got = file_.ReadSomeAt(1, marker, 2);
  // A file too short for the marker or the map reports the maps as not valid and leaves `map`
  // zeroed.
  if (got < 2) return false;
  const std::size_t mapGot = file_.ReadSomeAt(
      kMapsStart + static_cast<int64_t>(station_) * mapBytes_, map.data(), map.size());
  if (mapGot < map.size()) return false;
  // The marker is stored low byte first, so 2000 (0x07D0) is the bytes 0xD0, 0x07.
  return (marker[0] | marker[1] << 8) == kMapMarker;
}

void TNetDialog::ClearOwnMap() {
  const std::vector<uint8_t> zeros(static_cast<std::size_t>(mapBytes_), 0);
  file_.WriteAt(kMapsStart + static_cast<int64_t>(station_) * mapBytes_, zeros.data(),
                zeros.size());
}

void TNetDialog::Publish(const std::vector<uint8_t>& changed) {
  // Rereads every map under the write lock, so bits that other stations set since this process
  // last looked are kept and merged.
  const std::size_t got = file_.ReadSomeAt(kMapsStart, maps_.data(), maps_.size());
  uint8_t marker[2] = {0, 0};
  const bool valid = file_.ReadSomeAt(1, marker, 2) == 2 &&
                     (marker[0] | marker[1] << 8) == kMapMarker && got == maps_.size();
  for (int w = 0; w <= kMaxStations; ++w) {
    uint8_t* map = &maps_[static_cast<std::size_t>(w * mapBytes_)];
    for (int b = 0; b < mapBytes_; ++b) {
      const auto bits =
          static_cast<std::size_t>(b) < changed.size() ? changed[static_cast<std::size_t>(b)] : 0;
      // Slot 0 and the publishing station's own map always end up zero.
      if (w == station_ || w == 0) {
        map[b] = 0;
      } else if (!valid) {
        map[b] = 0xFF;  // maps not trusted yet: everyone reads everything again
      } else {
        map[b] = static_cast<uint8_t>(map[b] | bits);
      }
    }
  }
  file_.WriteAt(kMapsStart, maps_.data(), maps_.size());
  const uint8_t newMarker[2] = {static_cast<uint8_t>(kMapMarker & 0xFF),
                                static_cast<uint8_t>(kMapMarker >> 8)};
  // The marker is written only when the maps were found invalid. From then on ReadOwnMap and later
  // Publish calls trust the maps.
  if (!valid) file_.WriteAt(1, newMarker, 2);
}

}  // namespace store
