#pragma once
// One key of a Fileblock: its 28-byte header in slot 0 of the index file and
// its B-tree pages (up to 62 items each) at its own offset inside every later
// slot. Entries are (key string, record number) pairs in byte-string order
// (shorter first on a common prefix), equal keys ordered by record number
// when the key allows duplicates. Every page but the root keeps at least 31
// items; the tree is at most 8 pages high. Stored files depend on this exact
// layout.
//
// A damaged index never makes an operation loop, read outside the file or
// write outside the key's pages: absurd counts, page numbers, depths and free
// chains give 10170.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/EngineFile.h"
#include "store/PageCache.h"

namespace store {

inline constexpr int kPageItems = 62;
inline constexpr int kMinItems = 31;
inline constexpr int kMaxHeight = 8;
inline constexpr int kMaxKeyLen = 40;
inline constexpr int kKeyHeaderBytes = 28;

inline constexpr int32_t PageBytesFor(int keyLen) {
  return 6 + kPageItems * (keyLen + 9);
}

// What the key needs from its Fileblock.
class IKeyHost {
 public:
  // Called before the first change of every operation that changes the key:
  // refuses a read-only Fileblock and marks the data file dirty.
  virtual void BeforeChange() = 0;
  // Makes the index file hold slot `page` (grows it by whole slots).
  virtual void EnsureIndexSlot(int32_t page) = 0;

 protected:
  ~IKeyHost() = default;
};

// Figures of a full walk of the tree (Verify).
struct TKeyStats {
  int64_t Entries = 0;
  int Height = 0;
  int32_t Pages = 0;
};

class TBTreeKey final : public IPageStore {
 public:
  TBTreeKey(TPageCache& cache, IKeyHost& host, TEngineFile& file, int64_t keyOffset);

  // Header I/O. ReadHeader validates it (10120, 10121, 10122, 10170).
  void ReadHeader(int64_t slotBytes);
  void WriteHeaderIfChanged();
  // Encodes a fresh header (MakeFileBlock).
  static std::array<uint8_t, kKeyHeaderBytes> NewHeader(int keyLen, bool dup);

  int KeyLen() const { return keyLen_; }
  int32_t PageBytes() const { return pageBytes_; }
  bool DupAllowed() const { return dup_; }
  int32_t EntryCount() const { return entryCount_; }
  int32_t PageTotal() const { return pageTotal_; }
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  // Pages written since the last flush.
  void DiscardCachedPages();

  // Operations. `key` has at most 40 bytes.
  void Insert(const std::string& key, uint32_t ref);
  void Remove(const std::string& key, uint32_t ref);
  // Exact match: the smallest record number with this key.
  bool Seek(const std::string& key, uint32_t& ref);
  bool Has(const std::string& key, uint32_t ref);
  void Rewind();
  bool Step(uint32_t& ref, std::string& key);
  // The cursor's page path is no longer trusted (another station changed the key).
  void InvalidateCursor() { pathValid_ = false; }

  // Walks the whole tree and its free chain; throws 10170 on any broken rule
  // (order, fill, equal leaf depth, EntryCount, page numbers).
  TKeyStats Verify();

  // IPageStore
  void LoadPage(int32_t page, uint8_t* data) override;
  void StorePage(int32_t page, const uint8_t* data) override;

 private:
  struct TTarget {
    const uint8_t* Key;
    std::size_t Len;
    uint32_t Ref;
  };
  struct TLevel {
    int32_t Page;
    int Index;  // item index on the cursor's level, child index above it
  };
  enum class TCursorState { Rewound, At, End };

  int64_t PageOffset(int32_t page) const;
  int Compare(const TTarget& target, const uint8_t* item) const;
  // First item >= target (or > with `strict`); `found` when equal.
  int Search(const uint8_t* page, const TTarget& target, bool strict, bool& found) const;
  int32_t AllocPage();
  void FreePage(int32_t page);
  void CheckFreeChain();
  // Walks the free-page chain, marking each page in `seen`; a link out of
  // range, a loop or a count that disagrees with the header is 10170.
  void WalkFreeChain(std::vector<bool>& seen);
  void SetItem(uint8_t* item, const TTarget& target, int32_t high) const;
  // Puts `item` at `pos` of the page on `level`, splitting or redistributing upwards.
  void InsertItem(int level, int pos, const uint8_t* item);
  void FixUnderflow(int level);
  // Spreads `total` items of work_ over left and right; the middle one becomes
  // the separator `sep` of `parent`.
  void Spread(uint8_t* parent, int sep, uint8_t* left, uint8_t* right, int32_t rightPage,
              int total);
  int Gather(uint8_t* parent, int sep, const uint8_t* left, const uint8_t* right);
  // Cursor placement.
  bool PositionAt(const TTarget& target, bool strict);
  bool PositionFirst();
  bool Normalize();
  bool Advance();
  void Remember();
  int32_t ChildOf(const uint8_t* page, int child) const;
  void CheckDepth(int depth) const;
  void Touch();

  TPageCache& cache_;
  IKeyHost& host_;
  TEngineFile& file_;
  int64_t keyOffset_;
  int64_t slotBytes_ = 0;

  int32_t freeHead_ = -1;
  int32_t freeCount_ = 0;
  int32_t pageTotal_ = 0;
  int32_t pageBytes_ = 0;
  int32_t root_ = 0;
  bool dup_ = false;
  uint8_t reserved_ = 0;
  int32_t entryCount_ = 0;
  uint16_t storedPageItems_ = kPageItems;
  int keyLen_ = 0;
  std::size_t itemSize_ = 0;
  bool headerDirty_ = false;
  bool changed_ = false;
  bool chainChecked_ = false;

  std::array<TLevel, kMaxHeight> path_{};
  int depth_ = 0;  // levels in path_
  bool pathValid_ = false;
  TCursorState state_ = TCursorState::Rewound;
  std::array<uint8_t, kMaxKeyLen> lastKey_{};
  std::size_t lastLen_ = 0;
  uint32_t lastRef_ = 0;

  std::vector<uint8_t> work_;  // room for two pages, a separator and one more
  std::vector<uint8_t> carry_;
};

}  // namespace store
