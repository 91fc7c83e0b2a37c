/*
 * Checks how group statistics are tallied from respondent record images and how they are printed.
 * Respondent writes an image with program, sex, statistics bit and the four Most and four Least
 * counts, and SetOf maps its program to an instrument set. CountStatistics takes the records, a
 * statistics kind, an include-all switch and that mapping, and returns counts split by sex, with
 * Total() summing the sexes. PatternLetters and PatternIndex map between pattern numbers and their
 * factor letters. Percent, FactorCell and GroupTableLines turn a TGroupCounts into the fixed-pitch
 * lines of the table.
 */
#include "group/Statis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "records/ScoreORB.h"

namespace {

using group::TStatsKind;

// Programs 1..9 stand for instrument sets 1..9 here.
int SetOf(int16_t program) {
  // Any other program yields set 0, so a record of it belongs to no set.
  return program >= 1 && program <= 9 ? program : 0;
}

// Builds a respondent image with Most counts in bytes 363..366 and Least counts in 367..370,
// factor by factor in D I S C order; `counted` sets the include-in-statistics bit. The default
// Least counts serve tests that vary only Most.
TRecImage Respondent(int16_t program, uint8_t sex, bool counted, std::array<uint8_t, 4> most,
                     std::array<uint8_t, 4> least = {3, 4, 8, 7}) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetProgNo(program);
  image.SetSex(sex);
  image.SetStatusBit(kStatusIncludeInStatistics, counted);
  for (std::size_t f = 0; f < 4; ++f) {
    image.SetU8(363 + f, most[f]);
    image.SetU8(367 + f, least[f]);
  }
  return image;
}

// The tables' pattern entries by their letters.
int Pattern(std::string_view letters) {
  // Walks every pattern index and compares its letters, spelt with D I S C, to `letters`; yields
  // -1 when no entry matches.
  for (int p = 0; p < group::kPatternCount; ++p) {
    if (group::PatternLetters(p, "DISC") == letters) return p;
  }
  return -1;
}

// The men's Most counts put them in pattern D and the woman's put her in ISC, as the expectations
// show. Window and Disc both take set 1, so the loop checks that each kind gives the same tallies.
TEST(GroupStatis, TwoMenAndAWomanOnGraphOne) {
  const std::vector<TRecImage> group{Respondent(1, 1, true, {20, 1, 2, 1}),
                                     Respondent(1, 1, true, {20, 1, 2, 1}),
                                     Respondent(1, 0, true, {5, 10, 5, 4})};
  for (const TStatsKind kind : {TStatsKind::Window, TStatsKind::Disc}) {
    const group::TStatsCounts counts = group::CountStatistics(group, kind, false, SetOf);
    const auto d = static_cast<std::size_t>(Pattern("D"));
    const auto isc = static_cast<std::size_t>(Pattern("ISC"));
    EXPECT_EQ(counts.Male.Graphs[0].Patterns[d], 2);
    EXPECT_EQ(counts.Male.Graphs[0].Patterns[isc], 0);
    EXPECT_EQ(counts.Female.Graphs[0].Patterns[isc], 1);
    const group::TGroupCounts total = counts.Total();
    EXPECT_EQ(total.Count, 3);
    EXPECT_EQ(total.Graphs[0].Patterns[d], 2);
    EXPECT_EQ(total.Graphs[0].Patterns[isc], 1);
    // High counts, per factor, the records with that factor in their pattern: D from the two men,
    // and I, S and C from the woman, giving {2, 1, 1, 1}.
    EXPECT_EQ(total.Graphs[0].High, (std::array<int32_t, 4>{2, 1, 1, 1}));
  }
}

// Fixes the pattern table's order: the four single factors, the six pairs, the four triples, all
// four, and the empty pattern last at index 15. PatternIndex must invert PatternLetters for every
// entry.
TEST(GroupStatis, PatternOrderIsTheTablesOrder) {
  const std::vector<std::string> expected{"D",  "I",  "S",   "C",   "DI",  "DS",  "DC",   "IS",
                                          "IC", "SC", "DIS", "DIC", "DSC", "ISC", "DISC", ""};
  for (int p = 0; p < group::kPatternCount; ++p) {
    EXPECT_EQ(group::PatternLetters(p, "DISC"), expected[static_cast<std::size_t>(p)]);
    std::array<bool, 4> above{};
    for (const char c : expected[static_cast<std::size_t>(p)]) {
      // Turns the letters into per-factor above flags by their place in DISC; the empty entry
      // leaves all four false, which must map to the last index.
      above[std::string_view("DISC").find(c)] = true;
    }
    EXPECT_EQ(group::PatternIndex(above), p);
  }
}

// Which records each kind takes, and what it counts as excluded.
TEST(GroupStatis, InclusionByKindSetAndStatisticsBit) {
  struct TCase {
    TStatsKind Kind;
    bool IncludeAll;
    int16_t Set;
    bool Counted;
    int32_t Included;
    int32_t Excluded;
  };
  // A record of a set the kind does not take is neither included nor excluded: Window takes set 1
  // but not 5 or 6, Disc takes 5 and 9 but not 6, and the values wheel takes 2 but not 1.
  // Include-all lets an unticked record in for Disc and Wheel48 but not for Window; without it, an
  // unticked record of a taken set counts as excluded.
  const TCase cases[] = {
      {TStatsKind::Window, false, 1, true, 1, 0},
      {TStatsKind::Window, false, 1, false, 0, 1},
      {TStatsKind::Window, true, 1, false, 0, 1},  // the window has no include-all
      {TStatsKind::Window, false, 6, true, 0, 0},
      {TStatsKind::Window, false, 5, true, 0, 0},
      {TStatsKind::Disc, false, 5, true, 1, 0},
      {TStatsKind::Disc, false, 9, false, 0, 1},
      {TStatsKind::Disc, true, 9, false, 1, 0},
      {TStatsKind::Disc, true, 6, false, 0, 0},
      {TStatsKind::Wheel60, false, 1, false, 0, 1},
      {TStatsKind::Wheel48, true, 5, false, 1, 0},
      {TStatsKind::ValuesWheel, false, 2, true, 1, 0},
      {TStatsKind::ValuesWheel, false, 1, true, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Kind)) + " set " + std::to_string(c.Set) +
                 (c.Counted ? " counted" : " not counted") + (c.IncludeAll ? " all" : ""));
    const group::TStatsCounts counts = group::CountStatistics(
        {Respondent(c.Set, 1, c.Counted, {10, 5, 6, 3})}, c.Kind, c.IncludeAll, SetOf);
    // Selected counts every record handed in, whether it ends up included, excluded or ignored.
    EXPECT_EQ(counts.Selected, 1);
    EXPECT_EQ(counts.Total().Count, c.Included);
    EXPECT_EQ(counts.Excluded, c.Excluded);
    if (c.Included == 0) {
      // An excluded record adds nothing else.
      const group::TGroupCounts total = counts.Total();
      for (const group::TGraphCounts& graph : total.Graphs) {
        EXPECT_EQ(std::accumulate(graph.Patterns.begin(), graph.Patterns.end(), 0), 0);
      }
    }
  }
}

// Only sex byte 1 is male; 0 and 7 both fall to Female, so Female.Count is 2.
TEST(GroupStatis, AnySexOtherThanOneIsFemale) {
  const group::TStatsCounts counts = group::CountStatistics(
      {Respondent(1, 0, true, {10, 5, 6, 3}), Respondent(1, 7, true, {10, 5, 6, 3}),
       Respondent(1, 1, true, {10, 5, 6, 3})},
      TStatsKind::Disc, false, SetOf);
  EXPECT_EQ(counts.Male.Count, 1);
  EXPECT_EQ(counts.Female.Count, 2);
}

// Every included record adds exactly 1 to the diagonal of each graph and at
// most one more cell of the same row; the total is the sum of the sexes.
TEST(GroupStatis, SlotMatrixCountsEachRecordOnceOnTheDiagonal) {
  std::vector<TRecImage> group;
  // Every "Most" pattern of a small grid, both sexes, with varied "Least".
  for (uint8_t d = 0; d <= 20; d += 4) {
    for (uint8_t i = 0; i <= 17; i += 4) {
      for (uint8_t s = 0; s <= 19; s += 6) {
        const uint8_t c = static_cast<uint8_t>((d + i + s) % 16);
        // Sex is 1 for D values 0, 8 and 16, so both sexes are present and Total() has to add
        // them.
        group.push_back(Respondent(1, static_cast<uint8_t>(d % 8 == 0), true, {d, i, s, c},
                                   {static_cast<uint8_t>(c % 10), 3, static_cast<uint8_t>(i % 19),
                                    static_cast<uint8_t>(d % 16)}));
      }
    }
  }
  const group::TStatsCounts counts = group::CountStatistics(group, TStatsKind::Disc, false, SetOf);
  ASSERT_EQ(counts.Damaged, 0);
  const group::TGroupCounts total = counts.Total();
  ASSERT_EQ(total.Count, static_cast<int32_t>(group.size()));
  for (const group::TGraphCounts& graph : total.Graphs) {
    int32_t diagonal = 0;
    int32_t offDiagonal = 0;
    // Sums the diagonal across slots and, per row, the off-diagonal cells; a row's off-diagonal
    // sum may not exceed its diagonal, since each record adds at most one off-diagonal cell to its
    // own row.
    for (std::size_t p = 0; p < group::kSlotCount; ++p) {
      diagonal += graph.Slots[p][p];
      int32_t row = 0;
      for (std::size_t s = 0; s < group::kSlotCount; ++s) {
        if (s != p) row += graph.Slots[p][s];
      }
      EXPECT_LE(row, graph.Slots[p][p]);
      offDiagonal += row;
    }
    // Each of the 120 records adds one to the diagonal and one to Patterns, and at most one
    // off-diagonal cell.
    EXPECT_EQ(diagonal, total.Count);
    EXPECT_LE(offDiagonal, total.Count);
    EXPECT_EQ(std::accumulate(graph.Patterns.begin(), graph.Patterns.end(), 0), total.Count);
  }
}

// Counts off the plotting tables: left out whole, counted as damaged.
TEST(GroupStatis, RecordsOffThePlottingTablesAreDamaged) {
  // The first record's Most D of 30 and the second's Least S of 40 lie off the plotting tables for
  // each of these kinds. Both records are dropped whole, so the damaged woman leaves Female.Count
  // at 0 and only the third record is counted.
  for (const TStatsKind kind : {TStatsKind::Disc, TStatsKind::Wheel60, TStatsKind::Wheel48}) {
    const group::TStatsCounts counts =
        group::CountStatistics({Respondent(1, 1, true, {30, 1, 2, 1}),
                                Respondent(1, 0, true, {5, 10, 5, 4}, {2, 2, 40, 2}),
                                Respondent(1, 1, true, {10, 5, 6, 3})},
                               kind, false, SetOf);
    EXPECT_EQ(counts.Damaged, 2);
    EXPECT_EQ(counts.Total().Count, 1);
    EXPECT_EQ(counts.Female.Count, 0);
  }
}

TEST(GroupStatis, PercentRoundsCountOverBasePlusAFraction) {
  struct TCase {
    int32_t Count, Base, Percent;
  };
  // Halves round up and a base of zero or below yields 0: 1 of 8 is 12.5 and gives 13, 3 of 8 is
  // 37.5 and gives 38, 1 of 200 is 0.5 and gives 1, while 1 of 400 is 0.25 and gives 0.
  const TCase cases[] = {{1, 2, 50},  {1, 3, 33},  {2, 3, 67}, {1, 8, 13}, {3, 8, 38},
                         {1, 200, 1}, {5, 5, 100}, {0, 5, 0},  {1, 0, 0},  {4, -1, 0},
                         {7, 9, 78},  {1, 7, 14},  {1, 400, 0}};
  for (const TCase& c : cases) {
    EXPECT_EQ(group::Percent(c.Count, c.Base), c.Percent) << c.Count << "/" << c.Base;
  }
}

TEST(GroupStatis, FactorCellsFillTheirFields) {
  // The letter, '=', the percent and '%' fill seven columns, and 'n=' plus the count fills six. A
  // count wider than four digits widens the cell instead of being cut, as 12345 shows.
  EXPECT_EQ(group::FactorCell('D', 50, 2), "D=50%  n=2   ");
  EXPECT_EQ(group::FactorCell('I', 0, 0), "I=0%   n=0   ");
  EXPECT_EQ(group::FactorCell('C', 100, 12), "C=100% n=12  ");
  EXPECT_EQ(group::FactorCell('S', 100, 12345), "S=100% n=12345");
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(GroupStatis, TableLinesOfTheEdgeCaseGroup) {
  const group::TStatsCounts counts = group::CountStatistics(
      {Respondent(1, 1, true, {20, 1, 2, 1}), Respondent(1, 1, true, {20, 1, 2, 1}),
       Respondent(1, 0, true, {5, 10, 5, 4})},
      TStatsKind::Window, false, SetOf);
  // The lines start with the label and the N line. The H and L rows give each factor's percent of
  // N with its count, and each pattern row gives its count and percent: here 2 of 3 prints as 67%
  // and 1 of 3 as 33%.
  const std::vector<std::string> lines =
      group::GroupTableLines(counts.Total(), "Total", "DISC", nullptr);
  EXPECT_EQ(lines[0], "Total");
  EXPECT_EQ(lines[1], "N = 3");
  EXPECT_TRUE(HasLine(lines, "H  D=67%  n=2    I=33%  n=1    S=33%  n=1    C=33%  n=1   "));
  EXPECT_TRUE(HasLine(lines, "L  D=33%  n=1    I=67%  n=2    S=67%  n=2    C=67%  n=2   "));
  EXPECT_TRUE(HasLine(lines, "D                               2      67%"));
  EXPECT_TRUE(HasLine(lines, "ISC                             1      33%"));
  // The letters are the program's.
  const std::vector<std::string> other =
      group::GroupTableLines(counts.Total(), "Total", "ABCD", nullptr);
  EXPECT_TRUE(HasLine(other, "H  A=67%  n=2    B=33%  n=1    C=33%  n=1    D=33%  n=1   "));
  // Every line fits the fixed-pitch page (at most 64 columns).
  for (const std::string& line : lines) EXPECT_LE(line.size(), 64U) << line;
}

TEST(GroupStatis, AGroupWithNoneIncludedPrintsZeros) {
  const group::TStatsCounts counts = group::CountStatistics(
      {Respondent(1, 1, false, {20, 1, 2, 1})}, TStatsKind::Window, false, SetOf);
  EXPECT_EQ(counts.Excluded, 1);
  const std::vector<std::string> lines =
      group::GroupTableLines(counts.Total(), "Total", "DISC", nullptr);
  EXPECT_EQ(lines[1], "N = 0");
  EXPECT_TRUE(HasLine(lines, "H  D=0%   n=0    I=0%   n=0    S=0%   n=0    C=0%   n=0   "));
  EXPECT_TRUE(HasLine(lines, "L  D=0%   n=0    I=0%   n=0    S=0%   n=0    C=0%   n=0   "));
  for (const std::string& line : lines) {
    // No percentage other than 0 anywhere.
    for (std::size_t at = line.find('%'); at != std::string::npos; at = line.find('%', at + 1)) {
      EXPECT_EQ(line[at - 1], '0') << line;
      if (at >= 2) {
        EXPECT_TRUE(line[at - 2] == ' ' || line[at - 2] == '=') << line;
      }
    }
  }
}

TEST(GroupStatis, WheelCountsSumToTheRecordsWithAPosition) {
  std::vector<TRecImage> group;
  for (uint8_t d = 0; d <= 20; d += 5) {
    for (uint8_t i = 0; i <= 17; i += 3) {
      group.push_back(Respondent(
          5, static_cast<uint8_t>(i % 2), true, {d, i, static_cast<uint8_t>((d + i) % 19), 4},
          {static_cast<uint8_t>(i % 21), 4, 6, static_cast<uint8_t>(d % 16)}));
    }
  }
  for (const TStatsKind kind : {TStatsKind::Wheel60, TStatsKind::Wheel48}) {
    const group::TStatsCounts counts = group::CountStatistics(group, kind, false, SetOf);
    const group::TGroupCounts total = counts.Total();
    ASSERT_EQ(total.Count, static_cast<int32_t>(group.size()));
    const std::size_t positions = kind == TStatsKind::Wheel60 ? 60 : 48;
    ASSERT_EQ(total.Graph1.size(), positions);
    ASSERT_EQ(total.Graph2.size(), positions);
    // For each graph, the records on the wheel's positions plus those in None account for every
    // included record.
    EXPECT_EQ(std::accumulate(total.Graph1.begin(), total.Graph1.end(), 0) + total.None[0],
              total.Count);
    EXPECT_EQ(std::accumulate(total.Graph2.begin(), total.Graph2.end(), 0) + total.None[1],
              total.Count);
    // Some land on the wheel, and the sexes add up.
    EXPECT_GT(total.None[0], -1);
    EXPECT_LT(total.None[0], total.Count);
    EXPECT_EQ(counts.Male.Count + counts.Female.Count, total.Count);
  }
}

TEST(GroupStatis, ValuesWheelCountsTheFirstThreeValues) {
  // Builds a program 2 record whose six values totals sit in bytes 395..400. Its Most counts stay
  // zero, and the record is still included for the values wheel, as the Count of 3 shows.
  auto values = [](uint8_t sex, std::array<uint8_t, 6> totals) {
    TRecImage image = Respondent(2, sex, true, {});
    for (std::size_t d = 0; d < 6; ++d) image.SetU8(395 + d, totals[d]);
    return image;
  };
  const group::TStatsCounts counts = group::CountStatistics(
      {values(1, {60, 50, 40, 30, 20, 10}), values(0, {10, 20, 30, 40, 50, 60}),
       values(0, {60, 50, 40, 30, 20, 10})},
      TStatsKind::ValuesWheel, false, SetOf);
  const group::TGroupCounts total = counts.Total();
  EXPECT_EQ(total.Count, 3);
  // First, Second and Third count, per value index, the records whose highest, second and third
  // totals sit there. The two descending records give indexes 0, 1 and 2, and the ascending one
  // gives 5, 4 and 3.
  EXPECT_EQ(total.Values.First, (std::array<int32_t, 6>{2, 0, 0, 0, 0, 1}));
  EXPECT_EQ(total.Values.Second, (std::array<int32_t, 6>{0, 2, 0, 0, 1, 0}));
  EXPECT_EQ(total.Values.Third, (std::array<int32_t, 6>{0, 0, 2, 1, 0, 0}));
  EXPECT_EQ(counts.Male.Values.First, (std::array<int32_t, 6>{1, 0, 0, 0, 0, 0}));
}

TEST(GroupStatis, EmptyGroupCountsNothing) {
  // No records: nothing is selected and nothing is counted, and the call does not fail.
  const group::TStatsCounts counts = group::CountStatistics({}, TStatsKind::Disc, false, SetOf);
  EXPECT_EQ(counts.Selected, 0);
  EXPECT_EQ(counts.Total().Count, 0);
}

}  // namespace
