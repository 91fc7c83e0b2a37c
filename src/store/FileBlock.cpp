#include "store/FileBlock.h"

#include <algorithm>
#include <cstring>

#include "store/EngineError.h"

namespace store {

bool TFileBlock::OwnsPage(const IPageStore* owner) const {
  for (const auto& key : Keys)
    if (key.get() == owner) return true;
  return false;
}

void TFileBlock::DiscardPages() noexcept {
  Cache.Discard([this](const IPageStore* owner) { return OwnsPage(owner); });
}

void TFileBlock::BeforeChange() {
  if (ReadOnly) Fail(kErrReadOnly);
  if (Net && Lock != TLock::Write) Fail(kErrMustBeLocked);
  if (!MarkedDirty) {
    // On disk before any other change, so that a crash at any later point
    // leaves a file that reports itself as needing repair.
    const uint8_t one = 1;
    Dat.WriteAt(kDirtyOffset, &one, 1);
    Dat.Flush();
    MarkedDirty = true;
  }
  Unflushed = true;
  InOperation = true;
}

void TFileBlock::EnsureIndexSlot(int32_t page) {
  const int64_t needed = (static_cast<int64_t>(page) + 1) * SlotBytes;
  if (needed <= IxSize) return;
  IxSize = Ix.Size();
  if (needed <= IxSize) return;
  Ix.GrowTo(needed);
  IxSize = needed;
}

TBTreeKey& TFileBlock::Key(int keyNr) {
  if (keyNr < 1 || keyNr > IndexCount) Fail(kErrInvalidKeyNr);
  return *Keys[static_cast<std::size_t>(keyNr - 1)];
}

void TFileBlock::ReadDataHeader(bool checkDirty) {
  uint8_t h[kDataHeaderBytes];
  Dat.ReadAt(0, h, sizeof h);
  const int32_t indexCount = GetI32(h + 16);
  if (indexCount < 0 || indexCount > kMaxKeys) Fail(kErrTooManyKeys);
  if (checkDirty && h[kDirtyOffset] != 0) Fail(kErrDefect);
  if (!Keys.empty() && indexCount != IndexCount) Fail(kErrConsistency);
  FreeHead = GetI32(h + 0);
  FreeCount = GetI32(h + 4);
  SlotCount = GetI32(h + 8);
  RecordSize = GetI32(h + 12);
  IndexCount = indexCount;
  if (RecordSize < kDataHeaderBytes || SlotCount < 0 || SlotCount == INT32_MAX || FreeCount < 0 ||
      FreeCount > SlotCount || (FreeHead != -1 && (FreeHead < 1 || FreeHead > SlotCount)) ||
      (FreeHead == -1) != (FreeCount == 0))
    Fail(kErrConsistency);
  if (Dat.Size() < (static_cast<int64_t>(SlotCount) + 1) * RecordSize) Fail(kErrConsistency);
  HeaderChanged = false;
}

void TFileBlock::WriteDataHeader(bool dirty) {
  uint8_t h[kDataHeaderBytes];
  PutI32(h + 0, FreeHead);
  PutI32(h + 4, FreeCount);
  PutI32(h + 8, SlotCount);
  PutI32(h + 12, RecordSize);
  PutI32(h + 16, IndexCount);
  h[kDirtyOffset] = dirty ? 1 : 0;
  Dat.WriteAt(0, h, sizeof h);
  HeaderChanged = false;
}

void TFileBlock::OpenKeys() {
  Keys.clear();
  SlotBytes = 0;
  if (IndexCount == 0) return;
  // Key headers first: each one tells its page size and so the next key's offset.
  for (int k = 0; k < IndexCount; ++k) {
    auto key = std::make_unique<TBTreeKey>(Cache, *this, Ix, SlotBytes);
    key->ReadHeader(0);
    SlotBytes += key->PageBytes();
    Keys.push_back(std::move(key));
  }
  IxSize = Ix.Size();
  int32_t maxPages = 0;
  for (auto& key : Keys) {
    key->ReadHeader(SlotBytes);
    maxPages = std::max(maxPages, key->PageTotal());
  }
  if (IxSize < (static_cast<int64_t>(maxPages) + 1) * SlotBytes) Fail(kErrConsistency);
}

void TFileBlock::Flush() {
  if (Defect) return;
  TPageCache& cache = Cache;
  cache.WriteBack([this](const IPageStore* owner) {
    for (const auto& key : Keys)
      if (key.get() == owner) return true;
    return false;
  });
  for (auto& key : Keys) key->WriteHeaderIfChanged();
  if (!Unflushed && !MarkedDirty && !HeaderChanged) return;
  if (IndexCount > 0) Ix.Flush();
  const bool keepDirty = Rebuilding;
  if (MarkedDirty) Dat.Flush();  // records before the header that declares them
  WriteDataHeader(keepDirty);
  Dat.Flush();
  MarkedDirty = keepDirty;
  Unflushed = false;
}

void TFileBlock::TakeLock(TLock mode) {
  if (mode == TLock::Write) {
    Dia.LockWrite();
  } else {
    Dia.LockRead();
  }
  Lock = mode;
  try {
    // A dirty mark we did not write means a station died in the middle of a change.
    uint8_t dirty = 0;
    Dat.ReadAt(kDirtyOffset, &dirty, 1);
    if (dirty != 0 && !MarkedDirty) Fail(kErrDefect);
    const bool valid = Dia.ReadOwnMap(OwnMap);
    bool any = false;
    for (uint8_t b : OwnMap) any = any || b != 0;
    if (!valid || any) {
      if (!MarkedDirty) ReadDataHeader(false);
      for (int k = 1; k <= IndexCount; ++k) {
        const int bit = k;
        const bool set = !valid || (OwnMap[static_cast<std::size_t>(bit / 8)] >> (bit % 8) & 1);
        if (!set) continue;
        TBTreeKey& key = Key(k);
        key.DiscardCachedPages();
        key.ReadHeader(SlotBytes);
      }
      if (valid) {
        Dia.ClearOwnMap();
      } else if (mode == TLock::Write) {
        Dia.Publish(std::vector<uint8_t>(static_cast<std::size_t>(Dia.MapBytes()), 0));
      }
    }
    DataChangedUnderLock = false;
    for (auto& key : Keys) key->ClearChanged();
  } catch (...) {
    Dia.Unlock(mode == TLock::Write);
    Lock = TLock::None;
    throw;
  }
}

void TFileBlock::DropLock(bool publish) {
  const bool write = Lock == TLock::Write;
  try {
    if (write && publish && !Defect) {
      Flush();
      std::vector<uint8_t> changed(static_cast<std::size_t>(Dia.MapBytes()), 0);
      bool any = DataChangedUnderLock;
      if (DataChangedUnderLock) changed[0] |= 1;
      for (int k = 1; k <= IndexCount; ++k) {
        if (!Keys[static_cast<std::size_t>(k - 1)]->Changed()) continue;
        changed[static_cast<std::size_t>(k / 8)] |= static_cast<uint8_t>(1u << (k % 8));
        any = true;
      }
      if (any) Dia.Publish(changed);
    }
  } catch (...) {
    Dia.Unlock(write);
    Lock = TLock::None;
    throw;
  }
  Dia.Unlock(write);
  Lock = TLock::None;
}

void TFileBlock::CloseFiles() noexcept {
  if (Lock != TLock::None) Dia.Unlock(Lock == TLock::Write);
  Lock = TLock::None;
  DiscardPages();
  Keys.clear();
  Dia.Close();
  Ix.Close();
  Dat.Close();
}

// In network mode the caller holds nothing; this takes the open lock for the duration.
void OpenFileBlock(TFileBlock& fb, bool allowDirty) {
  const bool datExists = FileExists(fb.DataPath());
  if (!datExists && FileExists(fb.IndexPath())) Fail(kErrDataNotFound);
  fb.Dat.Open(fb.DataPath(), fb.ReadOnly, false);
  uint8_t h[kDataHeaderBytes];
  fb.Dat.ReadAt(0, h, sizeof h);
  const int32_t indexCount = GetI32(h + 16);
  if (indexCount < 0 || indexCount > kMaxKeys) Fail(kErrTooManyKeys);
  if (fb.Net) {
    fb.Dia.Open(fb.DialogPath(), indexCount);
    fb.Dia.LockOpen();
  }
  try {
    if (fb.Net) {
      fb.Dia.EnsureSize();
      fb.Dia.ClaimStation();
    }
    fb.ReadDataHeader(!allowDirty);
    if (fb.IndexCount > 0) fb.Ix.Open(fb.IndexPath(), fb.ReadOnly, false);
    fb.OpenKeys();
    if (fb.Net) fb.Dia.ClearOwnMap();
  } catch (...) {
    if (fb.Net) fb.Dia.UnlockOpen();
    throw;
  }
  if (fb.Net) fb.Dia.UnlockOpen();
}

// The slots after slot 0 are left
// as they are: nothing reads a page before it is allocated and written again
// (cutting a large file short can cost seconds on some file systems).
void WriteIndexHeaders(TEngineFile& ix, int indexCount, const TKeyLayout& keys) {
  int64_t slotBytes = 0;
  for (int k = 0; k < indexCount; ++k)
    slotBytes += PageBytesFor(keys[static_cast<std::size_t>(k)].KeyLen);
  std::vector<uint8_t> slot(static_cast<std::size_t>(slotBytes), 0);
  int64_t offset = 0;
  for (int k = 0; k < indexCount; ++k) {
    const TKeyDesc& desc = keys[static_cast<std::size_t>(k)];
    const auto header = TBTreeKey::NewHeader(desc.KeyLen, desc.DupAllowed != 0);
    std::memcpy(&slot[static_cast<std::size_t>(offset)], header.data(), header.size());
    offset += PageBytesFor(desc.KeyLen);
  }
  ix.WriteAt(0, slot.data(), slot.size());
  ix.Flush();
}

void WriteNewDataHeader(TEngineFile& dat, int32_t recordSize, int indexCount) {
  std::vector<uint8_t> slot(static_cast<std::size_t>(recordSize), 0);
  PutI32(&slot[0], -1);
  PutI32(&slot[12], recordSize);
  PutI32(&slot[16], indexCount);
  dat.WriteAt(0, slot.data(), slot.size());
  dat.Flush();
}

void RebuildChain(TFileBlock& fb) {
  const int64_t size = fb.Dat.Size();
  const int64_t slots = size / fb.RecordSize - 1;
  if (slots < 0) Fail(kErrConsistency);
  if (slots >= INT32_MAX - 1) Fail(10415);
  if (size % fb.RecordSize != 0) fb.Dat.Truncate((slots + 1) * fb.RecordSize);
  int32_t head = -1;
  int32_t count = 0;
  constexpr int64_t kChunk = 1 << 20;
  const int64_t perChunk = std::max<int64_t>(1, kChunk / fb.RecordSize);
  std::vector<uint8_t> buffer(static_cast<std::size_t>(perChunk * fb.RecordSize));
  for (int64_t first = 1; first <= slots; first += perChunk) {
    const int64_t n = std::min(perChunk, slots - first + 1);
    fb.Dat.ReadAt(first * fb.RecordSize, buffer.data(),
                  static_cast<std::size_t>(n * fb.RecordSize));
    for (int64_t i = 0; i < n; ++i) {
      const uint8_t* rec = &buffer[static_cast<std::size_t>(i * fb.RecordSize)];
      if (GetI32(rec) == 0) continue;
      const auto ref = static_cast<int32_t>(first + i);
      if (GetI32(rec) != head) {
        uint8_t link[4];
        PutI32(link, head);
        fb.Dat.WriteAt(static_cast<int64_t>(ref) * fb.RecordSize, link, sizeof link);
      }
      head = ref;
      ++count;
    }
  }
  fb.SlotCount = static_cast<int32_t>(slots);
  fb.FreeHead = head;
  fb.FreeCount = count;
}

}  // namespace store
