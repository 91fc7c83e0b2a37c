/*
 * Turns engine error numbers into user text and a severity class, and raises them as TEngineFault.
 * The text lookup scans a range table in order and returns the first row that matches. The class
 * comes from fixed numbers and ranges, and anything unlisted falls to hard. Fail and FailOs differ
 * only in whether a DOS-style operation and error travel with the number.
 */
#include "store/EngineError.h"

#include <array>
#include <utility>

namespace store {
namespace {

// One row of the text table: every number from First to Last inclusive shares Text.
struct TErrorText {
  int First;
  int Last;
  const char* Text;
};

// Ranges of numbers sharing one text, in ascending order.
constexpr std::array kTexts{
    TErrorText{9900, 9900, "Invalid path name"},
    TErrorText{9901, 9901, "Too many open files"},
    TErrorText{9903, 9903, "File not found"},
    TErrorText{9904, 9904, "Invalid handle"},
    TErrorText{9908, 9908, "Invalid access code"},
    TErrorText{10000, 10000, "Page buffer is smaller than MaxHeight"},
    TErrorText{10001, 10009, "Serious I/O error occurred while in save mode"},
    TErrorText{10010, 10010, "File defect, that can be corrected by reindexing"},
    TErrorText{10020, 10020, "Record length less than 22 or more than 2147483647 bytes"},
    TErrorText{10030, 10030, "Insufficient memory"},
    TErrorText{10040, 10040, "Insufficient memory"},
    TErrorText{10050, 10050, "Invalid number of keys specified"},
    TErrorText{10055, 10055, "Key too long"},
    TErrorText{10060, 10060, "Too many keys, or file read error"},
    TErrorText{10065, 10065, "Attempt to write to read only Fileblock"},
    TErrorText{10070, 10070, "File read error"},
    TErrorText{10075, 10075, "File write error"},
    TErrorText{10080, 10080, "Fileblock not open"},
    TErrorText{10090, 10090, "Insufficient memory to allocate Fileblock"},
    TErrorText{10100, 10100, "Insufficient memory to allocate Fileblock"},
    TErrorText{10110, 10110, "Drive not ready"},
    TErrorText{10120, 10120, "PageSize incompatible with Fileblock"},
    TErrorText{10121, 10121, "MaxKeyLen too small"},
    TErrorText{10122, 10122, "MaxPageSize too small"},
    TErrorText{10125, 10125, "Key too long"},
    TErrorText{10130, 10130, "Record 0 must not be accessed"},
    TErrorText{10135, 10135, "Record 0 must not be accessed"},
    TErrorText{10140, 10140, "Access not possible, undefined error"},
    TErrorText{10150, 10150, "Insufficient handles for flush of network Fileblock"},
    TErrorText{10160, 10160, "Fileblock not correctly closed"},
    TErrorText{10164, 10164, "Invalid key number"},
    TErrorText{10170, 10170, "Consistency of Fileblock endangered"},
    TErrorText{10180, 10180, "Attempt to repair Fileblock failed"},
    TErrorText{10190, 10190, "Extend handle function requires DOS 3.3 or later"},
    TErrorText{10191, 10191, "Insufficient memory for new file handle table"},
    TErrorText{10192, 10192, "Unable to initialize new file handle table"},
    TErrorText{10200, 10200, "No matching key found"},
    TErrorText{10205, 10205, "Data record is currently locked"},
    TErrorText{10210, 10210, "No key found and no larger keys available"},
    TErrorText{10215, 10215, "Reindex failed, the data file is inconsistent"},
    TErrorText{10220, 10220, "Key to delete was not found"},
    TErrorText{10230, 10230, "Cannot add duplicate key"},
    TErrorText{10240, 10240, "No larger key found"},
    TErrorText{10245, 10245, "No smaller key found"},
    TErrorText{10250, 10250, "No larger key found"},
    TErrorText{10255, 10255, "Sequential access not allowed"},
    TErrorText{10260, 10260, "No smaller key found"},
    TErrorText{10265, 10265, "Sequential access not allowed"},
    TErrorText{10270, 10270, "No matching key and record number found"},
    TErrorText{10275, 10275, "No matching reference found"},
    TErrorText{10280, 10280, "Index empty"},
    TErrorText{10285, 10285, "Index empty"},
    TErrorText{10306, 10306, "Too many Fileblock accesses"},
    TErrorText{10310, 10310, "Network initialization error"},
    TErrorText{10315, 10315, "Network exit error"},
    TErrorText{10322, 10323, "Close of Fileblock not possible because of a non-removeable lock"},
    TErrorText{10330, 10330, "Fileblock lock attempt failed"},
    TErrorText{10332, 10332, "Fileblock readlock attempt failed"},
    TErrorText{10335, 10335, "Record lock attempt failed"},
    TErrorText{10337, 10337, "Record lock attempt failed because of insufficient memory"},
    TErrorText{10340, 10342, "Fileblock unlock attempt failed"},
    TErrorText{10345, 10345, "Record unlock attempt failed"},
    TErrorText{10355, 10355, "A lock prevents the operation"},
    TErrorText{10356, 10356, "Insufficient memory to allocate Fileblock"},
    TErrorText{10360, 10360, "No repair during open, because theFileblock is not exclusively used"},
    TErrorText{10390, 10390, "A lock prevents the operation"},
    TErrorText{10397, 10397, "A lock prevents the operation"},
    TErrorText{10398, 10398, "Fileblock must be locked"},
    TErrorText{10399, 10399, "A lock prevents the operation"},
    TErrorText{10410, 10410, "Data file not found"},
    TErrorText{10411, 10411, "Insufficient heap space for work buffers"},
    TErrorText{10412, 10412, "Record section length exceeds 64K"},
    TErrorText{10415, 10415, "Too much records"},
    TErrorText{10420, 10420, "Relative position or scale invalid"},
    TErrorText{10425, 10425, "Relative position or scale invalid"},
    TErrorText{10430, 10430, "No repair in read only mode"},
    TErrorText{10435, 10435, "Tree page greater than 16k"},
    TErrorText{10440, 10440, "No creating of dialog file in read only mode"},
    TErrorText{10445, 10445, "Invalid Fileblock"},
    TErrorText{10446, 10446, "Recursive call of B-Tree Isam"},
    TErrorText{10450, 10450, "Initialization already done"},
    TErrorText{10455, 10455, "Initialization not yet done"},
    TErrorText{10460, 10460, "Reorganization aborted"},
    TErrorText{10465, 10465, "Data and save file exist simultaneously"},
    TErrorText{10470, 10470, "Error while building a key"},
    TErrorText{10475, 10475, "Error while restructing the data record"},
    TErrorText{10480, 10480, "Fileblock cannot be opened in net mode"},
};

}  // namespace

// Numbers 9500 to 9899 are built from their offset, so 9502 gives "DOS error code <2>". The table
// is searched only after this test.
std::string EngineErrorText(int error) {
  if (error >= 9500 && error <= 9899)
    return "DOS error code <" + std::to_string(error - 9500) + ">";
  // Linear search: 10005 falls in the 10001 to 10009 row. Several rows repeat one text under
  // different numbers, so the number, not the text, identifies an error.
  for (const TErrorText& entry : kTexts) {
    if (error >= entry.First && error <= entry.Last) return entry.Text;
  }
  // A number without a row, such as 9902, yields an empty string; EngineErrorClass still classes
  // it as hard.
  return {};
}

int EngineErrorClass(int error) {
  // Zero is the only input that gives kClassNone.
  if (error == 0) return kClassNone;
  // The user class covers 9903, the whole 10200 to 10299 band (10205, a locked record, among them)
  // and 10410. This test runs before the switch, so no number of that band can reach the locking
  // class.
  if (error == 9903 || (error >= 10200 && error <= 10299) || error == 10410) return kClassUser;
  switch (error) {
    case 9900:
    case 10065:
    case 10110:
    case 10306:
    case 10330:
    case 10332:
    case 10335:
    case 10355:
    case 10360:
    case 10390:
    case 10397:
    case 10399:
      // Twelve listed numbers are classed as locking, among them 9900, 10065 and 10110 besides the
      // lock failures.
      return kClassLocking;
    default:
      break;
  }
  // Only the save-mode I/O band gives no-success. Everything else, unknown numbers included, is
  // hard.
  if (error >= 10001 && error <= 10009) return kClassNoSuccess;
  return kClassHard;
}

// TEngineFault does not derive from std::exception, so only a handler for store::TEngineFault or
// catch (...) sees it.
void Fail(int error) {
  throw TEngineFault{error, 0, 0};
}

// Carries the DOS-style operation code and error with the number, as the file layer does for 10140
// and for writes to a full disk.
void FailOs(int error, int dosFunction, int dosError) {
  throw TEngineFault{error, dosFunction, dosError};
}

}  // namespace store
