// The checks of a key's structure: its free chain before pages are taken from
// it, and a full walk of the tree for tests and tools.

#include "store/BTreeKey.h"

#include <cstring>
#include <vector>

#include "store/ByteOrder.h"
#include "store/EngineError.h"

namespace store {

// Checks a key's stored structure. WalkFreeChain follows the free-page links from the header's
// head and marks each page in a caller-supplied `seen` vector. CheckFreeChain runs that walk at
// most once per header read, before AllocPage reuses a free page. Verify runs the same walk and
// then goes through the tree depth-first with an explicit stack, sharing `seen`, so a page found
// twice fails with kErrConsistency whether it is also free or linked from two places. Verify also
// checks key order, page fill, equal leaf depth and the header's entry count.
void TBTreeKey::WalkFreeChain(std::vector<bool>& seen) {
  int32_t page = freeHead_;
  int32_t count = 0;
  while (page != -1) {
    // The count bound fails a chain longer than the header says before any further read, and
    // `seen` catches a link back to an earlier page.
    if (page < 1 || page > pageTotal_ || count >= freeCount_ ||
        seen[static_cast<std::size_t>(page)])
      Fail(kErrConsistency);
    seen[static_cast<std::size_t>(page)] = true;
    uint8_t link[4];
    file_.ReadAt(PageOffset(page), link, sizeof link);
    page = GetI32(link);
    ++count;
  }
  // A chain that reaches -1 early also disagrees with the header.
  if (count != freeCount_) Fail(kErrConsistency);
}

void TBTreeKey::CheckFreeChain() {
  if (chainChecked_) return;
  // Indexed by page number from 1 to pageTotal_; index 0 is never used.
  std::vector<bool> seen(static_cast<std::size_t>(pageTotal_) + 1, false);
  WalkFreeChain(seen);
  chainChecked_ = true;
}

TKeyStats TBTreeKey::Verify() {
  TKeyStats stats;
  std::vector<bool> seen(static_cast<std::size_t>(pageTotal_) + 1, false);
  // Free pages first: they must not appear in the tree.
  WalkFreeChain(seen);
  if (root_ == 0) {
    if (entryCount_ != 0) Fail(kErrConsistency);
    return stats;
  }
  struct TFrame {
    int32_t Page;
    int Depth;
    int Next;  // next child to visit
  };
  std::array<TFrame, kMaxHeight> stack{};
  int top = 0;
  stack[0] = {root_, 0, 0};
  seen[static_cast<std::size_t>(root_)] = true;
  int leafDepth = -1;
  bool havePrev = false;
  // Each buffer holds a whole item image: ref in 4 bytes, high child in 4, key length in 1, then
  // the key.
  std::array<uint8_t, 4 + 4 + 1 + kMaxKeyLen> prev{};
  std::array<uint8_t, 4 + 4 + 1 + kMaxKeyLen> item{};
  auto emit = [&](const uint8_t* entry) {
    std::memcpy(item.data(), entry, itemSize_);
    if (havePrev) {
      // Rebuilds a target from the previous item (key from byte 9, length at byte 8, ref at byte
      // 0), so each entry must compare strictly above the one before.
      const TTarget target{prev.data() + 9, prev[8], GetU32(prev.data())};
      if (Compare(target, item.data()) >= 0) Fail(kErrConsistency);
    }
    prev = item;
    havePrev = true;
    ++stats.Entries;
  };
  while (top >= 0) {
    TFrame& frame = stack[static_cast<std::size_t>(top)];
    TPinnedPage pin(cache_, this, frame.Page);
    const uint8_t* data = pin.Data();
    const int count = GetCount(data);
    // Next is 0 only on the first visit to a page, so pages are counted and their fill is checked
    // once.
    if (frame.Next == 0) {
      ++stats.Pages;
      // The root may hold a single item; every other page needs kMinItems.
      if (count < (top == 0 ? 1 : kMinItems)) Fail(kErrConsistency);
      if (GetLow(data) == 0) {
        if (leafDepth < 0) leafDepth = frame.Depth;
        if (leafDepth != frame.Depth) Fail(kErrConsistency);
        for (int i = 0; i < count; ++i) emit(data + 6 + static_cast<std::size_t>(i) * itemSize_);
        --top;
        continue;
      }
    }
    // Next runs from 0 to count: child 0 is the low child and child i follows item i-1.
    if (frame.Next > count) {
      --top;
      continue;
    }
    // Item Next-1 comes between child Next-1 and child Next. With items A and B the order is child
    // 0, A, child 1, B, child 2.
    if (frame.Next > 0) emit(data + 6 + static_cast<std::size_t>(frame.Next - 1) * itemSize_);
    const int32_t child = ChildOf(data, frame.Next);
    ++frame.Next;
    if (child < 1 || child > pageTotal_ || seen[static_cast<std::size_t>(child)])
      Fail(kErrConsistency);
    seen[static_cast<std::size_t>(child)] = true;
    CheckDepth(frame.Depth + 1);
    stack[static_cast<std::size_t>(++top)] = {child, frame.Depth + 1, 0};
  }
  // Depths start at 0, so a tree of only a root gives Height 1.
  stats.Height = leafDepth + 1;
  if (stats.Entries != entryCount_) Fail(kErrConsistency);
  return stats;
}

}  // namespace store
