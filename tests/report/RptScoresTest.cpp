// What the section handlers get of a stored record: environment form kinds
// and their graphs, the compared person, values results, GAM1 graphs, wheel
// positions and the report date.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/DateTime.h"
#include "records/DerivedHAB.h"
#include "records/DerivedWheel.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/VtaRec.h"
#include "report/RptScores.h"

namespace {

using report::ScoreRespondent;
using report::TGraphSet;
using report::TRespondentScores;

TProgInfo Program(int16_t number, int set) {
  TProgInfo program;
  program.Number = number;
  program.InstrumentSet = set;
  return program;
}

TRecImage Blank(int program) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetProgNo(static_cast<int16_t>(program));
  return image;
}

void PutTotals(TRecImage& image, size_t offset, const std::array<int, 4>& totals) {
  for (size_t f = 0; f < 4; ++f) image.SetU8(offset + f, static_cast<uint8_t>(totals[f]));
}

std::array<int, 4> PositionsOf(const report::TGraphRecord& g) {
  return {g.Position[0], g.Position[1], g.Position[2], g.Position[3]};
}

// An environment graph plots its totals as the environment scoring does (14
// at the top, 56 at the bottom) and
// takes its first style from the highest position at 50 or above, else from
// the lowest.
TEST(RptScores, EnvironmentGraphFromTotals) {
  const struct {
    std::array<int, 4> Totals;
    int Style1;
  } cases[] = {
      {{14, 35, 35, 56}, 1},  // D at 100
      {{30, 20, 35, 40}, 2},  // I highest
      {{40, 40, 20, 20}, 3},  // S and C tie at the top: S first
      {{36, 40, 44, 50}, 8},  // nothing at 50 (totals run the other way): 4 + the lowest, C
      {{36, 50, 44, 50}, 6},  // lowest I and C tie: I first
  };
  for (const auto& c : cases) {
    const report::TGraphRecord g = report::GraphFromEnvironmentTotals(c.Totals);
    THABTotals stored{};
    for (size_t f = 0; f < 4; ++f) stored[f] = static_cast<uint8_t>(c.Totals[f]);
    const auto expected = Derived::HABPositions(stored);
    ASSERT_TRUE(expected);
    EXPECT_EQ(PositionsOf(g), expected->Position);
    EXPECT_EQ(g.Style1, c.Style1) << c.Totals[0] << "," << c.Totals[1];
    EXPECT_EQ(g.Style2, 0);
    for (size_t f = 0; f < 4; ++f) EXPECT_EQ(g.High[f], g.Position[f] >= 50);
  }
  EXPECT_EQ(report::GraphFromEnvironmentTotals({0, 0, 0, 0}).Style1, 0);  // not answered
}

TEST(RptScores, WeightedTotalsPlotEvenly) {
  const report::TGraphRecord g = report::GraphFromWeightedTotals({12, 48, 30, 30});
  EXPECT_EQ(PositionsOf(g), (std::array<int, 4>{0, 100, 50, 50}));
  EXPECT_EQ(g.Style1, 2);
}

// Set 3: the stored subject kind decides what the environment is compared
// with; set 5: which environments were answered.
TEST(RptScores, EnvironmentKindsAndComparisons) {
  const std::array<int, 4> own{20, 30, 40, 50};
  const std::array<int, 4> other{50, 40, 30, 20};
  for (int kind = 0; kind <= 9; ++kind) {
    TRecImage image = Blank(3);
    image.SetI16(BlockOffset::kHABSubject, static_cast<int16_t>(kind));
    PutTotals(image, BlockOffset::kHABScores, own);
    PutTotals(image, BlockOffset::kComparedTotals, other);
    // Most 9,3,4,2 / Least 2,5,7,8: natural and adapted graphs differ.
    const std::array<uint8_t, 8> counts{9, 3, 4, 2, 2, 5, 7, 8};
    for (size_t i = 0; i < 8; ++i) image.SetU8(BlockOffset::kComparedCounts + i, counts[i]);
    image.SetText(BlockOffset::kComparedFirstName, 15, "Maria");
    image.SetText(BlockOffset::kComparedPosition, 35, "Store Manager");
    const TRespondentScores s = ScoreRespondent(image, Program(3, 3));
    SCOPED_TRACE(kind);
    EXPECT_EQ(s.EnvironmentKind, kind);
    EXPECT_EQ(s.HasEnvironment, kind > 0);
    EXPECT_FALSE(s.HasDisc);
    const bool compared = kind >= 3;
    EXPECT_EQ(s.HasComparison, compared);
    EXPECT_EQ(s.Compared.FirstName, compared ? "Maria" : "");
    EXPECT_EQ(s.Compared.Position, compared ? "Store Manager" : "");
    if (kind == 3 || kind == 4 || kind == 7) {
      EXPECT_EQ(s.Graphs.Comparison().Raw, (std::array<int32_t, 4>{50, 40, 30, 20}));
    } else if (kind == 5 || kind == 8) {
      EXPECT_EQ(s.Graphs.Comparison().Raw, (std::array<int32_t, 4>{2, 5, 7, 8}));
    } else if (kind == 6 || kind == 9) {
      EXPECT_EQ(s.Graphs.Comparison().Raw, (std::array<int32_t, 4>{9, 3, 4, 2}));
    }
    if (kind > 0) {
      EXPECT_EQ(s.Graphs.Environment().Raw, (std::array<int32_t, 4>{20, 30, 40, 50}));
      EXPECT_EQ(s.EnvironmentWheel60,
                Derived::WheelPosition60(PositionsOf(s.Graphs.Environment())));
    }
  }

  const std::array<int, 4> present{20, 30, 40, 50};
  const std::array<int, 4> ideal{50, 40, 30, 20};
  const struct {
    bool Present, Ideal;
    int Kind;
    std::array<int32_t, 4> Environment;
    bool Comparison;
  } fives[] = {{false, false, 0, {}, false},
               {true, false, 10, {20, 30, 40, 50}, false},
               {false, true, 11, {50, 40, 30, 20}, false},
               {true, true, 12, {20, 30, 40, 50}, true}};
  for (const auto& c : fives) {
    TRecImage image = Blank(11);
    PutTotals(image, BlockOffset::kHABPresentScores, present);
    PutTotals(image, BlockOffset::kHABIdealScores, ideal);
    image.SetU8(BlockOffset::kHABPresentSelected, c.Present ? 1 : 0);
    image.SetU8(BlockOffset::kHABIdealSelected, c.Ideal ? 1 : 0);
    image.SetU8(BlockOffset::kEducation, 13);
    // Counts on the graph for the behavioural part.
    const std::array<uint8_t, 8> counts{4, 15, 3, 2, 1, 5, 5, 13};
    for (size_t i = 0; i < 8; ++i) image.SetU8(BlockOffset::kORBScores + i, counts[i]);
    const TRespondentScores s = ScoreRespondent(image, Program(11, 5));
    SCOPED_TRACE(c.Kind);
    EXPECT_EQ(s.EnvironmentKind, c.Kind);
    EXPECT_EQ(s.HasEnvironment, c.Kind != 0);
    if (c.Kind != 0) {
      EXPECT_EQ(s.Graphs.Environment().Raw, c.Environment);
    }
    EXPECT_EQ(s.HasComparison, c.Comparison);
    if (c.Comparison) {
      EXPECT_EQ(s.Graphs.Comparison().Raw, (std::array<int32_t, 4>{50, 40, 30, 20}));
    }
    EXPECT_TRUE(s.HasDisc);
    EXPECT_EQ(s.Education, 13);
    EXPECT_TRUE(s.Compared.FirstName.empty());
  }
}

// Values results for sets 2 and 9 and program 69 only; the statement levels
// for every set with values.
TEST(RptScores, ValuesResultsWhereTheyAreReported) {
  const struct {
    int16_t Program;
    int Set;
    bool Present;
  } cases[] = {{243, 2, true}, {120, 9, true}, {69, 6, true}, {70, 6, false}, {612, 12, false}};
  for (const auto& c : cases) {
    TRecImage image = Blank(c.Program);
    const size_t at = c.Set == 12 ? BlockOffset::kGAM1RHOScores : BlockOffset::kRHOScores;
    const std::array<uint8_t, 6> totals{60, 30, 45, 45, 20, 40};
    for (size_t i = 0; i < 6; ++i) image.SetU8(at + i, totals[i]);
    if (c.Set == 12) {
      const std::array<uint8_t, 4> weighted{40, 30, 30, 20};
      for (size_t i = 0; i < 4; ++i) image.SetU8(BlockOffset::kGAM1Results + 8 + i, weighted[i]);
    } else if (c.Set != 2) {
      const std::array<uint8_t, 8> counts{4, 15, 3, 2, 1, 5, 5, 13};
      for (size_t i = 0; i < 8; ++i) image.SetU8(BlockOffset::kORBScores + i, counts[i]);
    }
    const TRespondentScores s = ScoreRespondent(image, Program(c.Program, c.Set));
    SCOPED_TRACE(c.Program);
    EXPECT_EQ(s.Values.Present, c.Present);
    EXPECT_NE(s.ValueLevels[0], 0);
    EXPECT_EQ(s.HasDisc, c.Set != 2);
    if (c.Present) {
      EXPECT_EQ(s.Values.Totals, (std::array<int32_t, 6>{60, 30, 45, 45, 20, 40}));
      EXPECT_EQ(s.Values.Order[0], 1);  // theoretical ranks first
      EXPECT_EQ(s.Values.Ranks[0], 1);
      EXPECT_EQ(s.Values.Order[5], 5);  // individualistic last
      EXPECT_EQ(s.Values.Levels[0], 1);
    }
    if (c.Set == 12) {
      // One graph from the weighted totals serves as I, II and III.
      EXPECT_EQ(s.Graphs.I().Raw, (std::array<int32_t, 4>{40, 30, 30, 20}));
      EXPECT_EQ(s.Graphs.II().Position, s.Graphs.I().Position);
      EXPECT_EQ(s.Wheel60[0], s.Wheel60[1]);
      EXPECT_GT(s.Wheel60[0], 0);
    }
  }
}

TEST(RptScores, ReportDateInTheLanguagesFormat) {
  const TStamp stamp{platform::DayOrdinal(2026, 3, 7), 0};
  EXPECT_EQ(report::FormatReportDate(stamp, "m-d-yyyy"), "3-7-2026");
  EXPECT_EQ(report::FormatReportDate(stamp, "d.m.yyyy"), "7.3.2026");
  EXPECT_EQ(report::FormatReportDate(stamp, "dd/mm/yy"), "07/03/26");
  EXPECT_EQ(report::FormatReportDate(stamp, "yyyy-mm-dd"), "2026-03-07");
}

}  // namespace
