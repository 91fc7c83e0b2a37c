/*
 * Keeps the images of a sliding window of query indexes in a ring of slots. Get and GetRef first
 * move the window over the asked index, then read the record only when its slot is not valid.
 * head_ is the slot of windowStart_, so index windowStart_ + k lives in slot (head_ + k) mod
 * size_.
 */
#include "store/VtaCache.h"

#include <stdexcept>

namespace store {

TRecCache::TRecCache(TVtaQuery& query, int32_t size) : query_(&query), size_(size) {
  if (size < 1) throw std::invalid_argument("TRecCache: the window needs at least one image");
  slots_.resize(static_cast<std::size_t>(size));
}

// The outer modulo keeps the slot nonnegative for an index below the window.
int32_t TRecCache::SlotOf(int32_t index) const {
  return ((index - windowStart_ + head_) % size_ + size_) % size_;
}

void TRecCache::InvalidateFrom(int32_t from, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    slots_[static_cast<std::size_t>((from + i) % size_)].Valid = false;
}

void TRecCache::Reset(int32_t index) {
  windowStart_ = index;
  head_ = 0;
  InvalidateFrom(0, size_);
}

// A move of fewer than size_ indexes clears only the slots whose index changes. Example: size 4,
// start 10, head 0, index 15 gives d = 2, start 12, slots 0 and 1 cleared, head 2.
void TRecCache::Move(int32_t index) {
  if (index < windowStart_) {
    const int64_t d = static_cast<int64_t>(windowStart_) - index;
    if (d < size_) {
      windowStart_ = index;
      head_ = static_cast<int32_t>((head_ + size_ - d) % size_);
      InvalidateFrom(head_, static_cast<int32_t>(d));
    } else {
      Reset(index);
    }
  } else if (static_cast<int64_t>(index) >= static_cast<int64_t>(windowStart_) + size_) {
    const int64_t d = static_cast<int64_t>(index) - windowStart_ - size_ + 1;
    if (d < size_) {
      windowStart_ += static_cast<int32_t>(d);
      InvalidateFrom(head_, static_cast<int32_t>(d));
      head_ = static_cast<int32_t>((head_ + d) % size_);
    } else {
      Reset(index);
    }
  }
}

TRecCache::TSlot* TRecCache::Fill(int32_t index) {
  Move(index);
  TSlot& slot = slots_[static_cast<std::size_t>(SlotOf(index))];
  if (!slot.Valid) {
    if (!slot.Image) slot.Image = std::make_unique<TRecImage>();
    // A failed read leaves the slot invalid, so the next call reads again.
    if (!query_->GetRecord(index, *slot.Image)) return nullptr;
    slot.Position = query_->Ref(index);
    slot.Valid = true;
  }
  return &slot;
}

const TRecImage* TRecCache::Get(int32_t index) {
  TSlot* slot = Fill(index);
  return slot ? slot->Image.get() : nullptr;
}

int32_t TRecCache::GetRef(int32_t index) {
  TSlot* slot = Fill(index);
  return slot ? slot->Position : -1;
}

// This also moves the window onto `index`.
void TRecCache::Invalidate(int32_t index) {
  Move(index);
  slots_[static_cast<std::size_t>(SlotOf(index))].Valid = false;
}

}  // namespace store
