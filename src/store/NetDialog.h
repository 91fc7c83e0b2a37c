#pragma once
// The dialog file of a Fileblock in network mode: workstation numbers, the
// read and write locks, and the change maps that tell each workstation which
// headers and keys others changed since it last looked. All locks are OFD
// byte-range locks, released by the system when a holder dies. Peers depend
// on these offsets and this protocol exactly.
//
// Layout: byte 0 written 0 on creation; bytes 1..2 the marker 2000 once the
// maps are valid; from byte 3 one change map of MapBytes for each of the
// workstation slots 0..50 (0 never assigned). Workstation w holds the single
// byte at 2147483647 - w; a station waiting for a lock holds the byte at
// 2147483583 shared, so that others let it in.

#include <cstdint>
#include <string>
#include <vector>

#include "store/EngineFile.h"

namespace store {

inline constexpr int kMaxStations = 50;
inline constexpr int kMapMarker = 2000;

class TNetDialog {
 public:
  // Opens or creates the file; `indexCount` fixes the map size.
  void Open(const std::string& path, int indexCount);
  void Close() noexcept;
  bool IsOpen() const { return file_.IsOpen(); }
  int MapBytes() const { return mapBytes_; }
  int Station() const { return station_; }

  // The open lock (byte 3), held while a Fileblock is opened: excludes writers.
  void LockOpen();
  void UnlockOpen() noexcept;
  // Makes the file as long as its maps need (call under the open or write lock).
  void EnsureSize();
  // Claims a free workstation number (10306 when all 50 are taken).
  void ClaimStation();
  void ReleaseStation() noexcept;

  // Read lock: own map, shared, 768 ms (10332). Write lock: all maps,
  // exclusive, 3072 ms (10330).
  void LockRead();
  void LockWrite();
  void Unlock(bool write) noexcept;

  // Under a lock: whether the maps are valid, and the own map.
  bool ReadOwnMap(std::vector<uint8_t>& map);
  void ClearOwnMap();
  // Under the write lock: every other map receives `changed` (bitwise or), the
  // own map is cleared, and the marker is written.
  void Publish(const std::vector<uint8_t>& changed);

 private:
  bool OthersWaiting() const;
  void LockWithRetry(int64_t start, int64_t length, bool exclusive, int timeoutMs, int error);

  TEngineFile file_;
  int mapBytes_ = 1;
  int station_ = 0;
  std::vector<uint8_t> maps_;
};

}  // namespace store
