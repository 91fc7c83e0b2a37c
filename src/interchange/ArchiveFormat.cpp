/*
 * Encodes and decodes the archive's entry records and works out where each entry's name and coded
 * data sit. Records are written field by field in little-endian order. They are read back by
 * walking from the end of the stream header, one record, name and coded block after another.
 * Stored names become relative '/' paths for extraction and are compared case-insensitively, and
 * file times are packed to and from the MS-DOS date-time word.
 */
#include "interchange/ArchiveFormat.h"

#include "interchange/CompressError.h"

namespace Compress {

std::string WriteEntryRecord(const TArchiveEntry& e) {
  // Fields follow the 25-byte layout in order (2+4+2+4+4+1+4+4 bytes), then the name with no
  // terminator.
  std::string out;
  AppendLe16(out, static_cast<uint16_t>(e.Name.size()));
  AppendLe32(out, e.DosDateTime);
  AppendLe16(out, e.Attributes);
  AppendLe32(out, e.Size);
  AppendLe32(out, e.CodedSize);
  out.push_back(static_cast<char>(e.MethodNumber));
  AppendLe32(out, e.Checksum);
  AppendLe32(out, e.LockFlag);
  out += e.Name;
  return out;
}

std::vector<TArchiveEntry> ReadEntries(std::string_view archive) {
  const TStreamHeader header = ReadHeader(archive);
  if (header.ArchiveType != kArchiveMulti)
    throw ECompressError(TCompressFault::General, kMsgNotMulti);
  std::vector<TArchiveEntry> entries;
  // Entries start right after the header. The walk must land exactly on the end of the input; any
  // trailing bytes shorter than a record are reported as truncation.
  std::size_t at = kHeaderSize;
  while (at < archive.size()) {
    const std::string where =
        "Archive entry " + std::to_string(entries.size() + 1) + " at offset " + std::to_string(at);
    if (archive.size() - at < kEntryRecordSize) {
      throw ECompressError(TCompressFault::Truncated,
                           where + " is cut short -- archive is damaged");
    }
    TArchiveEntry e;
    e.Position = at;
    const uint16_t nameLength = ReadLe16(archive, at);
    e.DosDateTime = ReadLe32(archive, at + 2);
    e.Attributes = ReadLe16(archive, at + 6);
    e.Size = ReadLe32(archive, at + 8);
    e.CodedSize = ReadLe32(archive, at + 12);
    e.MethodNumber = static_cast<uint8_t>(archive[at + 16]);
    e.Checksum = ReadLe32(archive, at + 17);
    e.LockFlag = ReadLe32(archive, at + 21);
    const std::size_t rest = archive.size() - at - kEntryRecordSize;
    // Each size is compared against what remains rather than added to an offset, so huge values
    // from a damaged record cannot wrap around.
    if (nameLength > rest || e.CodedSize > rest - nameLength) {
      throw ECompressError(TCompressFault::Truncated,
                           where + " runs past the end of the file -- archive is damaged");
    }
    e.Name.assign(archive.substr(at + kEntryRecordSize, nameLength));
    e.DataOffset = at + kEntryRecordSize + nameLength;
    // Example: a record at offset 10 with a 5-byte name and 100 coded bytes puts the data at 40
    // and the next record at 140.
    at = static_cast<std::size_t>(e.DataOffset) + e.CodedSize;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::string SafeEntryPath(std::string_view storedName) {
  std::string name(storedName);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  // For example, C:\dir\a.txt becomes C:/dir/a.txt, then dir/a.txt once the drive and leading
  // slashes go. A name made only of a drive and slashes becomes empty and is refused below.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    // A drive-qualified name is taken as relative to the target folder.
    name.erase(0, 2);
    name.erase(0, name.find_first_not_of('/') == std::string::npos ? name.size()
                                                                   : name.find_first_not_of('/'));
  }
  auto refuse = [&](const char* why) {
    throw ECompressError(TCompressFault::General,
                         "Archive entry \"" + std::string(storedName) + "\" " + why);
  };
  if (name.find('\0') != std::string::npos) refuse("has a NUL byte in its name");
  if (name.empty()) refuse("has no name");
  if (name.front() == '/') refuse("is an absolute path");
  std::string result;
  std::size_t start = 0;
  // The <= bound also visits the empty part after a trailing slash. Empty and '.' parts are
  // dropped, so a//./b/ yields a/b, while '..' anywhere throws.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view part(name.data() + start, end - start);
    if (part == "..") refuse("leaves the target folder");
    if (!part.empty() && part != ".") {
      if (!result.empty()) result += '/';
      result += part;
    }
    start = end + 1;
  }
  if (result.empty()) refuse("has no file name");
  return result;
}

uint32_t DosDateTimeFromTime(std::time_t t) {
  std::tm tm{};
  // A failed conversion or a year before 1980 gives day 1, month 1, year offset 0, time zero.
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    return (0u << 9 | 1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
  }
  if (tm.tm_year > 207) {
    return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
  }
  const auto date =
      static_cast<uint32_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  const auto time = static_cast<uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return date << 16 | time;
}

std::time_t TimeFromDosDateTime(uint32_t v) {
  const uint32_t date = v >> 16, time = v & 0xFFFFu;
  std::tm tm{};
  // The year is stored as an offset from 1980 and seconds in two-second steps. tm_isdst -1 lets
  // mktime decide daylight saving.
  tm.tm_year = static_cast<int>((date >> 9) + 80);
  tm.tm_mon = static_cast<int>(((date >> 5) & 15u)) - 1;
  tm.tm_mday = static_cast<int>(date & 31u);
  tm.tm_hour = static_cast<int>(time >> 11);
  tm.tm_min = static_cast<int>((time >> 5) & 63u);
  tm.tm_sec = static_cast<int>((time & 31u) * 2);
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

bool SameStoredName(std::string_view a, std::string_view b) {
  // Only ASCII letters are folded; all other bytes must match exactly.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x == '/') x = '\\';
    if (y == '/') y = '\\';
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace Compress
