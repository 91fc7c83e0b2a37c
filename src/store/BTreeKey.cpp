/*
 * Implements one B-tree key: header decoding and encoding, loading and storing pages for the
 * shared page cache with checks on each page, the free-page list, cursor placement and stepping,
 * insertion with redistribution or split, and deletion with borrowing or merging. Pages are
 * reached through TPinnedPage on cache_, which calls LoadPage and StorePage. path_ holds one
 * (page, index) pair per level from the root; the cursor uses it, and Insert and Remove use it as
 * the route for fixes that climb upwards. Each change calls Touch, which marks the header dirty
 * and drops the cursor path, so Step later resumes by value. ReadHeader must run before any
 * operation, since it sizes work_ and carry_.
 */
#include "store/BTreeKey.h"

#include <algorithm>
#include <cstring>

#include "store/ByteOrder.h"
#include "store/EngineError.h"

namespace store {

TBTreeKey::TBTreeKey(TPageCache& cache, IKeyHost& host, TEngineFile& file, int64_t keyOffset)
    : cache_(cache), host_(host), file_(file), keyOffset_(keyOffset) {}

// A fresh key has an empty free chain (-1), no pages, no root and no entries. Page bytes follow
// from the key length: 40 gives 6 + 62 * 49 = 3044.
std::array<uint8_t, kKeyHeaderBytes> TBTreeKey::NewHeader(int keyLen, bool dup) {
  std::array<uint8_t, kKeyHeaderBytes> header{};
  PutI32(&header[0], -1);
  PutI32(&header[4], 0);
  PutI32(&header[8], 0);
  PutI32(&header[12], PageBytesFor(keyLen));
  PutI32(&header[16], 0);
  header[20] = dup ? 1 : 0;
  PutI32(&header[22], 0);
  // Items per page are stored as a 16-bit value in bytes 26 and 27, low byte first.
  header[26] = kPageItems;
  header[27] = 0;
  return header;
}

void TBTreeKey::ReadHeader(int64_t slotBytes) {
  std::array<uint8_t, kKeyHeaderBytes> h{};
  file_.ReadAt(keyOffset_, h.data(), h.size());
  slotBytes_ = slotBytes;
  freeHead_ = GetI32(&h[0]);
  freeCount_ = GetI32(&h[4]);
  pageTotal_ = GetI32(&h[8]);
  pageBytes_ = GetI32(&h[12]);
  root_ = GetI32(&h[16]);
  dup_ = h[20] != 0;
  reserved_ = h[21];
  entryCount_ = GetI32(&h[22]);
  storedPageItems_ = static_cast<uint16_t>(h[26] | h[27] << 8);
  // A stored 0 stands for kPageItems; any other value must equal it.
  const int items = storedPageItems_ == 0 ? kPageItems : storedPageItems_;
  if (items > kPageItems) Fail(kErrMaxPageSize);
  if (items != kPageItems || pageBytes_ <= 6 || (pageBytes_ - 6) % items != 0) Fail(kErrPageSize);
  // Key length comes from the page size: 3044 gives (3044 - 6) / 62 - 9 = 40.
  keyLen_ = (pageBytes_ - 6) / items - 9;
  if (keyLen_ < 1) Fail(kErrPageSize);
  if (keyLen_ > kMaxKeyLen) Fail(kErrMaxKeyLen);
  itemSize_ = static_cast<std::size_t>(keyLen_) + 9;
  // Cross-checks: the free head is -1 exactly when the free count is 0, the root is 0 exactly when
  // there are no entries, and all page numbers lie within pageTotal_.
  if (pageTotal_ < 0 || freeCount_ < 0 || freeCount_ > pageTotal_ || entryCount_ < 0 || root_ < 0 ||
      root_ > pageTotal_ || (freeHead_ != -1 && (freeHead_ < 1 || freeHead_ > pageTotal_)) ||
      (freeHead_ == -1) != (freeCount_ == 0) || (root_ == 0) != (entryCount_ == 0))
    Fail(kErrConsistency);
  headerDirty_ = false;
  chainChecked_ = false;
  pathValid_ = false;
  // Room for Gather's output from two full pages and a separator, plus the item being inserted:
  // 126 items.
  work_.assign((2 * kPageItems + 2) * itemSize_, 0);
  // Holds the item a split pushes up to the parent.
  carry_.assign(itemSize_, 0);
}

void TBTreeKey::WriteHeaderIfChanged() {
  if (!headerDirty_) return;
  std::array<uint8_t, kKeyHeaderBytes> h{};
  PutI32(&h[0], freeHead_);
  PutI32(&h[4], freeCount_);
  PutI32(&h[8], pageTotal_);
  PutI32(&h[12], pageBytes_);
  PutI32(&h[16], root_);
  h[20] = dup_ ? 1 : 0;
  h[21] = reserved_;
  PutI32(&h[22], entryCount_);
  // Writes back the stored items-per-page value as read, so a stored 0 stays 0.
  h[26] = static_cast<uint8_t>(storedPageItems_);
  h[27] = static_cast<uint8_t>(storedPageItems_ >> 8);
  file_.WriteAt(keyOffset_, h.data(), h.size());
  headerDirty_ = false;
}

void TBTreeKey::DiscardCachedPages() {
  // Drops only this key's pages from the shared cache.
  cache_.Discard([this](const IPageStore* owner) { return owner == this; });
}

int64_t TBTreeKey::PageOffset(int32_t page) const {
  // Slot 0 holds the headers, so page N starts N slots after keyOffset_. With 4096-byte slots and
  // offset 100, page 2 is at 8292.
  return static_cast<int64_t>(page) * slotBytes_ + keyOffset_;
}

void TBTreeKey::LoadPage(int32_t page, uint8_t* data) {
  if (page < 1 || page > pageTotal_) Fail(kErrConsistency);
  // Reads the whole page, although StorePage writes only the used part.
  file_.ReadAt(PageOffset(page), data, static_cast<std::size_t>(pageBytes_));
  const int count = GetCount(data);
  if (count > kPageItems) Fail(kErrConsistency);
  const int32_t low = GetLow(data);
  // An inner page always has an item: no valid tree has a page with one child only.
  if (low < 0 || low > pageTotal_ || (low != 0 && count == 0)) Fail(kErrConsistency);
  for (int i = 0; i < count; ++i) {
    const uint8_t* item = data + 6 + static_cast<std::size_t>(i) * itemSize_;
    const int32_t high = GetI32(item + 4);
    // An item's key length must fit the key, and its high child must be 0 exactly when the page is
    // a leaf (low child 0).
    if (item[8] > keyLen_ || high < 0 || high > pageTotal_ || (high == 0) != (low == 0))
      Fail(kErrConsistency);
  }
}

void TBTreeKey::StorePage(int32_t page, const uint8_t* data) {
  // Writes only the page head and the live items; bytes after them are left as they are in the
  // file.
  const std::size_t used = 6 + static_cast<std::size_t>(GetCount(data)) * itemSize_;
  file_.WriteAt(PageOffset(page), data, used);
}

int TBTreeKey::Compare(const TTarget& target, const uint8_t* item) const {
  const std::size_t len = item[8];
  // Compares the common prefix first, then the shorter key sorts first: "AB" against "ABC" gives
  // -1.
  const int c = std::memcmp(target.Key, item + 9, std::min(target.Len, len));
  if (c != 0) return c;
  if (target.Len != len) return target.Len < len ? -1 : 1;
  // Without duplicates the record number plays no part in the order, so the same key with any
  // record compares equal.
  if (!dup_) return 0;
  const uint32_t ref = GetU32(item);
  return target.Ref < ref ? -1 : (target.Ref > ref ? 1 : 0);
}

int TBTreeKey::Search(const uint8_t* page, const TTarget& target, bool strict, bool& found) const {
  int lo = 0;
  int hi = GetCount(page);
  found = false;
  while (lo < hi) {
    // Binary search for the first item not below the target (or above it when strict). With items
    // B, D, F and target D it returns 1 and found; when strict it returns 2.
    const int mid = (lo + hi) / 2;
    const int c = Compare(target, page + 6 + static_cast<std::size_t>(mid) * itemSize_);
    if (c > 0 || (strict && c == 0)) {
      lo = mid + 1;
    } else {
      if (c == 0) found = true;
      hi = mid;
    }
  }
  return lo;
}

int32_t TBTreeKey::ChildOf(const uint8_t* page, int child) const {
  // Child 0 is the page's low child; child i is the high child of item i-1.
  if (child == 0) return GetLow(page);
  return GetI32(page + 6 + static_cast<std::size_t>(child - 1) * itemSize_ + 4);
}

void TBTreeKey::CheckDepth(int depth) const {
  if (depth >= kMaxHeight) Fail(kErrConsistency);
}

void TBTreeKey::Touch() {
  headerDirty_ = true;
  changed_ = true;
  pathValid_ = false;
}

void TBTreeKey::SetItem(uint8_t* item, const TTarget& target, int32_t high) const {
  PutI32(item, static_cast<int32_t>(target.Ref));
  PutI32(item + 4, high);
  item[8] = static_cast<uint8_t>(target.Len);
  std::memcpy(item + 9, target.Key, target.Len);
  // Zero-fills the rest of the key field, so the stored bytes do not depend on what the buffer
  // held before.
  std::memset(item + 9 + target.Len, 0, static_cast<std::size_t>(keyLen_) - target.Len);
}

int32_t TBTreeKey::AllocPage() {
  int32_t page;
  if (freeHead_ != -1) {
    // The chain is checked before its first reuse, so a damaged link cannot hand out a page
    // outside the key.
    CheckFreeChain();
    page = freeHead_;
    uint8_t link[4];
    // A free page's first 4 bytes hold the next free page.
    file_.ReadAt(PageOffset(page), link, sizeof link);
    freeHead_ = GetI32(link);
    --freeCount_;
  } else {
    if (pageTotal_ == INT32_MAX) Fail(kErrConsistency);
    page = pageTotal_ + 1;
    // The host grows the index file before the new page number is recorded.
    host_.EnsureIndexSlot(page);
    pageTotal_ = page;
  }
  Touch();
  return page;
}

void TBTreeKey::FreePage(int32_t page) {
  // Drops the cached copy first, so a later flush of a dirty copy cannot overwrite the link
  // written below.
  cache_.DiscardPage(this, page);
  uint8_t link[4];
  PutI32(link, freeHead_);
  file_.WriteAt(PageOffset(page), link, sizeof link);
  freeHead_ = page;
  ++freeCount_;
  Touch();
}

// ---- search and cursor ----

bool TBTreeKey::PositionAt(const TTarget& target, bool strict) {
  // Descends from the root recording path_. It stops at the level of an exact match, which may be
  // an inner page; otherwise it ends on a leaf whose index may be one past its items, and
  // Normalize climbs from there.
  pathValid_ = false;
  depth_ = 0;
  int32_t page = root_;
  if (page == 0) return false;
  for (int d = 0;; ++d) {
    CheckDepth(d);
    TPinnedPage pin(cache_, this, page);
    bool found = false;
    const int pos = Search(pin.Data(), target, strict, found);
    path_[static_cast<std::size_t>(d)] = {page, pos};
    depth_ = d + 1;
    if (found) {
      pathValid_ = true;
      return true;
    }
    const int32_t child = ChildOf(pin.Data(), pos);
    // A leaf was reached without an exact match.
    if (child == 0) break;
    page = child;
  }
  pathValid_ = true;
  return Normalize();
}

// The cursor's last level may point one past its page's items: climb to the
// first ancestor that has an item after the subtree we came from.
bool TBTreeKey::Normalize() {
  for (;;) {
    const TLevel& level = path_[static_cast<std::size_t>(depth_ - 1)];
    int count;
    {
      TPinnedPage pin(cache_, this, level.Page);
      count = GetCount(pin.Data());
    }
    // On an upper level Index is the child taken, so the item at that index is the next entry in
    // order. A leaf index of 5 with 5 items and a parent index of 2 lands on parent item 2 when
    // the parent has more than 2 items.
    if (level.Index < count) return true;
    if (depth_ == 1) {
      pathValid_ = false;
      return false;
    }
    // This level is used up; the next round looks one level up.
    --depth_;
  }
}

bool TBTreeKey::PositionFirst() {
  pathValid_ = false;
  depth_ = 0;
  int32_t page = root_;
  if (page == 0) return false;
  for (int d = 0;; ++d) {
    CheckDepth(d);
    TPinnedPage pin(cache_, this, page);
    path_[static_cast<std::size_t>(d)] = {page, 0};
    depth_ = d + 1;
    const int32_t child = GetLow(pin.Data());
    if (child == 0) break;
    page = child;
  }
  pathValid_ = true;
  return Normalize();
}

bool TBTreeKey::Advance() {
  // From the current item, go into the subtree to its right (child Index + 1) and down its low
  // children to a leaf; in a leaf that child is 0 and Normalize handles an index past the end.
  TLevel& current = path_[static_cast<std::size_t>(depth_ - 1)];
  int32_t child;
  {
    TPinnedPage pin(cache_, this, current.Page);
    if (current.Index >= GetCount(pin.Data())) Fail(kErrConsistency);
    child = ChildOf(pin.Data(), current.Index + 1);
  }
  // The index now also names the child just taken, as upper levels of path_ expect.
  ++current.Index;
  while (child != 0) {
    CheckDepth(depth_);
    path_[static_cast<std::size_t>(depth_)] = {child, 0};
    ++depth_;
    TPinnedPage pin(cache_, this, child);
    child = GetLow(pin.Data());
  }
  return Normalize();
}

void TBTreeKey::Remember() {
  const TLevel& level = path_[static_cast<std::size_t>(depth_ - 1)];
  TPinnedPage pin(cache_, this, level.Page);
  const uint8_t* item = pin.Data() + 6 + static_cast<std::size_t>(level.Index) * itemSize_;
  // Keeps a copy of the current entry so Step can resume by value after the tree changes.
  lastRef_ = GetU32(item);
  lastLen_ = item[8];
  std::memcpy(lastKey_.data(), item + 9, lastLen_);
}

bool TBTreeKey::Seek(const std::string& key, uint32_t& ref) {
  // Record number 0 with a non-strict search finds the first entry of this key, which for a key
  // with duplicates has the smallest record number.
  const TTarget target{reinterpret_cast<const uint8_t*>(key.data()), key.size(), 0};
  if (!PositionAt(target, false)) {
    state_ = TCursorState::End;
    return false;
  }
  Remember();
  if (lastLen_ != key.size() || std::memcmp(lastKey_.data(), key.data(), lastLen_) != 0) {
    // Positioned on the next larger entry: StepKey goes on from there.
    state_ = TCursorState::At;
    // The sought key with record 0 becomes the last entry and the path is dropped, so the next
    // Step makes a strict search from it and returns the first entry above it.
    lastRef_ = 0;
    lastLen_ = key.size();
    std::memcpy(lastKey_.data(), key.data(), lastLen_);
    pathValid_ = false;
    return false;
  }
  state_ = TCursorState::At;
  ref = lastRef_;
  return true;
}

bool TBTreeKey::Has(const std::string& key, uint32_t ref) {
  const TTarget target{reinterpret_cast<const uint8_t*>(key.data()), key.size(), ref};
  int32_t page = root_;
  // A plain descent: path_ and the cursor are left untouched.
  for (int d = 0; page != 0; ++d) {
    CheckDepth(d);
    TPinnedPage pin(cache_, this, page);
    bool found = false;
    const int pos = Search(pin.Data(), target, false, found);
    if (found) return true;
    page = ChildOf(pin.Data(), pos);
  }
  return false;
}

void TBTreeKey::Rewind() {
  state_ = TCursorState::Rewound;
  pathValid_ = false;
}

bool TBTreeKey::Step(uint32_t& ref, std::string& key) {
  bool ok;
  switch (state_) {
    case TCursorState::Rewound:
      ok = PositionFirst();
      break;
    case TCursorState::At:
      // The path is valid only when no change has happened since the cursor last moved.
      if (pathValid_) {
        ok = Advance();
      } else {
        // The tree changed since the last entry: go on after it by value. For
        // a key without duplicates the record number is not part of the order.
        const TTarget target{lastKey_.data(), lastLen_, lastRef_};
        // Strict, so the last entry itself is skipped.
        ok = PositionAt(target, true);
      }
      break;
    case TCursorState::End:
    default:
      ok = false;
      break;
  }
  if (!ok) {
    state_ = TCursorState::End;
    return false;
  }
  // state_ still holds the old state here; after Rewind there is no previous entry to compare
  // with.
  const bool hadLast = state_ == TCursorState::At;
  // Copies are taken because Remember overwrites the last entry.
  const std::array<uint8_t, kMaxKeyLen> previousKey = lastKey_;
  const std::size_t previousLen = lastLen_;
  const uint32_t previousRef = lastRef_;
  state_ = TCursorState::At;
  Remember();
  if (hadLast) {
    // Entries come in strictly ascending order; anything else is a damaged
    // tree (a page linked twice), and stopping here bounds every scan.
    std::array<uint8_t, 9 + kMaxKeyLen> current{};
    // Builds an item image of the new entry so Compare can use it as the stored side.
    PutI32(current.data(), static_cast<int32_t>(lastRef_));
    current[8] = static_cast<uint8_t>(lastLen_);
    std::memcpy(current.data() + 9, lastKey_.data(), lastLen_);
    const TTarget previous{previousKey.data(), previousLen, previousRef};
    if (Compare(previous, current.data()) >= 0) {
      // The cursor is set to End before failing, so later Steps return false.
      state_ = TCursorState::End;
      Fail(kErrConsistency);
    }
  }
  ref = lastRef_;
  key.assign(reinterpret_cast<const char*>(lastKey_.data()), lastLen_);
  return true;
}

// ---- insertion ----

void TBTreeKey::Insert(const std::string& key, uint32_t ref) {
  // A key longer than the field is refused before anything changes.
  if (key.size() > static_cast<std::size_t>(keyLen_)) Fail(kErrKeyTooLong);
  const TTarget target{reinterpret_cast<const uint8_t*>(key.data()), key.size(), ref};
  if (root_ == 0) {
    // The host is called before the first page is allocated.
    host_.BeforeChange();
    const int32_t page = AllocPage();
    TPinnedPage pin(cache_, this, page, true);
    SetCount(pin.Data(), 1);
    SetLow(pin.Data(), 0);
    SetItem(pin.Data() + 6, target, 0);
    pin.MarkDirty();
    root_ = page;
    ++entryCount_;
    Touch();
    return;
  }
  int32_t page = root_;
  int level = 0;
  int pos = 0;
  for (int d = 0;; ++d) {
    CheckDepth(d);
    TPinnedPage pin(cache_, this, page);
    bool found = false;
    pos = Search(pin.Data(), target, false, found);
    // For a key without duplicates the same key with another record also counts as found, so it is
    // refused.
    if (found) Fail(kErrDuplicate);
    path_[static_cast<std::size_t>(d)] = {page, pos};
    level = d;
    // The descent runs down to a leaf, so a new entry always goes into a leaf at the search
    // position.
    const int32_t child = ChildOf(pin.Data(), pos);
    if (child == 0) break;
    page = child;
  }
  // Called only after the search, so a refused insert changes nothing.
  host_.BeforeChange();
  SetItem(carry_.data(), target, 0);
  InsertItem(level, pos, carry_.data());
  ++entryCount_;
  Touch();
}

int TBTreeKey::Gather(uint8_t* parent, int sep, const uint8_t* left, const uint8_t* right) {
  // Puts into work_ the left page's items, then the separator, then the right page's items. A full
  // left page and a right page with 40 items give 103.
  const int leftCount = GetCount(left);
  const int rightCount = GetCount(right);
  uint8_t* out = work_.data();
  std::memcpy(out, left + 6, static_cast<std::size_t>(leftCount) * itemSize_);
  out += static_cast<std::size_t>(leftCount) * itemSize_;
  std::memcpy(out, parent + 6 + static_cast<std::size_t>(sep) * itemSize_, itemSize_);
  // The separator takes the right page's low child, the subtree between the left page's last item
  // and the right page's first.
  PutI32(out + 4, GetLow(right));
  out += itemSize_;
  std::memcpy(out, right + 6, static_cast<std::size_t>(rightCount) * itemSize_);
  return leftCount + 1 + rightCount;
}

void TBTreeKey::Spread(uint8_t* parent, int sep, uint8_t* left, uint8_t* right, int32_t rightPage,
                       int total) {
  // The left page gets the lower half, the item after it moves up and the rest go right. 103 items
  // give 51 left, item 51 up and 51 right.
  const int leftCount = (total - 1) / 2;
  const int rightCount = total - 1 - leftCount;
  const uint8_t* middle = work_.data() + static_cast<std::size_t>(leftCount) * itemSize_;
  std::memcpy(left + 6, work_.data(), static_cast<std::size_t>(leftCount) * itemSize_);
  SetCount(left, leftCount);
  // The middle item's high child becomes the right page's low child.
  SetLow(right, GetI32(middle + 4));
  std::memcpy(right + 6, middle + itemSize_, static_cast<std::size_t>(rightCount) * itemSize_);
  SetCount(right, rightCount);
  uint8_t* separator = parent + 6 + static_cast<std::size_t>(sep) * itemSize_;
  std::memcpy(separator, middle, itemSize_);
  // The new separator points to the right page as its high child.
  PutI32(separator + 4, rightPage);
}

void TBTreeKey::InsertItem(int level, int pos, const uint8_t* item) {
  for (;;) {
    TPinnedPage pin(cache_, this, path_[static_cast<std::size_t>(level)].Page);
    uint8_t* data = pin.Data();
    const int count = GetCount(data);
    uint8_t* at = data + 6 + static_cast<std::size_t>(pos) * itemSize_;
    if (count < kPageItems) {
      std::memmove(at + itemSize_, at, static_cast<std::size_t>(count - pos) * itemSize_);
      std::memcpy(at, item, itemSize_);
      SetCount(data, count + 1);
      pin.MarkDirty();
      return;
    }
    if (level > 0) {
      // A neighbour under the same parent with room takes part of the load.
      const TLevel& up = path_[static_cast<std::size_t>(level - 1)];
      TPinnedPage parent(cache_, this, up.Page);
      const int parentCount = GetCount(parent.Data());
      if (parentCount == 0) Fail(kErrConsistency);
      // Uses the right neighbour unless this page is the parent's last child.
      const bool useRight = up.Index < parentCount;
      const int32_t neighbourPage = ChildOf(parent.Data(), useRight ? up.Index + 1 : up.Index - 1);
      if (neighbourPage == 0 || neighbourPage == pin.Page()) Fail(kErrConsistency);
      TPinnedPage neighbour(cache_, this, neighbourPage);
      if (GetCount(neighbour.Data()) < kPageItems) {
        uint8_t* left = useRight ? data : neighbour.Data();
        uint8_t* right = useRight ? neighbour.Data() : data;
        const int sep = useRight ? up.Index : up.Index - 1;
        int total = Gather(parent.Data(), sep, left, right);
        // The new item's place in the gathered sequence.
        const int at2 = useRight ? pos : GetCount(left) + 1 + pos;
        uint8_t* slot = work_.data() + static_cast<std::size_t>(at2) * itemSize_;
        std::memmove(slot + itemSize_, slot, static_cast<std::size_t>(total - at2) * itemSize_);
        std::memcpy(slot, item, itemSize_);
        ++total;
        // A neighbour with 40 items gives 104 items after the insertion: 51 go left, one moves up
        // into the parent and 52 go right, so the parent's item count is unchanged.
        Spread(parent.Data(), sep, left, right, useRight ? neighbourPage : pin.Page(), total);
        pin.MarkDirty();
        neighbour.MarkDirty();
        parent.MarkDirty();
        return;
      }
    }
    // Split: 31 items stay, the 32nd moves up, the last 31 go to a new page.
    std::memcpy(work_.data(), data + 6, static_cast<std::size_t>(pos) * itemSize_);
    // work_ now holds 63 items with the new one in its place.
    std::memcpy(work_.data() + static_cast<std::size_t>(pos) * itemSize_, item, itemSize_);
    std::memcpy(work_.data() + static_cast<std::size_t>(pos + 1) * itemSize_, at,
                static_cast<std::size_t>(count - pos) * itemSize_);
    const int32_t newPage = AllocPage();
    TPinnedPage fresh(cache_, this, newPage, true);
    // Item 31 of the 63 moves up: items 0 to 30 stay and items 32 to 62 go to the new page.
    const uint8_t* middle = work_.data() + static_cast<std::size_t>(kMinItems) * itemSize_;
    std::memcpy(data + 6, work_.data(), static_cast<std::size_t>(kMinItems) * itemSize_);
    SetCount(data, kMinItems);
    SetLow(fresh.Data(), GetI32(middle + 4));
    const int rest = kPageItems - kMinItems;
    std::memcpy(fresh.Data() + 6, middle + itemSize_, static_cast<std::size_t>(rest) * itemSize_);
    SetCount(fresh.Data(), rest);
    std::memcpy(carry_.data(), middle, itemSize_);
    // The pushed-up item points to the new page as its high child.
    PutI32(carry_.data() + 4, newPage);
    pin.MarkDirty();
    fresh.MarkDirty();
    if (level == 0) {
      const int32_t newRoot = AllocPage();
      TPinnedPage rootPin(cache_, this, newRoot, true);
      SetCount(rootPin.Data(), 1);
      // A new root gets the old root as its low child and the pushed-up item; the tree grows one
      // level.
      SetLow(rootPin.Data(), pin.Page());
      std::memcpy(rootPin.Data() + 6, carry_.data(), itemSize_);
      rootPin.MarkDirty();
      root_ = newRoot;
      return;
    }
    item = carry_.data();
    --level;
    // The parent's index is the child taken, which is also the slot where the pushed-up item
    // belongs.
    pos = path_[static_cast<std::size_t>(level)].Index;
  }
}

// ---- deletion ----

void TBTreeKey::Remove(const std::string& key, uint32_t ref) {
  // A key longer than the field cannot have been stored.
  if (key.size() > static_cast<std::size_t>(keyLen_)) Fail(kErrKeyNotFound);
  const TTarget target{reinterpret_cast<const uint8_t*>(key.data()), key.size(), ref};
  int32_t page = root_;
  int level = -1;
  int pos = 0;
  for (int d = 0; page != 0; ++d) {
    CheckDepth(d);
    TPinnedPage pin(cache_, this, page);
    bool found = false;
    pos = Search(pin.Data(), target, false, found);
    path_[static_cast<std::size_t>(d)] = {page, pos};
    if (found) {
      // An entry is the pair: a key without duplicates must also name this record.
      if (GetU32(pin.Data() + 6 + static_cast<std::size_t>(pos) * itemSize_) != ref)
        Fail(kErrKeyNotFound);
      level = d;
      break;
    }
    page = ChildOf(pin.Data(), pos);
  }
  // Still -1 when the descent reached a leaf without a match.
  if (level < 0) Fail(kErrKeyNotFound);
  host_.BeforeChange();
  int leafLevel = level;
  {
    TPinnedPage pin(cache_, this, path_[static_cast<std::size_t>(level)].Page);
    // The child to the right of the found item; 0 means the item sits in a leaf.
    int32_t child = ChildOf(pin.Data(), pos + 1);
    if (child != 0) {
      // Inner entry: take its in-order successor from the leftmost leaf of its right subtree.
      path_[static_cast<std::size_t>(level)].Index = pos + 1;
      while (child != 0) {
        ++leafLevel;
        CheckDepth(leafLevel);
        path_[static_cast<std::size_t>(leafLevel)] = {child, 0};
        TPinnedPage down(cache_, this, child);
        child = GetLow(down.Data());
      }
      TPinnedPage leaf(cache_, this, path_[static_cast<std::size_t>(leafLevel)].Page);
      if (GetCount(leaf.Data()) == 0) Fail(kErrConsistency);
      uint8_t* inner = pin.Data() + 6 + static_cast<std::size_t>(pos) * itemSize_;
      // Keeps the inner item's high child; only the record, length and key are replaced by the
      // successor's.
      const int32_t high = GetI32(inner + 4);
      std::memcpy(inner, leaf.Data() + 6, itemSize_);
      PutI32(inner + 4, high);
      pin.MarkDirty();
      // The successor is item 0 of the leaf and is removed there below.
      pos = 0;
    }
  }
  {
    TPinnedPage leaf(cache_, this, path_[static_cast<std::size_t>(leafLevel)].Page);
    uint8_t* data = leaf.Data();
    const int count = GetCount(data);
    uint8_t* at = data + 6 + static_cast<std::size_t>(pos) * itemSize_;
    std::memmove(at, at + itemSize_, static_cast<std::size_t>(count - pos - 1) * itemSize_);
    SetCount(data, count - 1);
    leaf.MarkDirty();
  }
  // Repairs pages that now hold too few items, from the leaf upwards.
  FixUnderflow(leafLevel);
  --entryCount_;
  Touch();
}

void TBTreeKey::FixUnderflow(int level) {
  for (;;) {
    const int32_t page = path_[static_cast<std::size_t>(level)].Page;
    int count;
    int32_t low;
    {
      TPinnedPage pin(cache_, this, page);
      count = GetCount(pin.Data());
      low = GetLow(pin.Data());
    }
    if (level == 0) {
      // An emptied root hands over to its low child, and the tree loses one level.
      if (count == 0) {
        root_ = low;  // 0 when the last entry went
        FreePage(page);
      }
      return;
    }
    // A non-root page with at least kMinItems needs no change.
    if (count >= kMinItems) return;
    const TLevel& up = path_[static_cast<std::size_t>(level - 1)];
    TPinnedPage parent(cache_, this, up.Page);
    const int parentCount = GetCount(parent.Data());
    if (parentCount == 0) Fail(kErrConsistency);
    // Same choice of neighbour as in InsertItem: the right one unless this page is the parent's
    // last child.
    const bool useRight = up.Index < parentCount;
    const int sep = useRight ? up.Index : up.Index - 1;
    const int32_t leftPage = ChildOf(parent.Data(), sep);
    const int32_t rightPage = ChildOf(parent.Data(), sep + 1);
    if (leftPage == 0 || rightPage == 0 || leftPage == rightPage) Fail(kErrConsistency);
    TPinnedPage left(cache_, this, leftPage);
    TPinnedPage right(cache_, this, rightPage);
    const int total = Gather(parent.Data(), sep, left.Data(), right.Data());
    // Fits in one page when, for example, 30 + 1 + 31 = 62.
    if (total <= kPageItems) {
      // Merge: everything, the separator included, goes to the left page.
      std::memcpy(left.Data() + 6, work_.data(), static_cast<std::size_t>(total) * itemSize_);
      SetCount(left.Data(), total);
      uint8_t* at = parent.Data() + 6 + static_cast<std::size_t>(sep) * itemSize_;
      // Removes the separator from the parent, which may now be short of items itself, so the loop
      // goes on one level up.
      std::memmove(at, at + itemSize_, static_cast<std::size_t>(parentCount - sep - 1) * itemSize_);
      SetCount(parent.Data(), parentCount - 1);
      left.MarkDirty();
      parent.MarkDirty();
      FreePage(rightPage);
      --level;
      continue;
    }
    // Too many items for one page: they are spread over both, the parent keeps its item count and
    // the repair stops.
    Spread(parent.Data(), sep, left.Data(), right.Data(), rightPage, total);
    left.MarkDirty();
    right.MarkDirty();
    parent.MarkDirty();
    return;
  }
}

}  // namespace store
