#pragma once
// TSemaphore: the maintenance semaphore, one lock file per installation
// folder. Holding it shared marks a station (a running program) as a user of
// the database; a maintenance command holds it exclusively and is refused
// while anyone else holds it. The locks are open-file-description locks, so
// they conflict inside one process too and vanish when the holder dies. The
// file is never deleted: another station may hold a lock on it.

#include <optional>
#include <string>

#include "platform/FileLock.h"

namespace store {

class TSemaphore {
 public:
  explicit TSemaphore(std::string fileName) : fileName_(std::move(fileName)) {}
  TSemaphore(const TSemaphore&) = delete;
  TSemaphore& operator=(const TSemaphore&) = delete;

  // Takes the file shared (created when absent). False while another holder
  // has it exclusively. A hold already taken changes mode in place, so going
  // from exclusive back to shared always succeeds and never lets go between.
  bool AcquireShared();
  // Takes the file exclusively. False while anyone else holds it in any mode;
  // a shared hold taken before is then kept as it was.
  bool AcquireExclusive();
  void Release() noexcept;
  // Whether nobody else holds the file; afterwards the caller holds it shared
  // (when that is possible).
  bool IsFree();

  const std::string& FileName() const { return fileName_; }
  bool Held() const { return held_.has_value(); }
  bool HeldExclusive() const { return held_ && held_->Mode() == platform::LockMode::Exclusive; }

 private:
  bool Acquire(platform::LockMode mode);
  std::string fileName_;
  std::optional<platform::THeldLockFile> held_;
};

}  // namespace store
