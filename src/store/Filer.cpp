/*
 * Runs the public operations of the storage engine over one process-wide state: the page cache,
 * the list of open Fileblocks, a busy flag and the last result (error, DOS function, DOS error).
 * Every guarded call runs inside Guard, which sets that result to 0 on success or copies a thrown
 * TEngineFault, or an out-of-memory error, into it; callers read it through EngineOK and
 * EngineResult. Most record and key calls go through RunOn, which uses TCall to refuse a stopped
 * or re-entered engine, checks that the handle is in the open list and, for network Fileblocks,
 * takes and releases a lock around the work unless the caller holds one. StartEngine must come
 * first; AttachFileBlock and RebuildKeys hand out handles that DetachFileBlock or StopEngine close
 * and delete.
 */
#include "store/Filer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platform/ErrorSink.h"
#include "store/EngineError.h"
#include "store/EngineFile.h"
#include "store/FileBlock.h"
#include "store/PageCache.h"

namespace store {
namespace {

constexpr int kMinBuffers = 8;
// Names are cut to this length before the .DAT, .IX and .DIA suffixes are appended, so the
// suffixes always survive.
constexpr std::size_t kMaxNameChars = 192;

struct TEngine {
  bool Started = false;
  int NetMode = 0;
  std::unique_ptr<TPageCache> Cache;
  // Raw pointers owned by the engine: AttachFileBlock and RebuildKeys push them, DetachFileBlock
  // and StopEngine erase and delete them, and IsKnown checks membership so a handle no longer in
  // the list is refused.
  std::vector<TFileBlock*> Open;
  // Set by TCall for the length of one call, so an engine call made from inside another fails with
  // the recursive error.
  bool Busy = false;
  int Result = 0;
  int DosFunction = 0;
  int DosError = 0;
};

TEngine& Engine() {
  static TEngine engine;
  return engine;
}

void SetResult(const TEngineFault& fault) {
  Engine().Result = fault.Error;
  Engine().DosFunction = fault.DosFunction;
  Engine().DosError = fault.DosError;
}

void SetOk() {
  SetResult(TEngineFault{});
}

bool IsKnown(TFileBlock* fb) {
  const auto& open = Engine().Open;
  return fb != nullptr && std::find(open.begin(), open.end(), fb) != open.end();
}

// Guards one engine call: started, not re-entered, a known Fileblock.
class TCall {
 public:
  // Fail throws before Busy is set, and a constructor that throws runs no destructor, so a refused
  // nested call leaves the outer call's Busy flag in place; not-started is checked first and takes
  // precedence.
  TCall() {
    if (!Engine().Started) Fail(kErrNotStarted);
    if (Engine().Busy) Fail(kErrRecursive);
    Engine().Busy = true;
  }
  ~TCall() { Engine().Busy = false; }
  TCall(const TCall&) = delete;
  TCall& operator=(const TCall&) = delete;
};

// Runs `body` on `fb` under the lock an operation needs, taken and released
// around it unless the caller holds one.
template <typename Body>
void RunOn(TFileBlock* fb, bool write, Body body) {
  // TCall comes before IsKnown, so a stopped or busy engine is reported before the handle is ever
  // examined.
  TCall call;
  if (!IsKnown(fb)) Fail(kErrInvalidFileblock);
  if (fb->Defect) Fail(kErrDefect);
  if (write && fb->ReadOnly) Fail(kErrReadOnly);
  // Only a lock taken here is released here; a lock the caller holds stays held after the call.
  bool took = false;
  if (fb->Net) {
    if (fb->Lock == TLock::None) {
      fb->TakeLock(write ? TLock::Write : TLock::Read);
      took = true;
    } else if (write && fb->Lock != TLock::Write) {
      Fail(kErrMustBeLocked);
    }
  }
  // InOperation starts false for each call; a body that clears it once its change is complete
  // (AddRecord, PutRecord, DeleteRecord) tells the handler below that its failure left nothing
  // half done.
  fb->InOperation = false;
  try {
    body();
  } catch (...) {  // an engine fault, or memory running out
    // Only a failure in the middle of a change marks the handle defective; its cached pages are
    // dropped unwritten, so the half-made change never reaches the files.
    if (fb->InOperation) {
      // Changed half-way: the files stay marked dirty on disk and this handle
      // refuses further work; the next open reports 10010.
      fb->Defect = true;
      fb->DiscardPages();
    }
    fb->InOperation = false;
    // The lock is released without publishing after a failure, and with publishing after success.
    if (took) fb->DropLock(false);
    throw;
  }
  fb->InOperation = false;
  if (took) fb->DropLock(true);
}

// Success sets the result to 0 only after the body returns; any exception other than an engine
// fault or bad_alloc passes through unchanged.
template <typename Body>
void Guard(Body body) {
  try {
    body();
    SetOk();
  } catch (const TEngineFault& fault) {
    SetResult(fault);
  } catch (const std::bad_alloc&) {
    SetResult(TEngineFault{kErrInsufficientMemory, 0, 0});
  }
}

// substr with a count past the end returns the whole string, so short names are kept as they are.
std::string CutName(const std::string& name) {
  return name.substr(0, kMaxNameChars);
}
// Insert, remove, seek and lookup all cut keys the same way, so a longer key reaches the stored,
// truncated entry.
std::string CutKey(const std::string& key) {
  return key.size() > kMaxKeyLen ? key.substr(0, kMaxKeyLen) : key;
}

// The record size must hold the 21-byte header, because slot 0 of the data file is one
// record-sized slot. The layout may list more keys than indexCount; the extra ones are ignored,
// and each used key needs a length of 1 to kMaxKeyLen.
void CheckLayout(int32_t recordSize, int indexCount, const TKeyLayout& keys) {
  if (recordSize < kDataHeaderBytes) Fail(kErrRecordLength);
  if (indexCount < 0 || indexCount > kMaxKeys || keys.size() < static_cast<std::size_t>(indexCount))
    Fail(kErrKeyCount);
  for (int k = 0; k < indexCount; ++k) {
    const TKeyDesc& desc = keys[static_cast<std::size_t>(k)];
    if (desc.KeyLen == 0 || desc.KeyLen > kMaxKeyLen) Fail(kErrKeyTooLongMake);
  }
}

}  // namespace

// ---- engine ----

bool EngineOK() {
  return Engine().Result == 0;
}
int EngineResult() {
  return Engine().Result;
}
int EngineDosFunction() {
  return Engine().DosFunction;
}
int EngineDosError() {
  return Engine().DosError;
}
bool EngineStarted() {
  return Engine().Started;
}

// Returns the buffer count the cache reports, or 0 when it refuses (already started, or fewer than
// 8 buffers).
int StartEngine(int netMode, int pageBuffers) {
  int result = 0;
  Guard([&] {
    if (Engine().Started) Fail(kErrAlreadyStarted);
    if (pageBuffers < kMinBuffers) Fail(kErrTooFewBuffers);
    Engine().Cache = std::make_unique<TPageCache>(pageBuffers);
    Engine().NetMode = netMode;
    Engine().Started = true;
    result = Engine().Cache->BufferCount();
  });
  return result;
}

// Detaches from the back of the list. DetachFileBlock sets the handle to null once it has removed
// it; a handle that stays non-null was not removed, so it is popped, closed and deleted here.
// Either way the list shrinks on every pass, and the result is the first failure met.
void StopEngine() {
  if (!Engine().Started) {
    SetResult(TEngineFault{kErrNotStarted, 0, 0});
    return;
  }
  TEngineFault first{};
  while (!Engine().Open.empty()) {
    TFileBlockHandle fb = Engine().Open.back();
    DetachFileBlock(fb);
    if (!EngineOK() && first.Error == 0)
      first = TEngineFault{EngineResult(), EngineDosFunction(), EngineDosError()};
    if (fb != nullptr) {  // could not detach cleanly: close anyway
      Engine().Open.pop_back();
      fb->CloseFiles();
      delete fb;
    }
  }
  Engine().Cache.reset();
  Engine().Started = false;
  SetResult(first);
}

// Existing files are removed before new ones are created. With indexCount 0 no index file is
// written.
void MakeFileBlock(const std::string& rawName, int32_t recordSize, int indexCount,
                   const TKeyLayout& keys) {
  Guard([&] {
    TCall call;
    CheckLayout(recordSize, indexCount, keys);
    const std::string name = CutName(rawName);
    RemoveFileIfPresent(name + ".DAT");
    RemoveFileIfPresent(name + ".IX");
    TEngineFile dat;
    dat.Open(name + ".DAT", false, true);
    WriteNewDataHeader(dat, recordSize, indexCount);
    if (indexCount > 0) {
      TEngineFile ix;
      ix.Open(name + ".IX", false, true);
      WriteIndexHeaders(ix, indexCount, keys);
    }
  });
}

namespace {

// The network check comes before new, so a refused call allocates nothing; callers take ownership
// in a unique_ptr.
TFileBlock* NewFileBlock(const std::string& name, bool readOnly, bool net) {
  if (net && Engine().NetMode != kNetModeNetwork) Fail(kErrNoNetMode);
  auto* fb = new TFileBlock(*Engine().Cache);
  fb->Name = CutName(name);
  fb->ReadOnly = readOnly;
  fb->Net = net;
  return fb;
}

}  // namespace

// Opened with allowDirty false, so a file left dirty is refused. On failure the files are closed
// before the unique_ptr deletes the block; only a fully opened block joins the open list.
TFileBlockHandle AttachFileBlock(const std::string& name, bool readOnly, bool net) {
  TFileBlock* result = nullptr;
  Guard([&] {
    TCall call;
    std::unique_ptr<TFileBlock> fb(NewFileBlock(name, readOnly, net));
    try {
      OpenFileBlock(*fb, false);
    } catch (...) {
      fb->CloseFiles();
      throw;
    }
    Engine().Open.push_back(fb.get());
    result = fb.release();
  });
  return result;
}

// Read-only and defective handles are closed without any write, which leaves a defective file
// marked dirty on disk. A network handle drops a read lock, takes the write lock only if something
// is pending, then publishes. The handle is removed, deleted and set to null even when the flush
// fails; that failure is rethrown afterwards, so it becomes the result.
void DetachFileBlock(TFileBlockHandle& fb) {
  Guard([&] {
    TCall call;
    if (!IsKnown(fb)) Fail(kErrInvalidFileblock);
    TEngineFault fault{};
    try {
      if (!fb->ReadOnly && !fb->Defect) {
        if (fb->Net) {
          if (fb->Lock == TLock::Read) fb->DropLock(false);
          if (fb->Lock == TLock::None && (fb->Unflushed || fb->MarkedDirty || fb->Rebuilding))
            fb->TakeLock(TLock::Write);
          if (fb->Lock == TLock::Write) {
            fb->Rebuilding = false;
            fb->DropLock(true);
          }
        } else {
          fb->Rebuilding = false;
          fb->Flush();
        }
      }
    } catch (const TEngineFault& f) {
      fault = f;
    }
    auto& open = Engine().Open;
    open.erase(std::find(open.begin(), open.end(), fb));
    fb->CloseFiles();
    delete fb;
    fb = nullptr;
    if (fault.Error != 0) throw fault;
  });
}

void SyncFileBlock(TFileBlockHandle fb) {
  Guard([&] {
    // Computed before RunOn, with IsKnown first so an unknown handle is never dereferenced; a
    // read-only or read-locked handle then passes as a read call and writes nothing.
    const bool write = IsKnown(fb) && !fb->ReadOnly && fb->Lock != TLock::Read;
    RunOn(fb, write, [&] {
      if (!write) return;
      fb->Rebuilding = false;
      fb->Flush();
    });
  });
}

// Takes no TCall and does not check the open list; later calls fail with the defect error, and
// DetachFileBlock closes without flushing.
void AbandonFileBlock(TFileBlockHandle fb) {
  if (fb != nullptr) fb->Defect = true;
}

bool IsOpen(TFileBlockHandle fb) {
  return IsKnown(fb);
}

// A no-op success for local Fileblocks. A read lock is upgraded by dropping it and then taking the
// write lock, so another station can get in between.
void WriteLockBlock(TFileBlockHandle fb) {
  Guard([&] {
    TCall call;
    if (!IsKnown(fb)) Fail(kErrInvalidFileblock);
    if (!fb->Net) return;
    if (fb->Lock == TLock::Write) return;
    if (fb->Lock == TLock::Read) fb->DropLock(false);
    fb->TakeLock(TLock::Write);
  });
}

void ReadLockBlock(TFileBlockHandle fb) {
  Guard([&] {
    TCall call;
    if (!IsKnown(fb)) Fail(kErrInvalidFileblock);
    // Any lock already held, read or write, is left as it is.
    if (!fb->Net || fb->Lock != TLock::None) return;
    fb->TakeLock(TLock::Read);
  });
}

void ReleaseBlockLock(TFileBlockHandle fb) {
  Guard([&] {
    TCall call;
    if (!IsKnown(fb)) Fail(kErrInvalidFileblock);
    if (!fb->Net || fb->Lock == TLock::None) return;
    // Rebuilding is cleared only when a write lock on a sound handle is about to be published.
    if (fb->Lock == TLock::Write && !fb->Defect) fb->Rebuilding = false;
    fb->DropLock(true);
  });
}

// ---- records ----

int32_t AddRecord(TFileBlockHandle fb, const void* source) {
  int32_t ref = 0;
  Guard([&] {
    RunOn(fb, true, [&] {
      // Kept so the in-memory header can be restored if the record write fails.
      const int32_t oldHead = fb->FreeHead, oldCount = fb->FreeCount, oldSlots = fb->SlotCount;
      int32_t target;
      int32_t next = -1;
      // Appends when the deleted-record chain is empty. Example: FreeHead -1 and SlotCount 5 give
      // target 6, and SlotCount becomes 6. With FreeHead 3, FreeCount 2 and slot 3 linking to 7,
      // target is 3, FreeHead becomes 7 and FreeCount 1.
      if (fb->FreeHead == -1) {
        // Keeps SlotCount + 1 from overflowing.
        if (fb->SlotCount >= INT32_MAX - 1) Fail(10415);
        target = fb->SlotCount + 1;
      } else {
        target = fb->FreeHead;
        if (target < 1 || target > fb->SlotCount || fb->FreeCount < 1) Fail(kErrConsistency);
        uint8_t link[4];
        fb->Dat.ReadAt(static_cast<int64_t>(target) * fb->RecordSize, link, sizeof link);
        next = GetI32(link);
        // A live record (link 0), a link out of range or a chain longer or
        // shorter than FreeCount means the chain is damaged: never overwrite.
        if (next == 0 || next > fb->SlotCount || next < -1 || (next == -1) != (fb->FreeCount == 1))
          Fail(kErrConsistency);
      }
      fb->BeforeChange();
      if (fb->FreeHead == -1) {
        fb->SlotCount = target;
      } else {
        fb->FreeHead = next;
        fb->FreeCount -= 1;
      }
      fb->InOperation = false;  // the header change is undone below on failure
      try {
        std::vector<uint8_t> image(static_cast<const uint8_t*>(source),
                                   static_cast<const uint8_t*>(source) + fb->RecordSize);
        // The first four bytes mark a stored record as 0, so whatever the caller has there is
        // overwritten.
        std::memset(image.data(), 0, 4);
        fb->Dat.WriteAt(static_cast<int64_t>(target) * fb->RecordSize, image.data(), image.size());
      } catch (...) {
        fb->FreeHead = oldHead;
        fb->FreeCount = oldCount;
        fb->SlotCount = oldSlots;
        throw;
      }
      fb->HeaderChanged = true;
      fb->DataChangedUnderLock = true;
      ref = target;
    });
  });
  // A failed call returns 0, which is never a valid record number.
  return EngineOK() ? ref : 0;
}

void GetRecord(TFileBlockHandle fb, int32_t ref, void* dest, bool locked) {
  Guard([&] {
    // A caller that claims to hold a lock on a network Fileblock must really hold one; TCall first
    // so that started and busy errors take precedence.
    if (locked && IsKnown(fb) && fb->Net && fb->Lock == TLock::None) {
      TCall call;
      Fail(kErrMustBeLocked);
    }
    RunOn(fb, false, [&] {
      if (ref < 1 || ref > fb->SlotCount) Fail(kErrRecordZero);
      // A deleted slot is read as well; its first four bytes hold its chain link.
      fb->Dat.ReadAt(static_cast<int64_t>(ref) * fb->RecordSize, dest,
                     static_cast<std::size_t>(fb->RecordSize));
    });
  });
}

void PutRecord(TFileBlockHandle fb, int32_t ref, const void* source, bool locked) {
  Guard([&] {
    if (locked && IsKnown(fb) && fb->Net && fb->Lock == TLock::None) {
      TCall call;
      Fail(kErrMustBeLocked);
    }
    RunOn(fb, true, [&] {
      if (ref < 1 || ref > fb->SlotCount) Fail(kErrRecordZero);
      uint8_t link[4];
      fb->Dat.ReadAt(static_cast<int64_t>(ref) * fb->RecordSize, link, sizeof link);
      // A deleted slot belongs to the free chain: writing it would break the chain.
      if (GetI32(link) != 0) Fail(kErrRecordZero);
      fb->BeforeChange();
      std::vector<uint8_t> image(static_cast<const uint8_t*>(source),
                                 static_cast<const uint8_t*>(source) + fb->RecordSize);
      // Zeroed as in AddRecord, so the slot stays marked as stored.
      std::memset(image.data(), 0, 4);
      fb->Dat.WriteAt(static_cast<int64_t>(ref) * fb->RecordSize, image.data(), image.size());
      fb->InOperation = false;
    });
  });
}

// Pushes the slot onto the chain. Example: FreeHead -1, deleting 4 writes -1 into slot 4, then
// FreeHead becomes 4 and FreeCount grows by one. A link is -1 or a slot number of at least 1, so 0
// marks only stored records.
void DeleteRecord(TFileBlockHandle fb, int32_t ref) {
  Guard([&] {
    RunOn(fb, true, [&] {
      if (ref < 1 || ref > fb->SlotCount) Fail(kErrDeleteRange);
      const int64_t offset = static_cast<int64_t>(ref) * fb->RecordSize;
      uint8_t link[4];
      fb->Dat.ReadAt(offset, link, sizeof link);
      // Deleting twice would put the slot on the chain twice (a cycle).
      if (GetI32(link) != 0) Fail(kErrDeleteRange);
      fb->BeforeChange();
      PutI32(link, fb->FreeHead);
      fb->Dat.WriteAt(offset, link, sizeof link);
      fb->InOperation = false;
      fb->FreeHead = ref;
      fb->FreeCount += 1;
      fb->HeaderChanged = true;
      fb->DataChangedUnderLock = true;
    });
  });
}

int32_t ActiveRecords(TFileBlockHandle fb) {
  int32_t result = 0;
  // Slots in use, without slot 0 and the deleted ones.
  Guard([&] { RunOn(fb, false, [&] { result = fb->SlotCount - fb->FreeCount; }); });
  return result;
}

int32_t SlotTotal(TFileBlockHandle fb) {
  int32_t result = 0;
  // Counts slot 0, the header, as well.
  Guard([&] { RunOn(fb, false, [&] { result = fb->SlotCount + 1; }); });
  return result;
}

// ---- keys ----

void InsertKey(TFileBlockHandle fb, int keyNr, int32_t ref, const std::string& key) {
  Guard([&] {
    RunOn(fb, true, [&] {
      // Record 0 is the data header, so it is refused as a key target.
      if (ref < 1) Fail(kErrRecordZero);
      fb->Key(keyNr).Insert(CutKey(key), static_cast<uint32_t>(ref));
    });
  });
}

void RemoveKey(TFileBlockHandle fb, int keyNr, int32_t ref, const std::string& key) {
  Guard([&] {
    RunOn(fb, true, [&] { fb->Key(keyNr).Remove(CutKey(key), static_cast<uint32_t>(ref)); });
  });
}

bool SeekKey(TFileBlockHandle fb, int keyNr, int32_t& ref, const std::string& key) {
  bool found = false;
  Guard([&] {
    RunOn(fb, false, [&] {
      uint32_t r = 0;
      // A miss is also recorded as the no-match result; the return value is true only when found
      // and the call succeeded.
      found = fb->Key(keyNr).Seek(CutKey(key), r);
      if (!found) Fail(kErrNoMatch);
      ref = static_cast<int32_t>(r);
    });
  });
  return found && EngineOK();
}

bool HasKeyEntry(TFileBlockHandle fb, int keyNr, int32_t ref, const std::string& key) {
  bool found = false;
  Guard([&] {
    RunOn(fb, false, [&] { found = fb->Key(keyNr).Has(CutKey(key), static_cast<uint32_t>(ref)); });
  });
  return found && EngineOK();
}

void RewindKey(TFileBlockHandle fb, int keyNr) {
  Guard([&] { RunOn(fb, false, [&] { fb->Key(keyNr).Rewind(); }); });
}

bool StepKey(TFileBlockHandle fb, int keyNr, int32_t& ref, std::string& key) {
  bool found = false;
  Guard([&] {
    RunOn(fb, false, [&] {
      uint32_t r = 0;
      // Walks on from the position set by RewindKey or a previous seek or step; running past the
      // end is recorded as the no-larger result.
      found = fb->Key(keyNr).Step(r, key);
      if (!found) Fail(kErrNoLarger);
      ref = static_cast<int32_t>(r);
    });
  });
  return found && EngineOK();
}

// ---- rebuild ----

namespace {

TRebuildReport& RebuildReport() {
  // Replaced by each RebuildKeys call and read through LastRebuildReport.
  static TRebuildReport report;
  return report;
}

// Every slot the keys of the old index file point at; whatever part of it can
// be read (a damaged or missing index gives fewer or none).
std::vector<int32_t> ReferencedSlots(TFileBlock& fb) {
  std::vector<int32_t> refs;
  if (fb.IndexCount == 0 || !fb.Ix.IsOpen()) return refs;
  // A record has at most one entry per key: a key that yields more is
  // damaged (perhaps a loop of pages) and is read no further.
  const int64_t most = fb.Dat.Size() / fb.RecordSize + 1;
  try {
    fb.OpenKeys();
    for (auto& key : fb.Keys) {
      try {
        key->Rewind();
        uint32_t ref = 0;
        std::string text;
        for (int64_t n = 0; n < most && key->Step(ref, text); ++n)
          refs.push_back(static_cast<int32_t>(ref));
      } catch (const TEngineFault&) {
      }
    }
  } catch (const TEngineFault&) {
  } catch (const std::bad_alloc&) {
  }
  // The old key pages are dropped unwritten and the keys closed, because the index is rewritten
  // from empty next.
  fb.DiscardPages();
  fb.Keys.clear();
  // Several keys point at the same record, so the list is sorted and each slot is kept once.
  std::sort(refs.begin(), refs.end());
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  return refs;
}

}  // namespace

const TRebuildReport& LastRebuildReport() {
  return RebuildReport();
}

// Reopens an existing data file with an empty index and returns it open with Rebuilding set; the
// caller re-adds every key, and a later clean flush (Detach, Sync or Release of a write lock)
// clears the dirty mark.
TFileBlockHandle RebuildKeys(const std::string& rawName, int32_t recordSize, int indexCount,
                             const TKeyLayout& keys, bool net, const TSlotJudge& holdsRecord) {
  TFileBlock* result = nullptr;
  RebuildReport() = TRebuildReport{};
  Guard([&] {
    TCall call;
    CheckLayout(recordSize, indexCount, keys);
    std::unique_ptr<TFileBlock> fb(NewFileBlock(rawName, false, net));
    try {
      // The data file must be there before anything is replaced.
      if (!EntryExists(fb->DataPath())) Fail(kErrDataNotFound);
      fb->Dat.Open(fb->DataPath(), false, false);
      uint8_t h[kDataHeaderBytes];
      fb->Dat.ReadAt(0, h, sizeof h);
      const TOldDataHeader old = ParseOldDataHeader(h, recordSize);
      // A header that does not even know the record size is rewritten only
      // when the file is made of whole slots of that size: then every record
      // is where it belongs. Otherwise this is not a file we can repair.
      const bool headerLost = GetI32(h + 12) != recordSize;
      const int64_t datSize = fb->Dat.Size();
      // Example: with 100-byte records a lost header is accepted for a 1000-byte file but refused
      // for 1050 bytes or for anything under 100.
      if (headerLost && (datSize % recordSize != 0 || datSize < recordSize)) Fail(10215);
      if (net) {
        // On a network the dialog file is write-locked and this station claimed before anything is
        // changed.
        fb->Dia.Open(fb->DialogPath(), indexCount);
        fb->Dia.LockWrite();
        fb->Lock = TLock::Write;
        fb->Dia.EnsureSize();
        fb->Dia.ClaimStation();
      }
      fb->RecordSize = recordSize;
      fb->IndexCount = indexCount;
      // The index must be writable before anything is marked or changed.
      if (indexCount > 0) fb->Ix.Open(fb->IndexPath(), false, true);
      // Marked dirty first: until every key is back the Fileblock needs repair.
      const uint8_t one = 1;
      // The Dirty byte is the last header byte, written alone before any other change.
      fb->Dat.WriteAt(kDirtyOffset, &one, 1);
      fb->Dat.Flush();
      fb->MarkedDirty = true;
      const std::vector<int32_t> referenced = ReferencedSlots(*fb);
      TRebuildReport report;
      report.HeaderRewritten = headerLost;
      RebuildChain(*fb, old, referenced, holdsRecord, report);
      RebuildReport() = std::move(report);
      if (indexCount > 0) {
        WriteIndexHeaders(fb->Ix, indexCount, keys);
      } else {
        // With no keys, the old index file is removed.
        fb->Ix.Close();
        RemoveFileIfPresent(fb->IndexPath());
      }
      // Records are flushed before the header is written and again after, so the records are
      // written out ahead of the header that describes them.
      fb->Dat.Flush();
      fb->WriteDataHeader(true);
      fb->Dat.Flush();
      fb->OpenKeys();
      fb->Rebuilding = true;
      fb->Unflushed = true;
      if (net) {
        // Every other station reads every header again.
        std::vector<uint8_t> all(static_cast<std::size_t>(fb->Dia.MapBytes()), 0xFF);
        fb->Dia.Publish(all);
        fb->Dia.Unlock(true);
        fb->Lock = TLock::None;
      }
    } catch (...) {
      // On failure the files are closed; a dirty mark already written stays on disk.
      fb->CloseFiles();
      throw;
    }
    Engine().Open.push_back(fb.get());
    result = fb.release();
  });
  return result;
}

// ---- diagnostics ----

int32_t RecordLength(TFileBlockHandle fb) {
  // These three run without Guard or TCall, so the last result is unchanged; an unknown handle
  // gives 0.
  return IsKnown(fb) ? fb->RecordSize : 0;
}
int KeyCount(TFileBlockHandle fb) {
  return IsKnown(fb) ? fb->IndexCount : 0;
}
int Workstation(TFileBlockHandle fb) {
  return IsKnown(fb) ? fb->Dia.Station() : 0;
}

int32_t KeyEntries(TFileBlockHandle fb, int keyNr) {
  int32_t result = 0;
  // Runs under a read lock like the other key queries; an invalid key number fails through Key.
  Guard([&] { RunOn(fb, false, [&] { result = fb->Key(keyNr).EntryCount(); }); });
  return result;
}

TKeyStats VerifyKey(TFileBlockHandle fb, int keyNr) {
  TKeyStats stats;
  Guard([&] { RunOn(fb, false, [&] { stats = fb->Key(keyNr).Verify(); }); });
  return stats;
}

}  // namespace store
