#pragma once
// The failures of the compression component. Every one carries the message the
// program shows; the kinds let callers (and the component itself) tell a wrong
// key from damaged data without comparing texts.

#include <stdexcept>
#include <string>

namespace Compress {

enum class TCompressFault {
  General,          // anything else: file errors, unsupported requests
  BadTable,         // a Huffman table that no encoder writes
  Truncated,        // coded data ends before the data it announces
  Overrun,          // coded data would produce more than the announced size
  BadChecksum,      // the stored checksum does not match
  KeyRequired,      // locked data without the right key
  NotCompressible,  // the coder gave up because its output reached the input's size
  Aborted,          // the progress callback asked to stop
};

class ECompressError : public std::runtime_error {
 public:
  ECompressError(TCompressFault fault, const std::string& message)
      : std::runtime_error(message), fault_(fault) {}
  TCompressFault Fault() const { return fault_; }

 private:
  TCompressFault fault_;
};

// The program's own texts for these failures; stored and compared as they stand.
inline constexpr const char* kMsgBadTable = "Bad decode table in archive!";
inline constexpr const char* kMsgKeyRequired = "File locked -- valid key required";
inline constexpr const char* kMsgBadChecksum =
    "Bad checksum during expansion -- data may be invalid";
inline constexpr const char* kMsgNotCompressible = "Could not compress data, will store instead";
inline constexpr const char* kMsgTruncated = "Compressed data ends early -- data may be truncated";
inline constexpr const char* kMsgOverrun =
    "Compressed data is longer than its header says -- data may be invalid";
inline constexpr const char* kMsgBadHeader = "Can't recognize compressed file header";
inline constexpr const char* kMsgNotMulti = "Archive type must be caMulti";
inline constexpr const char* kMsgNoMulti =
    "Expand can't handle caMulti archive type in compressed header";
inline constexpr const char* kMsgAborted = "Process Aborted";

}  // namespace Compress
