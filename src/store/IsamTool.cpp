/*
 * Wraps the engine's result-code calls in TTable methods that turn any nonzero EngineResult into a
 * typed exception. Each wrapper calls the store function on the held handle. Check then reads the
 * process-wide result and its DOS codes, and RaiseEngineError picks the exception class from the
 * error's class. Attach and rebuild return the number instead of raising. SeekKey and StepKey turn
 * their end-of-search results into false, and the destructor reports a detach error rather than
 * throwing.
 */
#include "store/IsamTool.h"

#include "platform/ErrorSink.h"
#include "platform/OsError.h"
#include "store/EngineError.h"

namespace store {

// Builds "Error #n: text". For kErrUndefined and kErrLockPrevents it appends a second line with
// the failed DOS function and error. A kErrWrite caused by a full disk gets a plain-language note.
std::string EngineErrorMessage(int error, int dosFunction, int dosError) {
  std::string message = "Error #" + std::to_string(error) + ": " + EngineErrorText(error);
  if (error == kErrUndefined || error == kErrLockPrevents) {
    message += "\nDOS Function: " + std::to_string(dosFunction) +
               ", DOS Error: " + std::to_string(dosError);
  }
  // The number stays what it always was; the user learns what to do about it.
  if (error == kErrWrite && dosError == platform::kDosDiskFull) message += " (the disk is full)";
  return message;
}

void RaiseEngineError(int error, int dosFunction, int dosError) {
  if (error == 0) return;
  const std::string message = EngineErrorMessage(error, dosFunction, dosError);
  // Any class other than user, locking or no-success, unknown ones included, becomes EHardError
  // with its class set to kClassHard.
  switch (EngineErrorClass(error)) {
    case kClassUser:
      throw EUserError(error, kClassUser, message);
    case kClassLocking:
      throw ELockingError(error, kClassLocking, message);
    case kClassNoSuccess:
      throw ENoSuccess(error, kClassNoSuccess, message);
    default:
      throw EHardError(error, kClassHard, message);
  }
}

TTable::~TTable() {
  // A table that was never attached or is already closed does nothing. Destructors must not throw,
  // so a detach failure goes to the background error sink.
  if (fb_ == nullptr || !store::IsOpen(fb_)) return;
  store::DetachFileBlock(fb_);
  if (!EngineOK())
    platform::ReportBackgroundError(
        EngineErrorMessage(EngineResult(), EngineDosFunction(), EngineDosError()));
}

void TTable::Check() const {
  RaiseEngineError(EngineResult(), EngineDosFunction(), EngineDosError());
}

int TTable::AttachFileBlock(const std::string& name, bool readOnly, bool net) {
  // Reattaching detaches the current Fileblock first so that its handle is not lost. A failed open
  // leaves fb_ null, with the error in the returned number.
  if (fb_ != nullptr && store::IsOpen(fb_)) store::DetachFileBlock(fb_);
  fb_ = store::AttachFileBlock(name, readOnly, net);
  return EngineResult();
}

int TTable::RebuildKeys(const std::string& name, int32_t recordSize, int indexCount,
                        const TKeyLayout& keys, bool net, const TSlotJudge& holdsRecord) {
  if (fb_ != nullptr && store::IsOpen(fb_)) store::DetachFileBlock(fb_);
  fb_ = store::RebuildKeys(name, recordSize, indexCount, keys, net, holdsRecord);
  return EngineResult();
}

void TTable::DetachFileBlock() {
  store::DetachFileBlock(fb_);
  Check();
}

void TTable::SyncFileBlock() {
  store::SyncFileBlock(fb_);
  Check();
}

bool TTable::IsOpen() const {
  return store::IsOpen(fb_);
}

void TTable::WriteLockBlock() {
  store::WriteLockBlock(fb_);
  Check();
}

void TTable::ReadLockBlock() {
  store::ReadLockBlock(fb_);
  Check();
}

// No Check here: the engine result of abandoning is never raised.
void TTable::Abandon() {
  store::AbandonFileBlock(fb_);
}

void TTable::ReleaseBlockLock() {
  store::ReleaseBlockLock(fb_);
  Check();
}

int32_t TTable::AddRecord(const void* source) {
  const int32_t ref = store::AddRecord(fb_, source);
  Check();
  return ref;
}

void TTable::GetRecord(int32_t ref, void* dest, bool locked) {
  store::GetRecord(fb_, ref, dest, locked);
  Check();
}

void TTable::PutRecord(int32_t ref, const void* source, bool locked) {
  store::PutRecord(fb_, ref, source, locked);
  Check();
}

void TTable::DeleteRecord(int32_t ref) {
  store::DeleteRecord(fb_, ref);
  Check();
}

void TTable::InsertKey(int keyNr, int32_t ref, const std::string& key) {
  store::InsertKey(fb_, keyNr, ref, key);
  Check();
}

void TTable::RemoveKey(int keyNr, int32_t ref, const std::string& key) {
  store::RemoveKey(fb_, keyNr, ref, key);
  Check();
}

bool TTable::SeekKey(int keyNr, int32_t& ref, const std::string& key) {
  if (store::SeekKey(fb_, keyNr, ref, key)) return true;
  // Only kErrNoMatch is an expected miss; any other failure still raises.
  if (EngineResult() != kErrNoMatch) Check();
  return false;
}

bool TTable::HasKeyEntry(int keyNr, int32_t ref, const std::string& key) {
  const bool found = store::HasKeyEntry(fb_, keyNr, ref, key);
  Check();
  return found;
}

void TTable::RewindKey(int keyNr) {
  store::RewindKey(fb_, keyNr);
  Check();
}

bool TTable::StepKey(int keyNr, int32_t& ref, std::string& key) {
  if (store::StepKey(fb_, keyNr, ref, key)) return true;
  // Running past the last key (kErrNoLarger) ends a scan with false; other errors raise.
  if (EngineResult() != kErrNoLarger) Check();
  return false;
}

int32_t TTable::ActiveRecords() {
  const int32_t n = store::ActiveRecords(fb_);
  Check();
  return n;
}

int32_t TTable::SlotTotal() {
  const int32_t n = store::SlotTotal(fb_);
  Check();
  return n;
}

}  // namespace store
