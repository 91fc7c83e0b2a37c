#pragma once
// An open Fileblock: its files, the data header, its keys, the dirty mark and
// the network lock it holds. Internal to the engine (Filer); the public
// operations wrap these with the process-wide result.
//
// Data file: slot 0 holds the 21-byte header (FreeHead, FreeCount, SlotCount,
// RecordSize, IndexCount, Dirty), slot n record n. Stored files depend on it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/BTreeKey.h"
#include "store/ByteOrder.h"
#include "store/EngineFile.h"
#include "store/Filer.h"
#include "store/NetDialog.h"
#include "store/PageCache.h"

namespace store {

inline constexpr int kDataHeaderBytes = 21;
inline constexpr std::size_t kDirtyOffset = 20;

enum class TLock { None, Read, Write };

struct TFileBlock final : IKeyHost {
  explicit TFileBlock(TPageCache& cache) : Cache(cache) {}
  TPageCache& Cache;
  std::string Name;
  bool ReadOnly = false;
  bool Net = false;
  TEngineFile Dat;
  TEngineFile Ix;
  TNetDialog Dia;

  // Data header.
  int32_t FreeHead = -1;
  int32_t FreeCount = 0;
  int32_t SlotCount = 0;
  int32_t RecordSize = 0;
  int32_t IndexCount = 0;

  std::vector<std::unique_ptr<TBTreeKey>> Keys;
  int64_t SlotBytes = 0;
  int64_t IxSize = 0;

  bool MarkedDirty = false;    // Dirty = 1 written since the last clean flush
  bool HeaderChanged = false;  // data header differs from the file
  bool Unflushed = false;      // something changed since the last clean flush
  bool Rebuilding = false;     // keys are being re-added after RebuildKeys
  bool Defect = false;         // an operation failed half-way: never mark clean again
  bool InOperation = false;    // the current operation has started changing things
  TLock Lock = TLock::None;
  bool DataChangedUnderLock = false;
  std::vector<uint8_t> OwnMap;

  std::string DataPath() const { return Name + ".DAT"; }
  std::string IndexPath() const { return Name + ".IX"; }
  std::string DialogPath() const { return Name + ".DIA"; }

  void BeforeChange() override;
  void EnsureIndexSlot(int32_t page) override;

  void ReadDataHeader(bool checkDirty);
  void WriteDataHeader(bool dirty);
  void OpenKeys();
  void Flush();
  void TakeLock(TLock mode);
  void DropLock(bool publish);
  void CloseFiles() noexcept;
  TBTreeKey& Key(int keyNr);
  // Forgets every cached page of this Fileblock (changed ones unwritten).
  void DiscardPages() noexcept;
  bool OwnsPage(const IPageStore* owner) const;
};

// Opens the files of `fb` (already named and flagged); 10010 for a dirty file
// unless `allowDirty`.
void OpenFileBlock(TFileBlock& fb, bool allowDirty);
// Writes slot 0 of an index file with empty keys, and a fresh data header.
void WriteIndexHeaders(TEngineFile& ix, int indexCount, const TKeyLayout& keys);
void WriteNewDataHeader(TEngineFile& dat, int32_t recordSize, int indexCount);
// The data header as found before a rebuild (Valid false when it cannot be
// trusted: wrong record size or counts out of range).
struct TOldDataHeader {
  bool Valid = false;
  int32_t FreeHead = -1;
  int32_t FreeCount = 0;
  int32_t SlotCount = 0;
};
TOldDataHeader ParseOldDataHeader(const uint8_t* header, int32_t recordSize);
// Recounts the record slots and relinks the deleted-record chain from the
// records' own first four bytes (0 = a stored record), by the rules of
// RebuildKeys: `referenced` holds the slots the old index pointed at. Fills
// `report` (the side file included) and never shortens the data file.
void RebuildChain(TFileBlock& fb, const TOldDataHeader& old, const std::vector<int32_t>& referenced,
                  const TSlotJudge& holdsRecord, TRebuildReport& report);

}  // namespace store
