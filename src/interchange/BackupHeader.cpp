#include "interchange/BackupHeader.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace backup {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits off the first blank-separated word of `s`.
std::string_view NextWord(std::string_view& s) {
  s = Trim(s);
  std::size_t end = 0;
  while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
  const std::string_view word = s.substr(0, end);
  s.remove_prefix(end);
  return word;
}

template <typename T>
std::optional<T> Digits(std::string_view s, T limit) {
  // At most 18 digits keep the int64_t accumulation below its maximum, so nothing overflows before
  // the limit check.
  if (s.empty() || s.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > static_cast<int64_t>(limit)) return std::nullopt;
  return static_cast<T>(value);
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final line end yields no extra empty line, since the loop stops once the text is used up; a
  // CR before each LF is stripped.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string FormatBackupDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  // This is a 12-hour clock: hour 0 shows as 12 AM and 13 as 1 PM, so 13:05:09 prints as 01:05:09
  // PM.
  int hour = local.tm_hour % 12;
  if (hour == 0) hour = 12;
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d/%d %02d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, hour, local.tm_min, local.tm_sec,
                local.tm_hour < 12 ? "AM" : "PM");
  return text;
}

std::string ProgramCode(int program) {
  char text[32];
  // Precision 4 zero-pads to at least four digits: 5 gives PROG0005, while 21243 gives PROG21243.
  std::snprintf(text, sizeof text, "PROG%4.4d", program);
  return text;
}

std::string FormatEntryLine(const THeaderEntry& entry) {
  char head[64];
  // The code is left-aligned in eight columns and the count zero-padded to at least five digits,
  // followed by one blank and then the name.
  std::snprintf(head, sizeof head, "%-8s %5.5d ", entry.Code.c_str(), entry.Count);
  return head + entry.Name;
}

std::string FormatHeader(const THeader& header) {
  char line[96];
  std::string text;
  std::snprintf(line, sizeof line, "DATE: %-22s %s\r\n", header.Date.c_str(), header.Tag.c_str());
  text += line;
  std::snprintf(line, sizeof line, "DATA SIZE = %lld\r\n", static_cast<long long>(header.DataSize));
  text += line;
  for (const THeaderEntry& entry : header.Entries) text += FormatEntryLine(entry) + "\r\n";
  return text;
}

std::optional<THeader> ParseHeader(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty()) return std::nullopt;
  THeader header;
  const std::string_view first = Trim(lines[0]);
  if (first.size() < 4) return std::nullopt;
  // The tag is whatever the last four characters are. Everything before them, minus an optional
  // DATE: prefix, is the date.
  for (char c : first.substr(first.size() - 4))
    header.Tag += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string_view date = first.substr(0, first.size() - 4);
  if (date.starts_with("DATE:")) date.remove_prefix(5);
  header.Date = std::string(Trim(date));
  std::size_t next = 1;
  if (header.Tag == kWin3Tag) {
    if (lines.size() < 2) return std::nullopt;
    std::string_view size = lines[1];
    const std::size_t eq = size.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    size.remove_prefix(eq + 1);
    // Sizes above 2^40 bytes are refused, so the text is not taken as a header.
    const auto value = Digits<int64_t>(Trim(size), INT64_C(1) << 40);
    if (!value) return std::nullopt;
    header.DataSize = *value;
    next = 2;
  }
  for (std::size_t i = next; i < lines.size(); ++i) {
    std::string_view rest = lines[i];
    if (Trim(rest).empty()) continue;
    THeaderEntry entry;
    std::string_view countText;
    if (header.Tag == kWin3Tag) {
      entry.Code = std::string(NextWord(rest));
      countText = NextWord(rest);
    } else {
      // CODE\COUNT NAME
      // Sets of other versions are only described (their restore is refused),
      // so a line that is not of this form is passed over.
      const std::size_t slash = rest.find('\\');
      if (slash == std::string_view::npos) continue;
      entry.Code = std::string(Trim(rest.substr(0, slash)));
      rest.remove_prefix(slash + 1);
      countText = NextWord(rest);
    }
    const auto count = Digits<int32_t>(countText, INT32_MAX);
    // For older tags, an unreadable count or an empty code just drops the line; for WIN3 it makes
    // the whole text invalid.
    if ((!count || entry.Code.empty()) && header.Tag != kWin3Tag) continue;
    if (!count || entry.Code.empty()) return std::nullopt;
    entry.Count = *count;
    entry.Name = std::string(Trim(rest));
    // A code of exactly PROG has no number, so Program stays 0; digits after it must form a number
    // up to 99999.
    if (entry.Code.size() > 4 && entry.Code.starts_with("PROG")) {
      const auto program = Digits<int>(std::string_view(entry.Code).substr(4), 99999);
      if (!program && header.Tag != kWin3Tag) continue;
      if (!program) return std::nullopt;
      entry.Program = *program;
      // Older sets' program 75 is read as 174.
      if (header.Tag != kWin3Tag && entry.Program == 75) entry.Program = 174;
    }
    header.Entries.push_back(std::move(entry));
  }
  return header;
}

bool SameSet(const THeader& a, const THeader& b) {
  // The date is left out, so disks written at different times still match. Entries compare field
  // by field, Program included.
  return a.Tag == b.Tag && a.DataSize == b.DataSize && a.Entries == b.Entries;
}

}  // namespace backup
