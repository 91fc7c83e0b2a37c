/*
 * Implements the shared page cache as a fixed array of entries with one page buffer each. An
 * open-addressing hash maps (owner, page) to an entry, and a doubly linked list keeps the entries
 * in order of recent use. Pin finds a cached page and moves it to the front, or else takes the
 * least recently used unpinned buffer, writing that buffer back through its owner if dirty before
 * loading or zeroing the new page. Drop frees a buffer and puts it at the tail, so it is reused
 * first. Every change of an entry's owner or page must update the hash and the list together.
 */
#include "store/PageCache.h"

#include <cstring>
#include <functional>

#include "store/EngineError.h"

namespace store {

TPageCache::TPageCache(int buffers)
    : entries_(static_cast<std::size_t>(buffers)),
      data_(static_cast<std::size_t>(buffers) * kBufferBytes) {
  // The table is a power of two at least twice the buffer count, so it is never more than half
  // full and an empty slot ends every Find and HashInsert probe. For example, 20 buffers give 64
  // slots and 8 give 16.
  std::size_t capacity = 16;
  while (capacity < entries_.size() * 2) capacity *= 2;
  table_.assign(capacity, -1);
  mask_ = capacity - 1;
  // Every buffer starts free and unowned in the recency list.
  for (int i = 0; i < buffers; ++i) PushFront(i);
}

std::size_t TPageCache::Hash(const IPageStore* owner, int32_t page) const {
  const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(owner));
  const uint64_t h =
      (a ^ (static_cast<uint64_t>(static_cast<uint32_t>(page)) << 7)) * 0x9E3779B97F4A7C15ULL;
  // The high bits of the product are masked down to the table size.
  return static_cast<std::size_t>(h >> 20) & mask_;
}

int TPageCache::Find(const IPageStore* owner, int32_t page) const {
  for (std::size_t i = Hash(owner, page);; i = (i + 1) & mask_) {
    const int slot = table_[i];
    if (slot < 0) return -1;
    const TEntry& entry = entries_[static_cast<std::size_t>(slot)];
    if (entry.Owner == owner && entry.Page == page) return slot;
  }
}

void TPageCache::HashInsert(int slot) {
  const TEntry& entry = entries_[static_cast<std::size_t>(slot)];
  std::size_t i = Hash(entry.Owner, entry.Page);
  while (table_[i] >= 0) i = (i + 1) & mask_;
  table_[i] = slot;
}

void TPageCache::HashErase(int slot) {
  const TEntry& entry = entries_[static_cast<std::size_t>(slot)];
  std::size_t i = Hash(entry.Owner, entry.Page);
  while (table_[i] != slot) i = (i + 1) & mask_;
  // Backward-shift deletion keeps every probe sequence unbroken.
  std::size_t hole = i;
  for (std::size_t j = (hole + 1) & mask_; table_[j] >= 0; j = (j + 1) & mask_) {
    const TEntry& other = entries_[static_cast<std::size_t>(table_[j])];
    const std::size_t home = Hash(other.Owner, other.Page);
    // Move it into the hole when its home is not in (hole, j].
    const bool between = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!between) {
      table_[hole] = table_[j];
      hole = j;
    }
  }
  table_[hole] = -1;
}

void TPageCache::Unlink(int slot) {
  TEntry& entry = entries_[static_cast<std::size_t>(slot)];
  if (entry.Prev >= 0)
    entries_[static_cast<std::size_t>(entry.Prev)].Next = entry.Next;
  else
    head_ = entry.Next;
  if (entry.Next >= 0)
    entries_[static_cast<std::size_t>(entry.Next)].Prev = entry.Prev;
  else
    tail_ = entry.Prev;
  entry.Prev = entry.Next = -1;
}

void TPageCache::PushFront(int slot) {
  TEntry& entry = entries_[static_cast<std::size_t>(slot)];
  entry.Prev = -1;
  entry.Next = head_;
  if (head_ >= 0) entries_[static_cast<std::size_t>(head_)].Prev = slot;
  head_ = slot;
  if (tail_ < 0) tail_ = slot;
}

void TPageCache::Drop(int slot) {
  TEntry& entry = entries_[static_cast<std::size_t>(slot)];
  // A buffer that is already free is left where it is in the list.
  if (entry.Owner == nullptr) return;
  HashErase(slot);
  entry.Owner = nullptr;
  entry.Dirty = false;
  // Free buffers are reused first.
  Unlink(slot);
  entry.Next = -1;
  entry.Prev = tail_;
  if (tail_ >= 0) entries_[static_cast<std::size_t>(tail_)].Next = slot;
  tail_ = slot;
  if (head_ < 0) head_ = slot;
}

void TPageCache::DiscardPage(IPageStore* owner, int32_t page) {
  const int slot = Find(owner, page);
  if (slot >= 0) Drop(slot);
}

int TPageCache::Pin(IPageStore* owner, int32_t page, bool fresh) {
  int slot = Find(owner, page);
  if (slot >= 0) {
    TEntry& entry = entries_[static_cast<std::size_t>(slot)];
    // A page already at the front needs no relinking.
    if (slot != head_) {
      Unlink(slot);
      PushFront(slot);
    }
    // A fresh pin of a cached page also zeroes its buffer; Dirty keeps its old value.
    if (fresh) std::memset(Data(slot), 0, kBufferBytes);
    ++entry.Pins;
    return slot;
  }
  // Searches from the least recently used end for a buffer with no pins. If every buffer is
  // pinned, the cache has too few buffers (kErrTooFewBuffers).
  slot = tail_;
  while (slot >= 0 && entries_[static_cast<std::size_t>(slot)].Pins > 0)
    slot = entries_[static_cast<std::size_t>(slot)].Prev;
  if (slot < 0) Fail(kErrTooFewBuffers);
  TEntry& victim = entries_[static_cast<std::size_t>(slot)];
  if (victim.Owner != nullptr) {
    // A dirty victim is written back before reuse. If StorePage throws, the entry keeps its old
    // page and its dirty flag.
    if (victim.Dirty) {
      victim.Owner->StorePage(victim.Page, Data(slot));
      victim.Dirty = false;
    }
    HashErase(slot);
    victim.Owner = nullptr;
  }
  if (fresh) {
    std::memset(Data(slot), 0, kBufferBytes);
  } else {
    owner->LoadPage(page, Data(slot));  // on failure the buffer stays free
  }
  victim.Owner = owner;
  victim.Page = page;
  victim.Dirty = false;
  // The page enters the hash only after the load succeeded, so a failed load leaves no entry for
  // it.
  HashInsert(slot);
  Unlink(slot);
  PushFront(slot);
  // Each Pin needs one Unpin, which TPinnedPage supplies; a buffer with pins left is never chosen
  // for reuse.
  ++victim.Pins;
  return slot;
}

}  // namespace store
