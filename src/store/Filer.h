#pragma once
// The indexed file engine: a Fileblock is one data file of fixed-length
// records ("DAT") plus one index file of B-tree keys ("IX"), shared by several
// workstations through the byte-range locks of a dialog file ("DIA"). The
// engine knows nothing of what the records mean.
//
// Every operation sets the process-wide result (EngineResult, 0 = no error)
// and returns; nothing throws. In network mode every operation runs under a
// lock of the dialog file, taken around the call unless the caller holds one
// (WriteLockBlock ... ReleaseBlockLock).
//
// Crash safety: the first change after an open or a flush marks the data file
// dirty on disk before anything else is written; SyncFileBlock writes and
// flushes everything and only then marks the file clean. A Fileblock left
// dirty opens with 10010 and is repaired by RebuildKeys, which rebuilds the
// record count and the deleted-record chain from the records themselves.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/BTreeKey.h"

namespace store {

struct TFileBlock;
using TFileBlockHandle = TFileBlock*;

// One key of a Fileblock's descriptor.
struct TKeyDesc {
  uint8_t KeyLen = 0;      // 1..40
  uint8_t DupAllowed = 0;  // 0 or 1
};
using TKeyLayout = std::vector<TKeyDesc>;

inline constexpr int kMaxKeys = 100;
inline constexpr int kNetModeSingle = 0;
inline constexpr int kNetModeNetwork = 2;

// The result of the last engine call.
bool EngineOK();
int EngineResult();
// For 10140 and 10390: the DOS-style code of the failed file operation and the error.
int EngineDosFunction();
int EngineDosError();

// NetMode 0 single user, 2 network. Returns the number of page buffers (at
// least 8, else 10000); 10450 when already started.
int StartEngine(int netMode, int pageBuffers);
// Closes every open Fileblock and frees the buffers (10455 when not started).
void StopEngine();
bool EngineStarted();

// Creates the data and index files (the dialog file is left alone: other
// stations may hold locks on it). Leaves nothing open.
void MakeFileBlock(const std::string& name, int32_t recordSize, int indexCount,
                   const TKeyLayout& keys);
// Opens a Fileblock; nullptr on error (see EngineResult).
TFileBlockHandle AttachFileBlock(const std::string& name, bool readOnly, bool net);
// Flushes, releases the workstation number and closes; `fb` becomes nullptr.
void DetachFileBlock(TFileBlockHandle& fb);
void SyncFileBlock(TFileBlockHandle fb);
bool IsOpen(TFileBlockHandle fb);
// Work under way on `fb` could not be finished (an interrupted rebuild, say):
// from now on nothing marks the data file clean, so the next open reports
// 10010 and the keys are rebuilt.
void AbandonFileBlock(TFileBlockHandle fb);

void WriteLockBlock(TFileBlockHandle fb);
void ReadLockBlock(TFileBlockHandle fb);
void ReleaseBlockLock(TFileBlockHandle fb);

// Records are RecordSize bytes; their first 4 bytes are reserved (stored as 0).
int32_t AddRecord(TFileBlockHandle fb, const void* source);
void GetRecord(TFileBlockHandle fb, int32_t ref, void* dest, bool locked = false);
void PutRecord(TFileBlockHandle fb, int32_t ref, const void* source, bool locked = false);
void DeleteRecord(TFileBlockHandle fb, int32_t ref);

// Keys are cut to 40 bytes.
void InsertKey(TFileBlockHandle fb, int keyNr, int32_t ref, const std::string& key);
void RemoveKey(TFileBlockHandle fb, int keyNr, int32_t ref, const std::string& key);
bool SeekKey(TFileBlockHandle fb, int keyNr, int32_t& ref, const std::string& key);
bool HasKeyEntry(TFileBlockHandle fb, int keyNr, int32_t ref, const std::string& key);
void RewindKey(TFileBlockHandle fb, int keyNr);
bool StepKey(TFileBlockHandle fb, int keyNr, int32_t& ref, std::string& key);

int32_t ActiveRecords(TFileBlockHandle fb);
int32_t SlotTotal(TFileBlockHandle fb);

// Replaces the index file by an empty one built from `keys`, recounts the
// record slots and rebuilds the deleted-record chain from the records, and
// opens the Fileblock. It stays marked dirty on disk until the caller, having
// added the keys of every record, calls SyncFileBlock, ReleaseBlockLock or
// DetachFileBlock. nullptr on error.
//
// Nothing in the data file is lost on the way. The file is never cut short:
// bytes after the last whole slot are copied to a side file and the slot is
// completed and freed. A slot whose first four bytes are not 0 is free only
// when the old index does not reference it and it is on the old
// deleted-record chain or its link looks like one (-1, or another free-looking
// slot). Any other such slot has a damaged header: it is taken back as a
// record (header set to 0) when `holdsRecord` says its bytes hold one, and
// otherwise copied whole to the side file and freed. The side file
// ("<name>.DAT.recovered-YYYYMMDD-HHMMSS") is written and flushed before any
// slot changes. A data header whose record size is wrong is rewritten when the
// file holds whole slots of `recordSize` (10215 otherwise). What was found is
// in LastRebuildReport().
using TSlotJudge = std::function<bool(const uint8_t* slot, std::size_t size)>;
TFileBlockHandle RebuildKeys(const std::string& name, int32_t recordSize, int indexCount,
                             const TKeyLayout& keys, bool net, const TSlotJudge& holdsRecord = {});

struct TSetAsideSlot {
  int32_t Slot = 0;
  std::vector<uint8_t> Bytes;  // as found (fewer than RecordSize for a cut-off last slot)
};
struct TRebuildReport {
  int32_t HeaderSlots = -1;  // what the old data header declared (-1: unusable header)
  int32_t HeaderActive = -1;
  int32_t LiveSlots = 0;  // records kept, taken-back ones included
  std::vector<int32_t> TakenBack;
  std::vector<TSetAsideSlot> SetAside;
  std::string SideFile;  // empty when nothing was set aside
  bool HeaderRewritten = false;
};
// The report of the last RebuildKeys in this process (cleared at its start).
const TRebuildReport& LastRebuildReport();

// Diagnostics for tests and tools: the Fileblock's shape and a full check of
// one key's tree (10170 when a rule is broken).
int32_t RecordLength(TFileBlockHandle fb);
int KeyCount(TFileBlockHandle fb);
int32_t KeyEntries(TFileBlockHandle fb, int keyNr);
TKeyStats VerifyKey(TFileBlockHandle fb, int keyNr);
int Workstation(TFileBlockHandle fb);

}  // namespace store
