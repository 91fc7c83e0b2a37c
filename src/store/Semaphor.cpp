#include "store/Semaphor.h"

namespace store {

bool TSemaphore::Acquire(platform::LockMode mode) {
  // A held lock changes mode in place: releasing first would open a moment in
  // which another station's maintenance could take the file and keep us out.
  if (held_) return held_->ChangeMode(mode);
  held_ = platform::THeldLockFile::TryAcquire(fileName_, mode);
  return held_.has_value();
}

bool TSemaphore::AcquireShared() {
  return Acquire(platform::LockMode::Shared);
}

bool TSemaphore::AcquireExclusive() {
  return Acquire(platform::LockMode::Exclusive);
}

void TSemaphore::Release() noexcept {
  if (held_) held_->Release(false);
  held_.reset();
}

bool TSemaphore::IsFree() {
  const bool free = AcquireExclusive();
  AcquireShared();
  return free;
}

}  // namespace store
