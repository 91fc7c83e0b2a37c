#pragma once
// The multi-file archive: the stream header (archive type 1) followed by
// entries, each a 25-byte record and the stored name and coded data:
//   0  2  name length L        12 4  coded size C
//   2  4  MS-DOS date and time 16 1  method number used
//   6  2  attributes           17 4  checksum of the coded bytes (plus the key)
//   8  4  uncompressed size    21 4  lock flag (2 = locked)
//   25 L  stored name (no terminator), then C bytes of coded data
// Stored names are in the program's ANSI code page with '\' between folders.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/StreamHeader.h"

namespace Compress {

inline constexpr std::size_t kEntryRecordSize = 25;

struct TArchiveEntry {
  std::string Name;  // as stored
  uint32_t DosDateTime = 0;
  uint16_t Attributes = 0;
  uint32_t Size = 0;
  uint32_t CodedSize = 0;
  uint8_t MethodNumber = 0;
  uint32_t Checksum = 0;
  uint32_t LockFlag = 0;
  uint64_t Position = 0;    // offset of the entry's record in the archive
  uint64_t DataOffset = 0;  // offset of its coded data

  bool Locked() const { return LockFlag == kLockFlagLocked; }
};

// The record and name of `entry` (Position and DataOffset are not stored).
std::string WriteEntryRecord(const TArchiveEntry& entry);

// The entries of a whole archive file (header included). Throws
// ECompressError: "Can't recognize compressed file header", "Archive type must
// be caMulti", or a message naming the entry that runs past the end.
std::vector<TArchiveEntry> ReadEntries(std::string_view archive);

// The relative path (with '/') an entry is written to: '\' becomes '/', a
// leading drive ("X:" or "X:\") is dropped; an empty name, an absolute path
// (a leading '\' or '/' without a drive), a ".." component or a NUL byte
// throws ECompressError. The result is still in the
// stored code page.
std::string SafeEntryPath(std::string_view storedName);

// Packed MS-DOS date (high word) and time (low word) of a local time; times
// before 1980 become 1980-01-01 00:00:00, after 2107 the last second of 2107.
uint32_t DosDateTimeFromTime(std::time_t t);
std::time_t TimeFromDosDateTime(uint32_t dosDateTime);

// ASCII case-insensitive equality of stored names ('\' and '/' alike).
bool SameStoredName(std::string_view a, std::string_view b);

}  // namespace Compress
