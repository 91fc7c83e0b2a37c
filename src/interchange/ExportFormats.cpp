/*
 * Reads and writes saved import and export formats in the sectioned options file. FormatName turns
 * a typed name into its stored form. FormatNames reads a direction's list section and keeps each
 * line that gives a valid name, once. LoadFormat and SaveFormat read and write one format's own
 * section; SaveFormat then adds the name to the list when it is not there yet.
 */
#include "interchange/ExportFormats.h"

#include "config/Cfg2.h"
#include "platform/CodePage.h"

namespace impexp {

std::string_view ListSection(TDirection direction) {
  return direction == TDirection::Export ? "EXPORTFORMATS" : "IMPORTFORMATS";
}

std::string FormatSection(TDirection direction, std::string_view name) {
  return std::string(direction == TDirection::Export ? "EXPORTFORMAT:" : "IMPORTFORMAT:") +
         std::string(name);
}

// Only space characters are trimmed, not tabs, and the length limit is checked on the trimmed
// bytes; "  ab  " becomes "AB".
std::optional<std::string> FormatName(std::string_view typed) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (typed.empty() || typed.size() > kMaxFormatName) return std::nullopt;
  for (char c : typed) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so the code page decides how they are upper-cased.
    if (u < 0x20 || u == 0x7f || c == '[' || c == ']') return std::nullopt;
  }
  return platform::TCodePage::Ansi().Upper(typed);
}

std::vector<std::string> FormatNames(const Cfg2::TSectionedConfigFile& options,
                                     TDirection direction) {
  std::vector<std::string> names;
  if (const auto* lines = options.GetSection(ListSection(direction))) {
    for (const std::string& line : *lines) {
      // List lines are normalized again, so a line " foo " counts as "FOO" and an invalid line is
      // skipped.
      const std::optional<std::string> name = FormatName(line);
      if (!name) continue;
      bool seen = false;
      // Repeats are found after normalization; the first one keeps its place.
      for (const std::string& n : names) seen = seen || n == *name;
      if (!seen) names.push_back(*name);
    }
  }
  return names;
}

bool FormatListed(const Cfg2::TSectionedConfigFile& options, TDirection direction,
                  std::string_view name) {
  for (const std::string& n : FormatNames(options, direction)) {
    // The comparison is exact, so `name` must already be in stored form.
    if (n == name) return true;
  }
  return false;
}

std::optional<TFormat> LoadFormat(const Cfg2::TSectionedConfigFile& options, TDirection direction,
                                  std::string_view name) {
  const std::string section = FormatSection(direction, name);
  if (!options.GetSection(section)) return std::nullopt;
  TFormat f;
  f.Name = std::string(name);
  f.Layout = LayoutFromNumber(options.ReadInteger(section, "Layout", 1)).value_or(TLayout::Comma);
  const int records = options.ReadInteger(section, "Records", kRecordsProgram);
  // Any value other than 2 (0 or 7, say) becomes 1.
  f.Records = records == kRecordsSelected ? kRecordsSelected : kRecordsProgram;
  f.Program = options.ReadInteger(section, "Program", 0);
  f.Fields = TFieldList::Parse(options.ReadString(section, "Fields", "")).value_or(TFieldList());
  f.File = options.ReadString(section, "File", "");
  return f;
}

void SaveFormat(Cfg2::TSectionedConfigFile& options, TDirection direction, const TFormat& format) {
  const std::string section = FormatSection(direction, format.Name);
  // Whole section anew, so keys of an older definition never linger.
  options.WriteSection(section, {"Layout=" + std::to_string(static_cast<int>(format.Layout)),
                                 "Records=" + std::to_string(format.Records),
                                 "Program=" + std::to_string(format.Program),
                                 "Fields=" + format.Fields.ToText(), "File=" + format.File});
  // An already listed name leaves the list untouched, keeping its order.
  if (format.Name == kLastFormatName || FormatListed(options, direction, format.Name)) return;
  // The list is rebuilt from the normalized names, so invalid or repeated lines vanish on this
  // write.
  std::vector<std::string> names = FormatNames(options, direction);
  names.push_back(format.Name);
  options.WriteSection(ListSection(direction), names);
}

void SaveLastFormat(Cfg2::TSectionedConfigFile& options, TDirection direction, TFormat format) {
  // `format` is a copy, so the caller's name is kept.
  format.Name = std::string(kLastFormatName);
  SaveFormat(options, direction, format);
}

}  // namespace impexp
