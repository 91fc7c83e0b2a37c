// vta-derivedgen: turns the derived-index tables of src/records/data/ into
// C++ definitions of the arrays declared in records/DerivedTables.h.
//
//   vta-derivedgen DATA_DIR OUTPUT.cpp
//
// DATA_DIR holds wheel60.tsv, wheel48.tsv, sectors.tsv, features.tsv and
// values_zones.tsv: tab-separated rows, "#" lines are comments. Every row is
// checked against its table's format (numbering, ranges, letters, the sector
// lists covering positions 1..60 exactly once); any fault stops the build
// with the file, line and reason. The output is written to a temporary file
// and renamed, so a failed run never leaves half a table behind.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One kept row of a table: its 1-based line number in the file (blank and comment lines included
// in the count, so messages point at the real line) and its tab-separated fields.
struct TLine {
  int Number;
  std::vector<std::string> Fields;
};

// Always returns at least one piece: "" gives {""}, "a,,b" split on ',' gives {"a", "", "b"}, and
// a trailing separator adds an empty last field.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (const char c : text) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

class TDataFile {
 public:
  // Reads the whole file at construction; a file that cannot be opened throws at once, so each
  // table function only sees parsed rows.
  explicit TDataFile(std::filesystem::path path) : path_(std::move(path)) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw std::runtime_error(path_.string() + ": cannot be read");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // Strips the CR of CR LF line ends, so files saved with either line end parse alike.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      lines_.push_back({number, Split(line, '\t')});
    }
  }

  const std::vector<TLine>& Lines() const { return lines_; }

  // Every check funnels here; the exception carries path:line: reason up to main, which prints it
  // and exits with 1.
  [[noreturn]] void Fail(int line, const std::string& why) const {
    throw std::runtime_error(path_.string() + ":" + std::to_string(line) + ": " + why);
  }
  void Expect(bool ok, int line, const std::string& why) const {
    if (!ok) Fail(line, why);
  }
  // Parses an optional minus sign and decimal digits by hand, rejecting blanks, plus signs and
  // other characters; the four-character cap keeps the value within -999..9999, so it cannot
  // overflow before the range check. E.g. "-12" with range 0..100 fails as outside.
  int Int(const std::string& text, int line, int lo, int hi, const std::string& what) const {
    if (text.empty() || text.size() > 4) Fail(line, what + " '" + text + "' is not a number");
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) Fail(line, what + " '" + text + "' is not a number");
    int value = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') Fail(line, what + " '" + text + "' is not a number");
      value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-') value = -value;
    if (value < lo || value > hi) {
      Fail(line, what + " " + text + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    return value;
  }
  void ExpectRows(std::size_t count) const {
    if (lines_.size() != count) {
      Fail(lines_.empty() ? 0 : lines_.back().Number,
           std::to_string(lines_.size()) + " rows, expected " + std::to_string(count));
    }
  }

 private:
  std::filesystem::path path_;
  std::vector<TLine> lines_;
};

// Maps the factor letters to 1..4 in the order D, I, S, C; 0 marks any other character and is what
// the checks test for.
int FactorOf(char letter) {
  switch (letter) {
    case 'D':
      return 1;
    case 'I':
      return 2;
    case 'S':
      return 3;
    case 'C':
      return 4;
    default:
      return 0;
  }
}

// Emits one TWheelRow per position: the four numbers of fields 1..4, primary and secondary factors
// as 1..4 (0 for none), the high set as a bit mask and the condition as an ECondition name; the
// file must hold exactly size rows.
std::string WheelTable(const TDataFile& file, const std::string& name, int size) {
  file.ExpectRows(static_cast<std::size_t>(size));
  std::ostringstream out;
  out << "const std::array<TWheelRow, " << size << "> " << name << "{{\n";
  int expected = 1;
  for (const TLine& l : file.Lines()) {
    const auto& f = l.Fields;
    file.Expect(f.size() == 9, l.Number, "expected 9 fields");
    file.Expect(file.Int(f[0], l.Number, 1, size, "position") == expected, l.Number,
                "positions must run 1, 2, 3, ... in order");
    ++expected;
    std::array<int, 4> rep{};
    for (std::size_t i = 0; i < 4; ++i) rep[i] = file.Int(f[1 + i], l.Number, 0, 100, "position");
    file.Expect(f[5].size() == 1 && FactorOf(f[5][0]) != 0, l.Number,
                "primary must be D, I, S or C");
    const int primary = FactorOf(f[5][0]);
    file.Expect(f[6] == "-" || (f[6].size() == 1 && FactorOf(f[6][0]) != 0), l.Number,
                "secondary must be D, I, S, C or -");
    const int secondary = f[6] == "-" ? 0 : FactorOf(f[6][0]);
    file.Expect(secondary != primary, l.Number, "secondary equals primary");
    int high = 0;
    int last = 0;
    // Starting last at 0 makes an unknown letter (factor 0) fail, and requiring each factor to
    // exceed the previous one enforces the order and forbids repeats.
    for (const char c : f[7]) {
      const int factor = FactorOf(c);
      file.Expect(factor > last, l.Number, "high set must list D, I, S, C in order, once each");
      last = factor;
      // One bit per letter at factor-1: "DS" gives 1 | 4 = 5, and 15 would be all four.
      high |= 1 << (factor - 1);
    }
    file.Expect(high != 0 && high != 15, l.Number, "high set must hold one to three factors");
    file.Expect((high & (1 << (primary - 1))) != 0, l.Number, "primary not in the high set");
    file.Expect(secondary == 0 || (high & (1 << (secondary - 1))) != 0, l.Number,
                "secondary not in the high set");
    std::string condition;
    if (f[8] == "any") {
      condition = "Any";
    } else if (f[8] == "<=0") {
      condition = "AtMost0";
    } else if (f[8] == "<=15") {
      condition = "AtMost15";
    } else if (f[8] == ">=16") {
      condition = "AtLeast16";
    } else {
      // Fail never returns, so condition is always set when the row is written.
      file.Fail(l.Number, "condition must be any, <=0, <=15 or >=16");
    }
    // E.g. the fields "1 10 20 30 40 D I DI any" become {{10, 20, 30, 40}, 1, 2, 3,
    // ECondition::Any}, with the position as a trailing comment.
    out << "    {{" << rep[0] << ", " << rep[1] << ", " << rep[2] << ", " << rep[3] << "}, "
        << primary << ", " << secondary << ", " << high << ", ECondition::" << condition
        << "},  // " << l.Fields[0] << "\n";
  }
  out << "}};\n\n";
  return out.str();
}

// Writes two arrays from eight rows: the style names, and each sector's positions padded with
// zeros to eight entries. owner records which sector claimed each position 1..60 (index 0 unused),
// catching a position listed twice and, after the loop, one listed nowhere.
std::string SectorTables(const TDataFile& file) {
  file.ExpectRows(8);
  std::array<int, 61> owner{};
  std::ostringstream names, positions;
  names << "const std::array<const char*, kSectors> kSectorNames{\n";
  positions << "const std::array<std::array<uint8_t, kSectorMaxPositions>, kSectors> "
               "kSectorPositions{{\n";
  int expected = 1;
  for (const TLine& l : file.Lines()) {
    const auto& f = l.Fields;
    file.Expect(f.size() == 3, l.Number, "expected 3 fields");
    const int sector = file.Int(f[0], l.Number, 1, 8, "sector");
    file.Expect(sector == expected++, l.Number, "sectors must run 1..8 in order");
    file.Expect(!f[1].empty(), l.Number, "empty style name");
    for (const char c : f[1]) file.Expect(c >= 'A' && c <= 'Z', l.Number, "style name: A..Z only");
    // An empty list splits into one empty entry, which Int rejects as not a number.
    const std::vector<std::string> list = Split(f[2], ',');
    file.Expect(list.size() <= 8, l.Number, "more than 8 positions");
    names << "    \"" << f[1] << "\",\n";
    positions << "    {{";
    for (std::size_t i = 0; i < 8; ++i) {
      int p = 0;
      if (i < list.size()) {
        p = file.Int(list[i], l.Number, 1, 60, "position");
        file.Expect(owner[static_cast<std::size_t>(p)] == 0, l.Number,
                    "position " + list[i] + " is in two sectors");
        owner[static_cast<std::size_t>(p)] = sector;
      }
      positions << (i ? ", " : "") << p;
    }
    positions << "}},\n";
  }
  for (std::size_t p = 1; p <= 60; ++p) {
    // ExpectRows(8) above guarantees there is a last row to point at.
    file.Expect(owner[p] != 0, file.Lines().back().Number,
                "position " + std::to_string(p) + " is in no sector");
  }
  names << "};\n\n";
  positions << "}};\n\n";
  return names.str() + positions.str();
}

// Each of the 37 rows holds four factor groups of ten space-separated entries 1..10; a group of
// ten "-" marks the factor absent from that row and is written as ten zeros.
std::string FeatureTable(const TDataFile& file) {
  file.ExpectRows(37);
  std::ostringstream out;
  out << "const std::array<std::array<std::array<uint8_t, kSegments>, 4>, kFeatureRows> "
         "kFeatures{{\n";
  int expected = 1;
  for (const TLine& l : file.Lines()) {
    const auto& f = l.Fields;
    file.Expect(f.size() == 5, l.Number, "expected a row number and four factor groups");
    file.Expect(file.Int(f[0], l.Number, 1, 37, "row") == expected, l.Number,
                "rows must run 1..37 in order");
    out << "    {{";
    for (std::size_t g = 0; g < 4; ++g) {
      const std::vector<std::string> cells = Split(f[1 + g], ' ');
      file.Expect(cells.size() == 10, l.Number, "a factor group needs 10 entries");
      const auto dashes = std::count(cells.begin(), cells.end(), std::string("-"));
      file.Expect(dashes == 0 || dashes == 10, l.Number,
                  "a factor takes part in a row wholly or not at all");
      const bool absent = dashes == 10;
      out << (g ? ", " : "") << "{{";
      for (std::size_t s = 0; s < 10; ++s) {
        int value = 0;
        if (!absent) value = file.Int(cells[s], l.Number, 1, 10, "entry");
        out << (s ? ", " : "") << value;
      }
      out << "}}";
    }
    out << "}},  // " << expected << "\n";
    ++expected;
  }
  out << "}};\n\n";
  return out.str();
}

// Six dimensions, each with four strictly rising bounds 0..254; last starts at -1 so the first
// bound may be 0. The name column is only echoed as a comment in the output.
std::string ZoneTable(const TDataFile& file) {
  file.ExpectRows(6);
  std::ostringstream out;
  out << "const std::array<std::array<uint8_t, 4>, kValuesDimensions> kValuesZoneTops{{\n";
  int expected = 1;
  for (const TLine& l : file.Lines()) {
    const auto& f = l.Fields;
    file.Expect(f.size() == 6, l.Number, "expected dimension, name and four bounds");
    file.Expect(file.Int(f[0], l.Number, 1, 6, "dimension") == expected++, l.Number,
                "dimensions must run 1..6 in order");
    out << "    {{";
    int last = -1;
    for (std::size_t i = 0; i < 4; ++i) {
      const int top = file.Int(f[2 + i], l.Number, 0, 254, "bound");
      file.Expect(top > last, l.Number, "bounds must rise");
      last = top;
      out << (i ? ", " : "") << top;
    }
    out << "}},  // " << f[1] << "\n";
  }
  out << "}};\n";
  return out.str();
}

}  // namespace

// All five tables are built in memory first, so any fault throws before the output path is
// touched.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vta-derivedgen DATA_DIR OUTPUT.cpp\n";
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    const std::filesystem::path output = argv[2];
    std::ostringstream code;
    code << "// Generated by vta-derivedgen from src/records/data/*.tsv: edit those, not this.\n"
            "#include \"records/DerivedTables.h\"\n\n"
            "namespace Derived::Tables {\n\n"
         << WheelTable(TDataFile(dir / "wheel60.tsv"), "kWheel60", 60)
         << WheelTable(TDataFile(dir / "wheel48.tsv"), "kWheel48", 48)
         << SectorTables(TDataFile(dir / "sectors.tsv"))
         << FeatureTable(TDataFile(dir / "features.tsv"))
         << ZoneTable(TDataFile(dir / "values_zones.tsv")) << "\n}  // namespace Derived::Tables\n";
    // The temporary file sits beside the output, so the rename stays on one file system and
    // replaces any old output in one step.
    const std::filesystem::path temp = output.string() + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << code.str();
      // Closing before the state check makes a failed flush of buffered data show up as an error.
      out.close();
      if (!out) throw std::runtime_error(temp.string() + ": cannot be written");
    }
    std::filesystem::rename(temp, output);
  } catch (const std::exception& e) {
    std::cerr << "vta-derivedgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
