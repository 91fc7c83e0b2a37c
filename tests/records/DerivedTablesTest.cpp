// The derived-index tables as transcribed: the generated arrays hold exactly
// what the data files say (read back by Python's csv module), the rows make
// sense as a whole (round trips, coverage), and the generator refuses damaged
// data without leaving an output behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "records/DerivedTables.h"
#include "records/DerivedWheel.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using Derived::ECondition;
using Derived::TWheelRow;
namespace Tables = Derived::Tables;

// Gives the text each condition is written as in the wheel files. The Python script prints that
// column unchanged, so this must match the file exactly. "?" is returned only for a value outside
// the four listed enumerators.
const char* ConditionText(ECondition c) {
  switch (c) {
    case ECondition::Any:
      return "any";
    case ECondition::AtMost0:
      return "<=0";
    case ECondition::AtMost15:
      return "<=15";
    case ECondition::AtLeast16:
      return ">=16";
  }
  return "?";
}

// Prints one line per row in the script's order: the name, the row number from 1 (the file's first
// column), the four representative values, primary, secondary, high and condition. High is printed
// as a bitmask built the same way the script builds it: D=1, I=2, S=3, C=4 set bits 0..3, so "DI"
// gives 1|2 = 3.
template <std::size_t N>
std::string DumpWheel(const char* name, const std::array<TWheelRow, N>& table) {
  std::string out;
  for (std::size_t i = 0; i < N; ++i) {
    const TWheelRow& r = table[i];
    out += std::string(name) + " " + std::to_string(i + 1);
    for (const uint8_t p : r.Representative) out += " " + std::to_string(p);
    out += " " + std::to_string(r.Primary) + " " + std::to_string(r.Secondary) + " " +
           std::to_string(r.High) + " " + ConditionText(r.Condition) + "\n";
  }
  return out;
}

// The generated arrays in the form the Python script below prints.
std::string DumpGenerated() {
  // The sections are joined in the same order the script prints them: wheel60, wheel48, sectors,
  // features, zones. Reordering either side breaks the string comparison.
  std::string out = DumpWheel("wheel60", Tables::kWheel60) + DumpWheel("wheel48", Tables::kWheel48);
  for (std::size_t s = 0; s < Tables::kSectorNames.size(); ++s) {
    out += "sector " + std::to_string(s + 1) + " " + Tables::kSectorNames[s];
    for (const uint8_t p : Tables::kSectorPositions[s]) {
      // Zero entries fill unused slots and are skipped, so the line matches the comma-separated
      // list the script splits from sectors.tsv.
      if (p != 0) out += " " + std::to_string(p);
    }
    out += "\n";
  }
  for (std::size_t r = 0; r < Tables::kFeatures.size(); ++r) {
    out += "feature " + std::to_string(r + 1);
    for (const auto& factor : Tables::kFeatures[r]) {
      // An entry of 0 prints as "-", the file's mark for an absent entry. The script collapses
      // whitespace inside each group and joins groups with single spaces, so only the flat
      // sequence of entries is compared.
      for (const uint8_t v : factor) out += v == 0 ? " -" : " " + std::to_string(v);
    }
    out += "\n";
  }
  for (std::size_t d = 0; d < Tables::kValuesZoneTops.size(); ++d) {
    out += "zones " + std::to_string(d + 1);
    // The script prints the file's columns from the third on and skips the second, so only the
    // tops are compared.
    for (const uint8_t top : Tables::kValuesZoneTops[d]) out += " " + std::to_string(top);
    out += "\n";
  }
  return out;
}

// Reads each tab-separated file as ASCII and drops empty rows and rows whose first cell starts
// with '#'. It prints them in DumpGenerated's format, mapping factor letters through F and
// condition text unchanged.
constexpr const char* kReadDataFiles = R"(
import csv, os, sys
d = sys.argv[1]
def rows(name):
    with open(os.path.join(d, name), newline='', encoding='ascii') as f:
        return [r for r in csv.reader(f, delimiter='\t') if r and not r[0].startswith('#')]
F = {'D': 1, 'I': 2, 'S': 3, 'C': 4, '-': 0}
for name in ('wheel60', 'wheel48'):
    for r in rows(name + '.tsv'):
        high = sum(1 << (F[c] - 1) for c in r[7])
        print(name, *r[0:5], F[r[5]], F[r[6]], high, r[8])
for r in rows('sectors.tsv'):
    print('sector', r[0], r[1], *r[2].split(','))
for r in rows('features.tsv'):
    print('feature', r[0], *(' '.join(g.split()) for g in r[1:]))
for r in rows('values_zones.tsv'):
    print('zones', r[0], *r[2:])
)";

TEST(DerivedTables, GeneratedArraysHoldExactlyTheDataFiles) {
  // Compares the whole dump as one string; the data directory is passed to the script as argv[1].
  // On a mismatch both texts are shown.
  EXPECT_EQ(DumpGenerated(), testsupport::RunPython(kReadDataFiles, {VTA_DERIVED_DATA_DIR}));
}

// Each table's rows taken as a whole.
TEST(DerivedTables, EveryRepresentativeRowLandsOnItsOwnPosition) {
  // Row p is stored at index p-1. The representative is widened into an int array because the
  // wheel functions take std::array<int, 4>.
  for (int p = 1; p <= Tables::kWheel60Size; ++p) {
    const TWheelRow& row = Tables::kWheel60[static_cast<std::size_t>(p - 1)];
    std::array<int, 4> rep{};
    std::copy(row.Representative.begin(), row.Representative.end(), rep.begin());
    // Round trip: looking up a row's own representative must give back that row's position.
    EXPECT_EQ(Derived::WheelPosition60(rep), p) << "60-wheel row " << p;
    const Derived::TWheelShape shape = Derived::WheelShapeOf(rep);
    EXPECT_EQ(shape.Primary, row.Primary) << p;
    EXPECT_EQ(shape.Secondary, row.Secondary) << p;
    EXPECT_EQ(shape.High, row.High) << p;
  }
  // The 48-wheel rows are checked only for the round trip, not for their shape.
  for (int p = 1; p <= Tables::kWheel48Size; ++p) {
    const TWheelRow& row = Tables::kWheel48[static_cast<std::size_t>(p - 1)];
    std::array<int, 4> rep{};
    std::copy(row.Representative.begin(), row.Representative.end(), rep.begin());
    EXPECT_EQ(Derived::WheelPosition48(rep), p) << "48-wheel row " << p;
  }
}

// Every shape a graph can take (one to three factors at 50 or above, any
// order, e from 0 to 51, ties included) finds a row on both wheels, and that
// row agrees with the shape.
TEST(DerivedTables, EveryShapeThatCanOccurFindsARow) {
  // Eleven values per factor, so 11^4 = 14641 combinations in all, with values on both sides of 50
  // as the comment above describes.
  const int grid[] = {0, 30, 49, 50, 51, 52, 65, 66, 67, 68, 100};
  std::set<std::array<int, 4>> shapes;
  for (const int d : grid) {
    for (const int i : grid) {
      for (const int s : grid) {
        for (const int c : grid) {
          const std::array<int, 4> pos{d, i, s, c};
          const Derived::TWheelShape shape = Derived::WheelShapeOf(pos);
          const int p60 = Derived::WheelPosition60(pos);
          const int p48 = Derived::WheelPosition48(pos);
          // High 0 has no factor set and High 15 has all four bits set (1+2+4+8). Neither has a
          // row, so both wheels must return 0.
          if (shape.High == 0 || shape.High == 15) {
            EXPECT_EQ(p60, 0);
            EXPECT_EQ(p48, 0);
            continue;
          }
          // E is capped at 16, so all larger values count as one shape; the set records which
          // shapes the grid reached.
          shapes.insert({shape.High, shape.Primary, shape.Secondary, std::min(shape.E, 16)});
          // ASSERT stops at the first combination without a row, printing its four positions,
          // instead of indexing the tables with -1 below.
          ASSERT_NE(p60, 0) << d << " " << i << " " << s << " " << c;
          ASSERT_NE(p48, 0) << d << " " << i << " " << s << " " << c;
          for (const TWheelRow* row : {&Tables::kWheel60[static_cast<std::size_t>(p60 - 1)],
                                       &Tables::kWheel48[static_cast<std::size_t>(p48 - 1)]}) {
            EXPECT_EQ(row->Primary, shape.Primary);
            EXPECT_EQ(row->Secondary, shape.Secondary);
            EXPECT_EQ(row->High, shape.High);
          }
        }
      }
    }
  }
  // 4 single factors + 6 pairs x 2 orders + 4 triples x 6 orders, each pair
  // order with the e values the grid gives: the grid reached every shape.
  std::set<std::array<int, 3>> orders;
  for (const auto& s : shapes) orders.insert({s[0], s[1], s[2]});
  EXPECT_EQ(orders.size(), 4u + 12u + 24u);
}

TEST(DerivedTables, SectorsCoverPositionsOneToSixtyExactlyOnce) {
  // Indexed directly by position: 61 slots so that index 60 is valid, with slot 0 unused.
  std::array<int, 61> seen{};
  for (std::size_t s = 0; s < Tables::kSectorPositions.size(); ++s) {
    for (const uint8_t p : Tables::kSectorPositions[s]) {
      if (p == 0) continue;
      // Checked before the increment so that a position above 60 cannot write past the end of
      // seen.
      ASSERT_LE(p, 60);
      ++seen[p];
      EXPECT_EQ(Derived::Sector(p), static_cast<int>(s) + 1);
    }
  }
  for (std::size_t p = 1; p <= 60; ++p) EXPECT_EQ(seen[p], 1) << "position " << p;
  // Positions outside 1..60 belong to no sector and give 0.
  EXPECT_EQ(Derived::Sector(0), 0);
  EXPECT_EQ(Derived::Sector(61), 0);
  EXPECT_EQ(Derived::Sector(-1), 0);
  const char* names[] = {"CONDUCTOR", "PERSUADER",   "PROMOTER", "RELATER",
                         "SUPPORTER", "COORDINATOR", "ANALYZER", "IMPLEMENTOR"};
  for (int s = 1; s <= 8; ++s) EXPECT_STREQ(Derived::StyleName(s), names[s - 1]);
  // StyleName accepts 1..8; values outside that range give an empty string.
  EXPECT_STREQ(Derived::StyleName(0), "");
  EXPECT_STREQ(Derived::StyleName(9), "");
}

// Which factors take part in each row: all four in the feature rows, the
// listed ones in the job-indicator rows.
TEST(DerivedTables, FeatureRowsUseTheirFactorsOnly) {
  // One mask for each of rows 30..37, with bit f set when factor f takes part. For example, 0b0101
  // means factors 0 and 2. Row r reads jobFactors[r - 30].
  const int jobFactors[8] = {0b0101, 0b0010, 0b1010, 0b1010, 0b0001, 0b0110, 0b0110, 0b1111};
  for (int r = 1; r <= Tables::kFeatureRows; ++r) {
    int used = 0;
    for (int f = 0; f < 4; ++f) {
      const auto& entries =
          Tables::kFeatures[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(f)];
      // A factor counts as used when its first entry is nonzero; the HalfAbsentFactor case below
      // shows a factor must be absent entirely or not at all.
      if (entries[0] != 0) used |= 1 << f;
      for (const uint8_t v : entries) EXPECT_LE(v, 10);
    }
    // Rows 1..29 must use all four factors; later rows must match their listed mask exactly.
    EXPECT_EQ(used, r <= 29 ? 0b1111 : jobFactors[r - 30]) << "row " << r;
  }
}

// vta-derivedgen run on damaged copies of the data: exit 1, one message naming
// the file and line, no output file.
TEST(DerivedTables, GeneratorRefusesDamagedDataAndWritesNothing) {
  // Each case replaces the first occurrence of From with To in File. Message is a fragment the
  // generator's error line must contain.
  struct TCase {
    const char* Name;
    const char* File;
    std::string From;
    std::string To;
    const char* Message;
  };
  // Anchors beginning with "\n" match only at the start of a line, so the edit lands on the
  // intended row rather than on a value elsewhere.
  const TCase cases[] = {
      {"RowOutOfOrder", "wheel60.tsv", "\n3\t40\t70", "\n4\t40\t70", "in order"},
      {"PositionAbove100", "wheel48.tsv", "\n1\t70\t", "\n1\t170\t", "outside 0..100"},
      {"BadCondition", "wheel60.tsv", "DI\t<=0", "DI\t<0", "condition"},
      {"PrimaryNotHigh", "wheel60.tsv", "\tD\t-\tD\tany", "\tD\t-\tI\tany", "primary"},
      {"PositionInTwoSectors", "sectors.tsv", "1,10,11", "1,10,12", "two sectors"},
      {"FeatureEntry11", "features.tsv", "\n1\t10 10 9", "\n1\t11 10 9", "outside 1..10"},
      {"HalfAbsentFactor", "features.tsv", "\n31\t- - -", "\n31\t1 - -", "wholly"},
      {"MissingRow", "features.tsv", "\n37\t", "\n#37\t", "rows"},
      {"FallingBounds", "values_zones.tsv", "39\t46", "47\t46", "rise"},
  };
  // Each case gets a fresh temporary directory and copy, so earlier damage does not carry into
  // later cases.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TTempDir dir;
    std::filesystem::copy(VTA_DERIVED_DATA_DIR, dir.Path() + "/data");
    const std::string path = dir.Path() + "/data/" + c.File;
    std::string text = dir.Read(std::string("data/") + c.File);
    const std::size_t at = text.find(c.From);
    // If the anchor is missing from the data, the case stops here instead of running the generator
    // on undamaged data.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.From.size(), c.To);
    dir.Write(std::string("data/") + c.File, text);
    const testsupport::TProgramRun run =
        testsupport::RunProgram({VTA_DERIVEDGEN_PATH, dir.Path() + "/data", dir.File("out.cpp")});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.ErrLine().find(c.File), std::string::npos) << run.ErrLine();
    EXPECT_NE(run.ErrLine().find(c.Message), std::string::npos) << run.ErrLine();
    // Neither the output nor its ".tmp" staging file may remain after a refusal.
    EXPECT_FALSE(dir.Exists("out.cpp"));
    EXPECT_FALSE(dir.Exists("out.cpp.tmp"));
  }
  // The untouched copy goes through.
  testsupport::TTempDir dir;
  // The undamaged data directory must succeed, which shows the failures above come from the edits.
  // The error output is printed if it does not.
  const testsupport::TProgramRun run =
      testsupport::RunProgram({VTA_DERIVEDGEN_PATH, VTA_DERIVED_DATA_DIR, dir.File("out.cpp")});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(dir.Exists("out.cpp"));
}

}  // namespace
