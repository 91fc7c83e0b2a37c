#pragma once
// The "Backup<n>" file of a backup set: a few CR LF lines in the ANSI code page.
//   DATE: <date padded to 22> WIN3
//   DATA SIZE = <bytes of the whole archive>
//   PROG0005 00012 Sales          (one line per entry, in entry order)
//   TAGS     00003 Tags
// Numbers wider than their field (program 21243, 100000 records) widen as
// printf does, so the reader never relies on columns: it splits on blanks.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backup {

inline constexpr const char* kWin3Tag = "WIN3";

struct THeaderEntry {
  std::string Code;   // "PROG0005", "TAGS", "STD", "USERS", "GROUPS"
  int32_t Count = 0;  // records of the entry
  std::string Name;   // display name (ANSI)
  int Program = 0;    // for "PROG" codes, else 0
  friend bool operator==(const THeaderEntry&, const THeaderEntry&) = default;
};

struct THeader {
  std::string Date;       // as written, e.g. "12/13/2026 11:51:07 PM"
  std::string Tag;        // the last four characters of line 1, upper-cased
  int64_t DataSize = -1;  // -1: no such line (older formats)
  std::vector<THeaderEntry> Entries;
};

// "M/D/YYYY HH:NN:SS AMPM" in English whatever the locale (local time).
std::string FormatBackupDate(std::time_t when);
// The code of a program entry: "PROG" and at least four digits.
std::string ProgramCode(int program);
// One entry line without its line end.
std::string FormatEntryLine(const THeaderEntry& entry);
// The whole file (CR LF after every line).
std::string FormatHeader(const THeader& header);
// Reads a header file. Line 1 names the tag; for "WIN3" line 2 holds the size
// and the rest are entries (code, count, name, separated by blanks); for the
// older tags an entry reads "CODE\COUNT NAME". nullopt when the text cannot be
// a header (no first line, a bad size or count).
std::optional<THeader> ParseHeader(std::string_view text);
// The header's lines apart from the date: every disk of one set has the same.
bool SameSet(const THeader& a, const THeader& b);

}  // namespace backup
