#pragma once
// The shared cache of B-tree page buffers that serves every open Fileblock of
// the process. Least recently used buffers are reused; a changed page is
// written back before its buffer is reused. A page in use by an operation is
// pinned and never reused under it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace store {

// The owner of cached pages (one key of one Fileblock): reads and writes them.
class IPageStore {
 public:
  virtual void LoadPage(int32_t page, uint8_t* data) = 0;
  virtual void StorePage(int32_t page, const uint8_t* data) = 0;

 protected:
  ~IPageStore() = default;
};

class TPageCache {
 public:
  // Room for one page of up to 62 items of 40 characters.
  static constexpr std::size_t kBufferBytes = 6 + 62 * (40 + 9);

  explicit TPageCache(int buffers);
  TPageCache(const TPageCache&) = delete;
  TPageCache& operator=(const TPageCache&) = delete;

  int BufferCount() const { return static_cast<int>(entries_.size()); }

  // The buffer of `page`, pinned; loaded through the owner unless `fresh`
  // (then zero-filled). Throws what the owner throws.
  int Pin(IPageStore* owner, int32_t page, bool fresh);
  void Unpin(int slot) { --entries_[static_cast<std::size_t>(slot)].Pins; }
  uint8_t* Data(int slot) { return &data_[static_cast<std::size_t>(slot) * kBufferBytes]; }
  void MarkDirty(int slot) { entries_[static_cast<std::size_t>(slot)].Dirty = true; }

  // Writes back every changed page of the owners for which `match` is true.
  template <typename Match>
  void WriteBack(Match match) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      TEntry& entry = entries_[i];
      if (entry.Owner != nullptr && entry.Dirty && match(entry.Owner)) {
        entry.Owner->StorePage(entry.Page, Data(static_cast<int>(i)));
        entry.Dirty = false;
      }
    }
  }
  // Forgets the owner's pages (changed ones are dropped unwritten).
  template <typename Match>
  void Discard(Match match) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].Owner != nullptr && match(entries_[i].Owner)) Drop(static_cast<int>(i));
    }
  }
  // Forgets one page (a page being released).
  void DiscardPage(IPageStore* owner, int32_t page);

 private:
  struct TEntry {
    IPageStore* Owner = nullptr;
    int32_t Page = 0;
    int Pins = 0;
    bool Dirty = false;
    int Prev = -1;  // towards the most recently used
    int Next = -1;  // towards the least recently used
  };

  std::size_t Hash(const IPageStore* owner, int32_t page) const;
  int Find(const IPageStore* owner, int32_t page) const;
  void HashInsert(int slot);
  void HashErase(int slot);
  void Unlink(int slot);
  void PushFront(int slot);
  void Drop(int slot);

  std::vector<TEntry> entries_;
  std::vector<uint8_t> data_;
  std::vector<int> table_;  // open addressing, -1 empty
  std::size_t mask_ = 0;
  int head_ = -1;  // most recently used
  int tail_ = -1;  // least recently used
};

// Keeps one page pinned for the length of a scope.
class TPinnedPage {
 public:
  TPinnedPage(TPageCache& cache, IPageStore* owner, int32_t page, bool fresh = false)
      : cache_(&cache), slot_(cache.Pin(owner, page, fresh)), page_(page) {}
  ~TPinnedPage() { cache_->Unpin(slot_); }
  TPinnedPage(const TPinnedPage&) = delete;
  TPinnedPage& operator=(const TPinnedPage&) = delete;

  uint8_t* Data() const { return cache_->Data(slot_); }
  int32_t Page() const { return page_; }
  void MarkDirty() const { cache_->MarkDirty(slot_); }

 private:
  TPageCache* cache_;
  int slot_;
  int32_t page_;
};

}  // namespace store
