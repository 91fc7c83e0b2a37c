/*
 * Opens a Fileblock and drives every kind of engine call over it, passing each result through
 * note(), which keeps only the first engine error in the result. For each key it verifies the
 * tree, scans it with a step cap that sets Runaway, and seeks a key; then it reads up to 4999
 * record slots, adds three records with a key inserted and removed for each, deletes record 1,
 * syncs and detaches. Results that are normal outcomes of a call, such as the end of a scan, a
 * seek without match or the delete's range error, are not noted.
 */
#include "FileblockWalk.h"

#include <vector>

#include "store/EngineError.h"
#include "store/Filer.h"

namespace storetest {

using namespace store;

// Far more entries than any test or fuzz input can hold.
constexpr int64_t kRunawaySteps = 200000;

TWalkResult WalkFileblock(const std::string& name) {
  TWalkResult result;
  auto note = [&] {
    if (!EngineOK() && result.FirstError == 0) result.FirstError = EngineResult();
  };
  TFileBlockHandle fb = AttachFileBlock(name, false, false);
  note();
  // A null handle leaves nothing to run on; the attach error is already in FirstError.
  if (fb == nullptr) return result;
  const int keys = KeyCount(fb);
  const int32_t recordSize = RecordLength(fb);
  for (int k = 1; k <= keys; ++k) {
    VerifyKey(fb, k);
    note();
    RewindKey(fb, k);
    int32_t ref = 0;
    std::string key;
    int64_t steps = 0;
    while (StepKey(fb, k, ref, key)) {
      if (++steps > kRunawaySteps) {
        result.Runaway = true;
        break;
      }
    }
    if (EngineResult() != kErrNoLarger) note();
    SeekKey(fb, k, ref, "A");
    if (EngineResult() != kErrNoMatch) note();
  }
  // At least one byte is allocated even when the stored record length is zero or negative.
  std::vector<char> record(static_cast<std::size_t>(recordSize > 0 ? recordSize : 1), 'w');
  const int32_t slots = SlotTotal(fb);
  for (int32_t ref = 1; ref < slots && ref < 5000; ++ref) {
    GetRecord(fb, ref, record.data());
    note();
  }
  for (int i = 0; i < 3; ++i) {
    const int32_t ref = AddRecord(fb, record.data());
    note();
    // A ref of 0 or less means AddRecord failed, so no keys are tried for it.
    for (int k = 1; k <= keys && ref > 0; ++k) {
      InsertKey(fb, k, ref, "W" + std::to_string(i));
      note();
      RemoveKey(fb, k, ref, "W" + std::to_string(i));
      note();
    }
  }
  DeleteRecord(fb, 1);
  if (EngineResult() != kErrDeleteRange) note();
  SyncFileBlock(fb);
  note();
  DetachFileBlock(fb);
  note();
  return result;
}

}  // namespace storetest
