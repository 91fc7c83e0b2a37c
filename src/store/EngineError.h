#pragma once
// The record store's numbered errors: every failure of the indexed file engine
// is one of these numbers, with a fixed text and a class (user, locking, no
// success, hard). Callers and stored messages depend on the numbers and texts
// exactly as they stand.

#include <stdexcept>
#include <string>

namespace store {

// Error numbers the engine itself raises (the table of texts knows many more).
enum EngineErrorNumber : int {
  kErrNone = 0,
  kErrPathNotFound = 9900,
  kErrTooManyOpenFiles = 9901,
  kErrFileNotFound = 9903,
  kErrInvalidHandle = 9904,
  kErrAccessDenied = 9908,
  kErrTooFewBuffers = 10000,
  kErrDefect = 10010,
  kErrRecordLength = 10020,
  kErrInsufficientMemory = 10030,
  kErrKeyCount = 10050,
  kErrKeyTooLongMake = 10055,
  kErrTooManyKeys = 10060,
  kErrReadOnly = 10065,
  kErrRead = 10070,
  kErrWrite = 10075,
  kErrNotOpen = 10080,
  kErrPageSize = 10120,
  kErrMaxKeyLen = 10121,
  kErrMaxPageSize = 10122,
  kErrKeyTooLong = 10125,
  kErrRecordZero = 10130,
  kErrDeleteRange = 10135,
  kErrUndefined = 10140,
  kErrInvalidKeyNr = 10164,
  kErrConsistency = 10170,
  kErrNoMatch = 10200,
  kErrKeyNotFound = 10220,
  kErrDuplicate = 10230,
  kErrNoLarger = 10250,
  kErrTooManyStations = 10306,
  kErrWriteLock = 10330,
  kErrReadLock = 10332,
  kErrLockPrevents = 10390,
  kErrMustBeLocked = 10398,
  kErrDataNotFound = 10410,
  kErrInvalidFileblock = 10445,
  kErrRecursive = 10446,
  kErrAlreadyStarted = 10450,
  kErrNotStarted = 10455,
  kErrNoNetMode = 10480,
};

// Classes returned by EngineErrorClass.
enum EngineErrorClassNumber : int {
  kClassNone = 0,
  kClassUser = 1,
  kClassLocking = 2,
  kClassNoSuccess = 3,
  kClassHard = 4,
};

// The text of an error number; empty for a number without one.
std::string EngineErrorText(int error);
// The class of an error number (0 for 0).
int EngineErrorClass(int error);

// DOS-style codes of the file operations named in 10140 and 10390 messages.
enum DosFunction : int {
  kFnRead = 0x3F00,
  kFnWrite = 0x4000,
  kFnSeekStart = 0x4200,
  kFnClose = 0x3E00,
  kFnDelete = 0x4100,
  kFnFlush = 0x6800,
  kFnOpen = 0x6C00,
  kFnLock = 0x5C00,
  kFnUnlock = 0x5C01,
};

// How a failure travels inside the engine until an operation turns it into the
// process-wide result. Never leaves the engine's public functions.
struct TEngineFault {
  int Error = 0;
  int DosFunction = 0;  // for 10140 and 10390
  int DosError = 0;     // for 10140 and 10390
};

[[noreturn]] void Fail(int error);
[[noreturn]] void FailOs(int error, int dosFunction, int dosError);

}  // namespace store
