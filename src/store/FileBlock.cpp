/*
 * Holds the state of one Fileblock: a data file of fixed-size record slots with a header in slot
 * 0, an index file of page slots shared by all keys and, in network mode, a dialog file for locks
 * and change maps. Every change goes through BeforeChange, which sets an on-disk dirty byte first.
 * Flush writes cached pages, key headers and then the data header, which clears that byte.
 * TakeLock and DropLock exchange per-key change bits so that stale cached pages are dropped.
 */
#include "store/FileBlock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/OsError.h"
#include "platform/SharedFile.h"
#include "store/EngineError.h"

namespace store {

// Matches a cache owner against this block's keys by address. Pages of other Fileblocks that share
// the cache are left alone.
bool TFileBlock::OwnsPage(const IPageStore* owner) const {
  for (const auto& key : Keys)
    if (key.get() == owner) return true;
  return false;
}

void TFileBlock::DiscardPages() noexcept {
  Cache.Discard([this](const IPageStore* owner) { return OwnsPage(owner); });
}

// Order matters: the read-only and lock checks come before anything is written. The dirty byte is
// written and synced only once, until Flush clears MarkedDirty.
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
  // Unflushed makes the next Flush write the header even when no page or key header changed.
  Unflushed = true;
  InOperation = true;
}

// Each index page number addresses one slot that holds a page for every key, so page p needs (p +
// 1) * SlotBytes bytes: page 3 with SlotBytes 1024 needs 4096. The cached IxSize is checked first
// and the real size second, since the file may have grown since IxSize was read.
void TFileBlock::EnsureIndexSlot(int32_t page) {
  const int64_t needed = (static_cast<int64_t>(page) + 1) * SlotBytes;
  if (needed <= IxSize) return;
  IxSize = Ix.Size();
  if (needed <= IxSize) return;
  Ix.GrowTo(needed);
  IxSize = needed;
}

// Key numbers are 1-based; 0, or any number above IndexCount, gives 10164.
TBTreeKey& TFileBlock::Key(int keyNr) {
  if (keyNr < 1 || keyNr > IndexCount) Fail(kErrInvalidKeyNr);
  return *Keys[static_cast<std::size_t>(keyNr - 1)];
}

void TFileBlock::ReadDataHeader(bool checkDirty) {
  uint8_t h[kDataHeaderBytes];
  Dat.ReadAt(0, h, sizeof h);
  // Header layout: free head at 0, free count at 4, slot count at 8, record size at 12, key count
  // at 16, and the dirty byte at kDirtyOffset.
  const int32_t indexCount = GetI32(h + 16);
  if (indexCount < 0 || indexCount > kMaxKeys) Fail(kErrTooManyKeys);
  if (checkDirty && h[kDirtyOffset] != 0) Fail(kErrDefect);
  // Once keys are open, the key count may not change under them.
  if (!Keys.empty() && indexCount != IndexCount) Fail(kErrConsistency);
  FreeHead = GetI32(h + 0);
  FreeCount = GetI32(h + 4);
  SlotCount = GetI32(h + 8);
  RecordSize = GetI32(h + 12);
  IndexCount = indexCount;
  // An empty chain has FreeHead -1 and FreeCount 0, and each must imply the other. A head must
  // name an existing slot.
  if (RecordSize < kDataHeaderBytes || SlotCount < 0 || SlotCount == INT32_MAX || FreeCount < 0 ||
      FreeCount > SlotCount || (FreeHead != -1 && (FreeHead < 1 || FreeHead > SlotCount)) ||
      (FreeHead == -1) != (FreeCount == 0))
    Fail(kErrConsistency);
  // Slot 0 plus SlotCount slots must exist: SlotCount 10 with RecordSize 100 needs at least 1100
  // bytes.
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
  // Flush passes false here except during a rebuild; that is what clears the on-disk dirty byte.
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
    // SlotBytes at this point is the sum of the earlier keys' page sizes, which is this key's
    // offset within each index slot.
    auto key = std::make_unique<TBTreeKey>(Cache, *this, Ix, SlotBytes);
    // This first read only has to yield the page size. The second pass below rereads every header
    // with the full slot size.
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
  // The index file must reach the end of the highest page any key claims.
  if (IxSize < (static_cast<int64_t>(maxPages) + 1) * SlotBytes) Fail(kErrConsistency);
}

void TFileBlock::Flush() {
  if (Defect) return;
  TPageCache& cache = Cache;
  // Same test as OwnsPage: only pages of this block's keys are written back.
  cache.WriteBack([this](const IPageStore* owner) {
    for (const auto& key : Keys)
      if (key.get() == owner) return true;
    return false;
  });
  for (auto& key : Keys) key->WriteHeaderIfChanged();
  if (!Unflushed && !MarkedDirty && !HeaderChanged) return;
  if (IndexCount > 0) Ix.Flush();
  const bool keepDirty = Rebuilding;
  // Records must be durable before the header that counts them. The header then goes out, and it
  // clears the dirty byte unless Rebuilding keeps it set.
  if (MarkedDirty) Dat.Flush();  // records before the header that declares them
  WriteDataHeader(keepDirty);
  Dat.Flush();
  MarkedDirty = keepDirty;
  Unflushed = false;
}

// After the dialog lock is taken, reads the change map published for this station: bit 0 stands
// for data and bit k for key k. An unreadable map counts as every bit set. Each flagged key drops
// its cached pages and rereads its header. The map is then cleared, or, under a write lock, an
// all-zero map is published. Any failure releases the lock again.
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
      // The data header is reread when any bit is set, unless this process holds the dirty mark.
      if (!MarkedDirty) ReadDataHeader(false);
      for (int k = 1; k <= IndexCount; ++k) {
        const int bit = k;
        // Key 9 is byte 1, bit 1 of the map.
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

// Under a write lock with publish, flushes first, then publishes bit 0 for changed data and bit k
// for each changed key. Nothing is published when nothing changed. The lock is released on every
// path, also when Flush throws.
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
  // DiscardPages finds owners through Keys, so it must run before Keys is cleared.
  DiscardPages();
  Keys.clear();
  Dia.Close();
  Ix.Close();
  Dat.Close();
}

// In network mode the caller holds nothing; this takes the open lock for the duration.
void OpenFileBlock(TFileBlock& fb, bool allowDirty) {
  // This test uses lstat, so a link or folder at the data path counts as present, and the open
  // below reports what is wrong with it.
  const bool datExists = EntryExists(fb.DataPath());
  // An index without its data file is 10410 rather than a plain 9903.
  if (!datExists && FileExists(fb.IndexPath())) Fail(kErrDataNotFound);
  fb.Dat.Open(fb.DataPath(), fb.ReadOnly, false);
  uint8_t h[kDataHeaderBytes];
  // The key count is read before the dialog file is opened, because that file is opened with it.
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
    // allowDirty skips the dirty-byte check (10010).
    fb.ReadDataHeader(!allowDirty);
    if (fb.IndexCount > 0) fb.Ix.Open(fb.IndexPath(), fb.ReadOnly, false);
    fb.OpenKeys();
    // Changes published before this open concern no page cached here, so this station's map starts
    // empty.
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
  // The slot size is the sum of every key's page size, matching the offsets OpenKeys computes.
  int64_t slotBytes = 0;
  for (int k = 0; k < indexCount; ++k)
    slotBytes += PageBytesFor(keys[static_cast<std::size_t>(k)].KeyLen);
  std::vector<uint8_t> slot(static_cast<std::size_t>(slotBytes), 0);
  int64_t offset = 0;
  for (int k = 0; k < indexCount; ++k) {
    const TKeyDesc& desc = keys[static_cast<std::size_t>(k)];
    // Each key's header sits at its offset within slot 0, in key order.
    const auto header = TBTreeKey::NewHeader(desc.KeyLen, desc.DupAllowed != 0);
    std::memcpy(&slot[static_cast<std::size_t>(offset)], header.data(), header.size());
    offset += PageBytesFor(desc.KeyLen);
  }
  ix.WriteAt(0, slot.data(), slot.size());
  ix.Flush();
}

// Slot 0 is a whole record long: an empty chain (head -1, counts 0), the record size and the key
// count, with the dirty byte zero.
void WriteNewDataHeader(TEngineFile& dat, int32_t recordSize, int indexCount) {
  std::vector<uint8_t> slot(static_cast<std::size_t>(recordSize), 0);
  PutI32(&slot[0], -1);
  PutI32(&slot[12], recordSize);
  PutI32(&slot[16], indexCount);
  dat.WriteAt(0, slot.data(), slot.size());
  dat.Flush();
}

// Applies the header rules of ReadDataHeader without the file-size check, and also requires the
// stored record size to equal the expected one. The fields are returned even when Valid is false.
TOldDataHeader ParseOldDataHeader(const uint8_t* h, int32_t recordSize) {
  TOldDataHeader old;
  old.FreeHead = GetI32(h + 0);
  old.FreeCount = GetI32(h + 4);
  old.SlotCount = GetI32(h + 8);
  old.Valid = GetI32(h + 12) == recordSize && old.SlotCount >= 0 && old.SlotCount < INT32_MAX &&
              old.FreeCount >= 0 && old.FreeCount <= old.SlotCount &&
              (old.FreeHead == -1 || (old.FreeHead >= 1 && old.FreeHead <= old.SlotCount)) &&
              (old.FreeHead == -1) == (old.FreeCount == 0);
  return old;
}

namespace {

// "<data file>.recovered-YYYYMMDD-HHMMSS", with "-2", "-3"... when taken.
platform::TFileDescriptor CreateSideFile(const std::string& dataPath, std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  const std::string base = dataPath + ".recovered-" + stamp;
  // O_EXCL never reuses an existing file. Up to 1000 names are tried, and then the EEXIST error
  // propagates.
  for (int n = 1;; ++n) {
    path = n == 1 ? base : base + "-" + std::to_string(n);
    try {
      return platform::OpenSharedFile(path, O_WRONLY | O_CREAT | O_EXCL);
    } catch (const platform::EOSError& e) {
      if (e.Errno() != EEXIST || n >= 1000) throw;
    }
  }
}

// Writes the raw bytes of each set-aside slot back to back, in report order, and syncs them.
// report.SideFile is set only after that succeeds. Failures become 10075 with disk-full, or 10140.
void WriteSideFile(const std::string& dataPath, TRebuildReport& report) {
  std::string path;
  try {
    platform::TFileDescriptor fd = CreateSideFile(dataPath, path);
    for (const TSetAsideSlot& slot : report.SetAside) {
      std::size_t done = 0;
      while (done < slot.Bytes.size()) {
        const ssize_t n = ::write(fd.Get(), slot.Bytes.data() + done, slot.Bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw platform::EOSError(n < 0 ? errno : EIO, "Cannot write " + path);
        done += static_cast<std::size_t>(n);
      }
    }
    if (::fsync(fd.Get()) != 0) throw platform::EOSError(errno, "Cannot write " + path);
  } catch (const platform::EOSError& e) {
    // Without its copy nothing may be freed: the rebuild stops here.
    NoteFileProblem(path, e.Errno(), e.what());
    if (e.Errno() == ENOSPC || e.Errno() == EDQUOT || e.Errno() == EFBIG)
      FailOs(kErrWrite, kFnWrite, platform::kDosDiskFull);
    FailOs(kErrUndefined, kFnWrite, platform::DosErrorFromErrno(e.Errno()));
  }
  report.SideFile = path;
}

}  // namespace

// Rebuilds the deleted-record chain from the slots themselves. A slot whose first four bytes are
// zero is a record. Any other slot is free when it is unreferenced and either on the old chain or
// linking like a chain member. Otherwise holdsRecord decides: accepted slots get a zero link, and
// the rest are copied aside and freed. Only the header fields in memory change; slot 0 is not
// written here.
void RebuildChain(TFileBlock& fb, const TOldDataHeader& old, const std::vector<int32_t>& referenced,
                  const TSlotJudge& holdsRecord, TRebuildReport& report) {
  const int64_t size = fb.Dat.Size();
  // RecordSize 100 and 1050 bytes give whole 9, a cut-off tail, and slots 10.
  const int64_t whole = size / fb.RecordSize - 1;
  if (whole < 0) Fail(kErrConsistency);
  const bool cutOff = size % fb.RecordSize != 0;
  const int64_t slots = whole + (cutOff ? 1 : 0);
  if (slots >= INT32_MAX - 1) Fail(10415);
  // Pass 1: every slot's first four bytes.
  std::vector<int32_t> links(static_cast<std::size_t>(slots + 1), 0);
  constexpr int64_t kChunk = 1 << 20;
  // Reads about 1 MiB at a time; a record larger than that is still read one per chunk.
  const int64_t perChunk = std::max<int64_t>(1, kChunk / fb.RecordSize);
  std::vector<uint8_t> buffer(static_cast<std::size_t>(perChunk * fb.RecordSize));
  for (int64_t first = 1; first <= whole; first += perChunk) {
    const int64_t n = std::min(perChunk, whole - first + 1);
    fb.Dat.ReadAt(first * fb.RecordSize, buffer.data(),
                  static_cast<std::size_t>(n * fb.RecordSize));
    for (int64_t i = 0; i < n; ++i)
      links[static_cast<std::size_t>(first + i)] =
          GetI32(&buffer[static_cast<std::size_t>(i * fb.RecordSize)]);
  }
  // The old deleted-record chain, as far as it holds together.
  std::vector<uint8_t> onChain(static_cast<std::size_t>(slots + 1), 0);
  if (old.Valid) {
    int32_t at = old.FreeHead;
    // The walk takes at most FreeCount steps and stops at a slot that is out of range, already
    // visited or holding a zero link, so a cycle or a stray pointer cannot run away.
    for (int32_t step = 0; step < old.FreeCount && at != -1; ++step) {
      if (at < 1 || at > whole || onChain[static_cast<std::size_t>(at)] != 0 ||
          links[static_cast<std::size_t>(at)] == 0)
        break;
      onChain[static_cast<std::size_t>(at)] = 1;
      at = links[static_cast<std::size_t>(at)];
    }
    report.HeaderSlots = old.SlotCount;
    report.HeaderActive = old.SlotCount - old.FreeCount;
  }
  std::vector<uint8_t> isReferenced(static_cast<std::size_t>(slots + 1), 0);
  for (int32_t ref : referenced)
    if (ref >= 1 && ref <= slots) isReferenced[static_cast<std::size_t>(ref)] = 1;

  // Pass 2: decide. 0 record, 1 free, 2 taken back, 3 set aside.
  enum : uint8_t { kRecord, kFree, kTakeBack, kSetAside };
  std::vector<uint8_t> fate(static_cast<std::size_t>(slots + 1), kRecord);
  std::vector<uint8_t> slot(static_cast<std::size_t>(fb.RecordSize));
  for (int64_t s = 1; s <= slots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    // The partial tail is always set aside: in the example, bytes 1000 to 1049, 50 of them.
    if (cutOff && s == slots) {
      TSetAsideSlot aside{static_cast<int32_t>(s), {}};
      aside.Bytes.resize(static_cast<std::size_t>(size - s * fb.RecordSize));
      fb.Dat.ReadAt(s * fb.RecordSize, aside.Bytes.data(), aside.Bytes.size());
      report.SetAside.push_back(std::move(aside));
      fate[i] = kSetAside;
      continue;
    }
    const int32_t link = links[i];
    if (link == 0) continue;
    const bool looksFree =
        link == -1 || (link >= 1 && link <= whole && links[static_cast<std::size_t>(link)] != 0);
    // A referenced slot is never freed without the judge, even when the chain claims it.
    if (isReferenced[i] == 0 && (onChain[i] != 0 || looksFree)) {
      fate[i] = kFree;
      continue;
    }
    fb.Dat.ReadAt(s * fb.RecordSize, slot.data(), slot.size());
    // The judge sees the slot with its link bytes zeroed, as a live record reads; a set-aside copy
    // gets them back.
    std::memset(slot.data(), 0, 4);
    if (holdsRecord && holdsRecord(slot.data(), slot.size())) {
      fate[i] = kTakeBack;
      report.TakenBack.push_back(static_cast<int32_t>(s));
    } else {
      PutI32(slot.data(), link);
      report.SetAside.push_back(TSetAsideSlot{static_cast<int32_t>(s), slot});
      fate[i] = kSetAside;
    }
  }
  // The side file is written before any slot changes, so no bytes are overwritten without a copy.
  if (!report.SetAside.empty()) WriteSideFile(fb.DataPath(), report);
  // Zero-fills the tail to a full slot so that it can carry a link.
  if (cutOff) fb.Dat.GrowTo((slots + 1) * fb.RecordSize);

  // Pass 3: write the headers that change and relink the chain.
  int32_t head = -1;
  int32_t count = 0;
  for (int64_t s = 1; s <= slots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const int64_t offset = s * fb.RecordSize;
    if (fate[i] == kRecord) continue;
    if (fate[i] == kTakeBack) {
      const uint8_t zero[4] = {};
      fb.Dat.WriteAt(offset, zero, sizeof zero);
      continue;
    }
    // Free slots are chained in ascending order, each pointing to the previous one: free slots 2,
    // 5 and 7 get the links -1, 2 and 5, and head ends at 7. A slot already holding the right link
    // is not rewritten; a set-aside slot always is.
    if (links[i] != head || fate[i] == kSetAside) {
      uint8_t link[4];
      PutI32(link, head);
      fb.Dat.WriteAt(offset, link, sizeof link);
    }
    head = static_cast<int32_t>(s);
    ++count;
  }
  fb.SlotCount = static_cast<int32_t>(slots);
  fb.FreeHead = head;
  fb.FreeCount = count;
  // LiveSlots counts records and taken-back slots.
  report.LiveSlots = static_cast<int32_t>(slots) - count;
}

}  // namespace store
