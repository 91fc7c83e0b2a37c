#pragma once
// TTable: one Fileblock of the indexed file engine behind an object whose
// operations raise an exception for every engine error. The exception's class
// follows the error's class: EUserError (1), ELockingError (2), ENoSuccess (3),
// EHardError (4), all ETableException; the message reads
// "Error #<number>: <text>" (10140 and 10390 add the failed file operation and
// the system's error code).

#include <cstdint>
#include <stdexcept>
#include <string>

#include "store/Filer.h"

namespace store {

class ETableException : public std::runtime_error {
 public:
  ETableException(int error, int errorClass, const std::string& message)
      : std::runtime_error(message), Error(error), Class(errorClass) {}
  int Error;
  int Class;
};
class EUserError : public ETableException {
  using ETableException::ETableException;
};
class ELockingError : public ETableException {
  using ETableException::ETableException;
};
class ENoSuccess : public ETableException {
  using ETableException::ETableException;
};
class EHardError : public ETableException {
  using ETableException::ETableException;
};

// The message of an engine error as the exceptions carry it.
std::string EngineErrorMessage(int error, int dosFunction, int dosError);
// Raises the exception for `error` (nothing for 0).
void RaiseEngineError(int error, int dosFunction = 0, int dosError = 0);

class TTable {
 public:
  TTable() = default;
  ~TTable();  // detaches; an error there is reported, never thrown
  TTable(const TTable&) = delete;
  TTable& operator=(const TTable&) = delete;

  // These two return the error number instead of raising.
  int AttachFileBlock(const std::string& name, bool readOnly, bool net);
  int RebuildKeys(const std::string& name, int32_t recordSize, int indexCount,
                  const TKeyLayout& keys, bool net, const TSlotJudge& holdsRecord = {});

  void DetachFileBlock();
  void SyncFileBlock();
  bool IsOpen() const;
  void WriteLockBlock();
  void ReadLockBlock();
  void ReleaseBlockLock();
  // See store::AbandonFileBlock.
  void Abandon();

  int32_t AddRecord(const void* source);
  void GetRecord(int32_t ref, void* dest, bool locked = false);
  void PutRecord(int32_t ref, const void* source, bool locked = false);
  void DeleteRecord(int32_t ref);

  void InsertKey(int keyNr, int32_t ref, const std::string& key);
  void RemoveKey(int keyNr, int32_t ref, const std::string& key);
  // False instead of raising when nothing matches (10200) or past the last (10250).
  bool SeekKey(int keyNr, int32_t& ref, const std::string& key);
  bool HasKeyEntry(int keyNr, int32_t ref, const std::string& key);
  void RewindKey(int keyNr);
  bool StepKey(int keyNr, int32_t& ref, std::string& key);

  int32_t ActiveRecords();
  int32_t SlotTotal();

  TFileBlockHandle Handle() const { return fb_; }

 private:
  void Check() const;
  TFileBlockHandle fb_ = nullptr;
};

}  // namespace store
