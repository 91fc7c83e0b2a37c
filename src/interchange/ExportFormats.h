#pragma once
// Saved import and export formats in the options file. The names of a
// direction are the lines of "EXPORTFORMATS" (or "IMPORTFORMATS"); each
// format is a section "EXPORTFORMAT:<NAME>" (or "IMPORTFORMAT:<NAME>") with
// the keys Layout (1 comma, 2 fixed, 3 tab), Records (1 one program, 2 the
// selected records / the import's own data), Program, Fields ("4,5,6") and
// File. The choices of the last run that succeeded are kept as the format
// "LAST FORMAT", which is not listed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/ImpExpU.h"

namespace Cfg2 {
class TSectionedConfigFile;
}

namespace impexp {

enum class TDirection { Import, Export };

inline constexpr std::string_view kLastFormatName = "LAST FORMAT";
inline constexpr std::size_t kMaxFormatName = 40;

// What the records choice means.
inline constexpr int kRecordsProgram = 1;   // "Following Program"
inline constexpr int kRecordsSelected = 2;  // the selected records / "Use Import Data"

struct TFormat {
  std::string Name;
  TLayout Layout = TLayout::Comma;
  int Records = kRecordsProgram;
  int Program = 0;
  TFieldList Fields;
  std::string File;
  friend bool operator==(const TFormat&, const TFormat&) = default;
};

std::string_view ListSection(TDirection direction);
std::string FormatSection(TDirection direction, std::string_view name);

// The name as it is stored: blanks around it dropped, letters upper-cased in
// the program's code page. nullopt unless it is 1 to 40 characters without
// "[", "]" or control characters (a section header could not hold them).
std::optional<std::string> FormatName(std::string_view typed);

// The listed names, in their order.
std::vector<std::string> FormatNames(const Cfg2::TSectionedConfigFile& options,
                                     TDirection direction);
bool FormatListed(const Cfg2::TSectionedConfigFile& options, TDirection direction,
                  std::string_view name);

// The format stored under `name` ("LAST FORMAT" too); nullopt when its
// section is missing. Values that do not parse fall back to an empty field
// list, the comma layout and "Following Program".
std::optional<TFormat> LoadFormat(const Cfg2::TSectionedConfigFile& options, TDirection direction,
                                  std::string_view name);
// Writes the format's section and lists its name (unless it is "LAST FORMAT").
void SaveFormat(Cfg2::TSectionedConfigFile& options, TDirection direction, const TFormat& format);
// Writes `format` as "LAST FORMAT".
void SaveLastFormat(Cfg2::TSectionedConfigFile& options, TDirection direction, TFormat format);

}  // namespace impexp
