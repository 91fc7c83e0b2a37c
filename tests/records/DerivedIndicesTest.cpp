// Style classification, wheel positions, feature indices, job indicators,
// values results and work-environment positions: the published cases, the
// rules a slip would break, exact arithmetic checked by Python's decimal
// module, and every set of counts the scoring can produce.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "records/DerivedFeatures.h"
#include "records/DerivedHAB.h"
#include "records/DerivedStyle.h"
#include "records/DerivedValues.h"
#include "records/DerivedWheel.h"
#include "records/DiscValues.h"
#include "records/ScoreORB.h"
#include "support/Python.h"

namespace {

using Derived::TGraphBlock;

TGraphBlock Classified(int graph, std::array<int, 4> values, bool option) {
  TGraphBlock block;
  block.Graph = graph;
  block.Value = values;
  Derived::Classify(block, option);
  return block;
}

// ---------------------------------------------------------------- style

TEST(DerivedStyle, SlotsBonusesAndTiesDecideTheClassification) {
  struct {
    const char* Name;
    int Graph;
    std::array<int, 4> Values;
    bool Option;
    int Primary, Secondary, TopAbove, TopOverall;
  } const cases[] = {
      // Published: only D above the midline; its slot gains 0.25 and leads.
      {"OnlyDAbove", 1, {20, 1, 2, 1}, true, 1, 8, 1, 1},
      // D 7 alone above: slot 1 = 0.21875 loses to C below (0.40625) unless
      // the 0.25 bonus is added.
      {"BonusOfTheOnlyFactorAbove", 1, {7, 3, 4, 3}, true, 1, 8, 1, 1},
      // Three above (D, I, S): C 3 alone below gains 0.25 and leads.
      {"BonusOfTheOnlyFactorBelow", 1, {7, 4, 5, 3}, true, 8, 2, 2, 8},
      // D and C below with equal codes (45): C below (priority 5) beats D
      // below (priority 8).
      {"CBelowBeatsDBelowOnATie", 2, {8, 4, 6, 8}, true, 8, 5, 2, 8},
      // Option clear: primary is the top slot above; secondary the top overall.
      {"OptionClearPrimaryAbove", 2, {8, 4, 6, 8}, false, 2, 8, 2, 8},
      // Option clear, the top overall is the top above: secondary is the next.
      {"OptionClearTopIsAbove", 1, {20, 1, 2, 1}, false, 1, 8, 1, 1},
      // Every factor below on graph III, I and S with codes 0: with no slot
      // above, the top above is slot 1 (empty).
      {"GraphThreeAllBelow", 3, {0, -21, -21, -3}, true, 8, 5, 1, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TGraphBlock b = Classified(c.Graph, c.Values, c.Option);
    ASSERT_TRUE(b.Available);
    EXPECT_EQ(b.Primary, c.Primary);
    EXPECT_EQ(b.Secondary, c.Secondary);
    EXPECT_EQ(b.TopAbove, c.TopAbove);
    EXPECT_EQ(b.TopOverall, c.TopOverall);
    for (int f = 1; f <= 4; ++f) {
      const auto i = static_cast<std::size_t>(f - 1);
      EXPECT_EQ(b.Position[i], *Disc::PlotPosition(c.Graph, f, c.Values[i]));
    }
  }
}

// Graph I takes the first option, graphs II and III the second.
TEST(DerivedStyle, EachGraphTakesItsOption) {
  const TORBScores counts{{7, 4, 5, 3}, {15, 1, 1, 1}};
  for (const bool option1 : {true, false}) {
    for (const bool option23 : {true, false}) {
      const auto blocks = Derived::ClassifyAll(counts, option1, option23);
      const std::array<int, 4> most{7, 4, 5, 3}, least{15, 1, 1, 1}, diff{-8, 3, 4, 2};
      const TGraphBlock expected[3] = {Classified(1, most, option1), Classified(2, least, option23),
                                       Classified(3, diff, option23)};
      for (std::size_t g = 0; g < 3; ++g) {
        EXPECT_EQ(blocks[g].Primary, expected[g].Primary) << g;
        EXPECT_EQ(blocks[g].Secondary, expected[g].Secondary) << g;
      }
    }
  }
  // The options make a difference on both graphs.
  EXPECT_NE(Classified(1, {7, 4, 5, 3}, true).Primary, Classified(1, {7, 4, 5, 3}, false).Primary);
  EXPECT_NE(Classified(2, {15, 1, 1, 1}, true).Primary,
            Classified(2, {15, 1, 1, 1}, false).Primary);
}

TEST(DerivedStyle, MidlinesAndPriorities) {
  // Graph I and III rise with the value, graph II falls.
  EXPECT_TRUE(Derived::AboveMidline(1, 1, 7));
  EXPECT_FALSE(Derived::AboveMidline(1, 1, 6));
  EXPECT_TRUE(Derived::AboveMidline(2, 1, 5));
  EXPECT_FALSE(Derived::AboveMidline(2, 1, 6));
  EXPECT_TRUE(Derived::AboveMidline(3, 4, -2));
  EXPECT_FALSE(Derived::AboveMidline(3, 4, -3));
  EXPECT_FALSE(Derived::AboveMidline(4, 1, 50));
  const int expected[] = {0, 1, 2, 3, 4, 8, 6, 7, 5, 0};
  for (int s = 0; s <= 9; ++s) EXPECT_EQ(Derived::SlotPriority(s), expected[s]) << s;
}

// Damaged values (a count above 21, a difference outside -21..20, a bad
// graph) are never looked up: the graph is not available, its results are 0.
TEST(DerivedStyle, ValuesOffTheTablesLeaveTheGraphUnavailable) {
  const struct {
    int Graph;
    std::array<int, 4> Values;
  } cases[] = {{1, {22, 0, 0, 0}},  {2, {0, 0, 0, 200}}, {3, {21, 0, 0, 0}},
               {3, {0, -22, 0, 0}}, {1, {-1, 0, 0, 0}},  {0, {1, 1, 1, 1}}};
  for (const auto& c : cases) {
    TGraphBlock b = Classified(c.Graph, c.Values, true);
    EXPECT_FALSE(b.Available);
    EXPECT_EQ(b.Primary + b.Secondary + b.TopAbove + b.TopOverall, 0);
  }
  const auto all = Derived::ClassifyAll(TORBScores{{200, 1, 1, 1}, {1, 1, 1, 1}}, true, false);
  EXPECT_FALSE(all[0].Available);
  EXPECT_TRUE(all[1].Available);
  EXPECT_FALSE(all[2].Available);
}

// The slot value: t / 10.666667 + o / 64.000002 rounded half-even to 7
// decimals, recomputed by Python's decimal module for every slot that can
// occur (codes up to 210, plus 10 above the midline).
TEST(DerivedStyle, SlotValuesAgreeWithPythonDecimal) {
  std::string ours;
  for (int n = 0; n <= 230; ++n) ours += std::to_string(Derived::SlotUnits(n)) + "\n";
  EXPECT_EQ(ours, testsupport::RunPython(R"(
from decimal import Decimal, getcontext, ROUND_HALF_EVEN
getcontext().prec = 60
for n in range(231):
    v = Decimal(n // 10) / Decimal('10.666667') + Decimal(n % 10) / Decimal('64.000002')
    print(int((v.quantize(Decimal('1e-7'), rounding=ROUND_HALF_EVEN) * 10**7)) if n else 0)
)"));
}

// ---------------------------------------------------------------- wheel

TEST(DerivedWheel, PublishedPositionsAndNoPosition) {
  struct {
    std::array<int, 4> Positions;
    int Position60;
    int Sector;
  } const cases[] = {
      {{70, 40, 30, 40}, 1, 1},     {{70, 70, 35, 35}, 2, 2}, {{75, 40, 30, 55}, 10, 1},
      {{70, 35, 35, 65}, 9, 8},     {{50, 50, 50, 50}, 0, 0}, {{49, 0, 10, 49}, 0, 0},
      {{100, 100, 100, 100}, 0, 0},
  };
  for (const auto& c : cases) {
    const int p = Derived::WheelPosition60(c.Positions);
    EXPECT_EQ(p, c.Position60);
    EXPECT_EQ(Derived::Sector(p), c.Sector);
  }
  EXPECT_STREQ(Derived::StyleName(Derived::Sector(1)), "CONDUCTOR");
  EXPECT_EQ(Derived::WheelShapeOf({75, 40, 30, 55}).E, 20);
  EXPECT_EQ(Derived::WheelShapeOf({70, 35, 35, 65}).E, 5);
  // e = 15 and 16 on either side of the split.
  EXPECT_EQ(Derived::WheelPosition60({65, 30, 30, 50}), 9);
  EXPECT_EQ(Derived::WheelPosition60({66, 30, 30, 50}), 10);
  EXPECT_EQ(Derived::WheelPosition48({65, 30, 30, 50}), 1);
  EXPECT_EQ(Derived::WheelPosition48({66, 30, 30, 50}), 2);
  EXPECT_EQ(Derived::WheelPosition48({50, 50, 50, 50}), 0);
  EXPECT_EQ(Derived::WheelPosition48({0, 0, 0, 0}), 0);
}

// ---------------------------------------------------------------- features

TEST(DerivedFeatures, MeansOfTheFactorsEntriesBySegment) {
  // All four counts in segment 1 on graph I (D 16, I 10, S 12, C 9): row 1
  // reads 10, 9, 2, 2 -> 5.75; row 13 reads 3, 3, 10, 10 -> 6.5.
  const auto specific = Derived::SpecificFeatures({16, 10, 12, 9}, 1, false);
  const auto general = Derived::GeneralFeatures({16, 10, 12, 9}, 1, false);
  ASSERT_TRUE(specific && general);
  EXPECT_EQ((*specific)[0], 5.75);
  EXPECT_EQ((*general)[0], 6.5);
  const auto halved = Derived::SpecificFeatures({16, 10, 12, 9}, 1, true);
  EXPECT_EQ((*halved)[0], 2.875);
  // Graph II reads the "Least" segments: counts 0 are segment 1 there, row 12
  // (the last specific feature) reads 2, 2, 10, 10 -> 6.
  const auto natural = Derived::SpecificFeatures({0, 0, 0, 0}, 2, false);
  EXPECT_EQ((*natural)[11], 6.0);
  // Row 29 (the last general feature) at segment 10 of each factor.
  const auto low = Derived::GeneralFeatures({0, 0, 24, 0}, 1, false);
  ASSERT_TRUE(low);  // graph I S count 24 is segment 1, the counts 0 segment 10
  EXPECT_EQ((*low)[16], (10 + 10 + 10 + 3) / 4.0);
}

// A count without a segment (above 24: a damaged record) never indexes the
// table; nor does a graph other than I and II.
TEST(DerivedFeatures, CountsWithoutASegmentAreNotAvailable) {
  EXPECT_FALSE(Derived::SpecificFeatures({25, 0, 0, 0}, 1, false));
  EXPECT_FALSE(Derived::GeneralFeatures({0, 0, 0, 255}, 2, false));
  EXPECT_FALSE(Derived::SpecificFeatures({0, -1, 0, 0}, 1, false));
  EXPECT_FALSE(Derived::SpecificFeatures({1, 1, 1, 1}, 3, false));
  EXPECT_TRUE(Derived::SpecificFeatures({24, 24, 24, 24}, 2, false));
}

TEST(DerivedFeatures, JobIndicatorZonesAndMeans) {
  const struct {
    int Position;
    int Zone;
  } zones[] = {{0, 10}, {10, 10}, {11, 9},  {20, 9},     {50, 6},  {51, 5}, {90, 2},
               {91, 1}, {100, 1}, {-5, 10}, {-1000, 10}, {101, 1}, {250, 1}};
  for (const auto& z : zones) EXPECT_EQ(Derived::JobZone(z.Position), z.Zone) << z.Position;

  // Published: every factor at 95 reads segment 1 of each taking part.
  const Derived::TJobIndicators top = Derived::JobIndicators({95, 95, 95, 95});
  const double expected[8] = {5.5, 9.0, 5.0, 5.5, 10.0, 5.5, 10.0, 5.5};
  for (std::size_t j = 0; j < 8; ++j) EXPECT_EQ(top[j], expected[j]) << j + 1;
  // Positions off 0..100 fall into the nearest zone.
  EXPECT_EQ(Derived::JobIndicators({130, 101, 250, 100}), top);
  EXPECT_EQ(Derived::JobIndicators({-3, -40, 0, -1}), Derived::JobIndicators({0, 0, 0, 0}));
  // Zone 10 everywhere: row 30 reads D 1 and S 10 -> 5.5; row 33 I 10, C 3 -> 6.5.
  const Derived::TJobIndicators bottom = Derived::JobIndicators({5, 5, 5, 5});
  EXPECT_EQ(bottom[0], 5.5);
  EXPECT_EQ(bottom[3], 6.5);
  // Zones 3, 3, 8, 8: row 32 reads I 2 and C 3; row 37 reads 9, 9, 9, 8.
  const Derived::TJobIndicators mixed = Derived::JobIndicators({71, 75, 25, 30});
  EXPECT_EQ(mixed[2], 2.5);
  EXPECT_EQ(mixed[7], 8.75);
}

// ---------------------------------------------------------------- values

TEST(DerivedValues, RanksLevelsAndTies) {
  struct {
    const char* Name;
    std::array<int, 6> Totals;
    std::array<int, 6> Rank;
    std::array<int, 6> Level;
  } const cases[] = {
      // Published: all equal -> utilitarian, theoretical, individualistic,
      // traditional, aesthetic, social.
      {"AllEqual", {42, 42, 42, 42, 42, 42}, {2, 1, 5, 6, 3, 4}, {2, 2, 3, 3, 3, 3}},
      // Utilitarian keeps level 2 at rank 3; the others fall to 3 there.
      {"UtilitarianAtRankThree", {50, 45, 30, 52, 40, 35}, {2, 3, 6, 1, 4, 5}, {2, 2, 4, 2, 3, 4}},
      {"ThirdIsLevelThree", {45, 50, 30, 52, 40, 35}, {3, 2, 6, 1, 4, 5}, {3, 2, 4, 2, 3, 4}},
      // 31..41: level 3 at ranks 1..4, else 4; 60 and above: 1; up to 30: 4.
      {"Bounds", {60, 72, 41, 31, 30, 18}, {2, 1, 3, 4, 5, 6}, {1, 1, 3, 3, 4, 4}},
      {"LowRankFortyOne", {72, 70, 60, 41, 41, 41}, {1, 2, 3, 6, 4, 5}, {1, 1, 1, 4, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Derived::TValuesResults r = Derived::ValuesResults(c.Totals);
    EXPECT_EQ(r.Rank, c.Rank);
    EXPECT_EQ(r.Level, c.Level);
    for (std::size_t d = 0; d < 6; ++d) {
      EXPECT_EQ(r.Order[static_cast<std::size_t>(r.Rank[d] - 1)], static_cast<int>(d) + 1);
    }
  }
}

TEST(DerivedValues, ZonesAndRemainders) {
  struct {
    int Dimension, Total, Zone, Remainder;
  } const cases[] = {
      {1, 62, 1, -38},  // published
      {1, 57, 1, -43}, {1, 56, 2, -1},  {1, 51, 2, -6},  {1, 50, 3, -1},  {1, 47, 3, -4},
      {1, 46, 4, -1},  {1, 40, 4, -7},  {1, 39, 5, -1},  {1, 12, 5, -28}, {2, 61, 1, -39},
      {2, 60, 2, -1},  {2, 38, 5, -1},  {3, 44, 1, -56}, {3, 20, 5, -1},  {4, 54, 1, -46},
      {4, 32, 5, -1},  {5, 51, 1, -49}, {5, 45, 2, -6},  {6, 48, 1, -52}, {6, 29, 5, -1},
      {6, 30, 4, -8},
  };
  for (const auto& c : cases) {
    const auto z = Derived::ValuesZone(c.Dimension, c.Total);
    ASSERT_TRUE(z);
    EXPECT_EQ(*z, (Derived::TValuesZone{c.Zone, c.Remainder})) << c.Dimension << " " << c.Total;
  }
  EXPECT_FALSE(Derived::ValuesZone(0, 40));
  EXPECT_FALSE(Derived::ValuesZone(7, 40));
}

// ---------------------------------------------------------------- HAB

TEST(DerivedHAB, PositionsAndDominantFactor) {
  const auto r = Derived::HABPositions({14, 35, 56, 35});  // published
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Position, (std::array<int, 4>{100, 50, 0, 50}));
  EXPECT_EQ(r->High, (std::array<bool, 4>{true, true, false, true}));
  EXPECT_EQ(r->Dominant, 1);
  EXPECT_EQ(Derived::HABPositions({40, 30, 30, 40})->Dominant, 2) << "I and S tie: I first";
  EXPECT_EQ(Derived::HABPositions({36, 36, 34, 34})->Dominant, 3)
      << "D and I at 48, S and C at 52: S first";
  EXPECT_EQ(Derived::HABPositions({40, 36, 36, 28})->Dominant, 4);
  EXPECT_EQ(Derived::HABPositions({35, 35, 35, 35})->Dominant, 1) << "all at 50";
  EXPECT_EQ(Derived::HABPositions({37, 36, 36, 36})->Dominant, 0);
  // An environment not answered (totals 0) or a damaged total: no positions.
  EXPECT_FALSE(Derived::HABPositions({0, 0, 0, 0}));
  EXPECT_FALSE(Derived::HABPositions({14, 35, 57, 34}));
  EXPECT_FALSE(Derived::HABPositions({13, 35, 56, 36}));
}

// |round((t - 14) * 2.3809523809523809525 - 100)| with round half to even,
// computed by Python's decimal module for every total 14..56.
TEST(DerivedHAB, PositionAgreesWithPythonDecimal) {
  std::string ours;
  for (int t = 14; t <= 56; ++t) ours += std::to_string(*Derived::HABPosition(t)) + "\n";
  EXPECT_EQ(ours, testsupport::RunPython(R"(
from decimal import Decimal, getcontext, ROUND_HALF_EVEN
getcontext().prec = 60
for t in range(14, 57):
    v = (Decimal(t - 14) * Decimal('2.3809523809523809525') - 100)
    print(abs(int(v.quantize(Decimal(1), rounding=ROUND_HALF_EVEN))))
)"));
}

// ---------------------------------------------------------------- property

// Every column of counts the scoring can produce: each count within its key
// maximum, the column's sum at most 24.
template <typename F>
void ForEachColumn(const std::array<int, 4>& max, F&& f) {
  for (int d = 0; d <= max[0]; ++d)
    for (int i = 0; i <= max[1] && d + i <= 24; ++i)
      for (int s = 0; s <= max[2] && d + i + s <= 24; ++s)
        for (int c = 0; c <= max[3] && d + i + s + c <= 24; ++c) f(std::array<int, 4>{d, i, s, c});
}

void ExpectWholeGraph(const TGraphBlock& b, const std::string& where) {
  ASSERT_TRUE(b.Available) << where;
  for (const int slot : {b.Primary, b.Secondary, b.TopAbove, b.TopOverall}) {
    ASSERT_GE(slot, 1) << where;
    ASSERT_LE(slot, 8) << where;
  }
  ASSERT_NE(b.Primary, b.Secondary) << where;
  const int p60 = Derived::WheelPosition60(b.Position);
  const int p48 = Derived::WheelPosition48(b.Position);
  ASSERT_GE(p60, 0) << where;
  ASSERT_LE(p60, 60) << where;
  ASSERT_GE(p48, 0) << where;
  ASSERT_LE(p48, 48) << where;
  ASSERT_EQ(p60 == 0, p48 == 0) << where;
  const int sector = Derived::Sector(p60);
  ASSERT_EQ(sector == 0, p60 == 0) << where;
  if (p60 != 0) {
    const auto& list = Derived::Tables::kSectorPositions[static_cast<std::size_t>(sector - 1)];
    ASSERT_NE(std::find(list.begin(), list.end(), p60), list.end()) << where;
  }
  for (const double j : Derived::JobIndicators(b.Position)) {
    ASSERT_GE(j, 1.0) << where;
    ASSERT_LE(j, 10.0) << where;
  }
}

std::string Text(int graph, const std::array<int, 4>& v) {
  std::ostringstream out;
  out << "graph " << graph << ": " << v[0] << " " << v[1] << " " << v[2] << " " << v[3];
  return out.str();
}

TEST(DerivedProperty, EveryColumnOfCountsGivesAWholeResult) {
  int columns = 0;
  for (int graph = 1; graph <= 2; ++graph) {
    const auto& max = graph == 1 ? ORBKey::kMaxMost : ORBKey::kMaxLeast;
    for (const bool option : {true, false}) {
      ForEachColumn(max, [&](const std::array<int, 4>& counts) {
        if (::testing::Test::HasFailure()) return;
        ++columns;
        const std::string where = Text(graph, counts);
        ExpectWholeGraph(Classified(graph, counts, option), where);
        const auto specific = Derived::SpecificFeatures(counts, graph, false);
        const auto general = Derived::GeneralFeatures(counts, graph, true);
        ASSERT_TRUE(specific && general) << where;
        for (const double v : *specific) ASSERT_TRUE(v >= 1.0 && v <= 10.0) << where;
        for (const double v : *general) ASSERT_TRUE(v >= 0.5 && v <= 5.0) << where;
      });
    }
  }
  EXPECT_GT(columns, 20000);
}

// Graph III: every difference a pair of columns can give lies within each
// factor's -max Least .. max Most; the whole box is checked (a superset).
TEST(DerivedProperty, EveryDifferenceGivesAWholeResult) {
  const auto& most = ORBKey::kMaxMost;
  const auto& least = ORBKey::kMaxLeast;
  for (int d = -least[0]; d <= most[0]; ++d)
    for (int i = -least[1]; i <= most[1]; ++i)
      for (int s = -least[2]; s <= most[2]; ++s)
        for (int c = -least[3]; c <= most[3]; ++c) {
          const std::array<int, 4> v{d, i, s, c};
          const TGraphBlock b = Classified(3, v, (d + i + s + c) % 2 == 0);
          if (!b.Available || b.Primary == b.Secondary || b.Primary < 1 || b.Primary > 8 ||
              b.Secondary < 1 || b.Secondary > 8 || b.TopAbove < 1 || b.TopAbove > 4 ||
              b.TopOverall < 1 || b.TopOverall > 8) {
            ExpectWholeGraph(b, Text(3, v));
            FAIL() << Text(3, v);
          }
          const int p60 = Derived::WheelPosition60(b.Position);
          if (p60 < 0 || p60 > 60 || (Derived::Sector(p60) == 0) != (p60 == 0)) {
            FAIL() << Text(3, v) << " wheel " << p60;
          }
        }
}

}  // namespace
