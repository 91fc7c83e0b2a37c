#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/DiscValues.h"
#include "records/ScoreORB.h"
#include "support/Python.h"

namespace {

// The plot codes and midlines as published for the graph pages, one line per
// graph and factor: "<graph> <factor>|<midline>|<codes>". Graphs I and II are
// indexed by the count 0..21, graph III by the difference -21..20.
constexpr const char* kPlotTables = R"(
I D|7|193,143,110,70,51,30,10,12,34,55,93,104,120,132,144,175,191,-195,-195,-195,203,0
I I|4|175,123,64,30,22,65,90,131,151,170,191,-195,-195,-195,-195,-195,-195,203,0,0,0,0
I S|5|162,120,84,51,21,15,41,63,93,113,144,160,191,-195,-195,-195,-195,-195,-195,203,0,0
I C|4|205,141,85,42,14,62,92,140,154,191,-195,-195,-195,-195,-195,203,0,0,0,0,0,0
II D|5|203,151,102,65,33,12,12,33,45,80,92,104,122,150,163,174,190,-194,-194,-194,-194,202
II I|4|203,144,100,65,15,14,52,92,120,144,165,181,-192,-192,-192,-192,-192,-192,-192,210,0,0
II S|6|203,190,142,102,71,33,10,33,54,85,113,144,175,191,-194,-194,-194,-194,-194,202,0,0
II C|6|203,190,133,95,61,31,4,14,45,71,111,150,181,193,-201,-201,210,0,0,0,0,0
III D|1|201,-190,-190,-190,-190,-190,-190,181,161,-151,142,122,110,-100,93,75,-63,53,40,23,-14,10,5,-20,32,-40,45,-61,72,91,103,115,-125,134,151,163,180,192,-200,-200,-200,204
III I|0|0,0,210,-200,-200,-200,-200,-200,-200,-200,-200,191,174,160,135,120,101,82,60,40,12,11,30,44,70,101,114,144,161,180,192,-200,-200,-200,-200,-200,-200,-200,204,0,0,0
III S|0|0,0,204,-194,-194,-194,-194,-194,-194,191,174,161,140,124,103,91,71,55,42,22,10,31,43,60,73,92,105,-121,132,144,161,180,192,-200,-200,-200,-200,-200,-200,-200,204,0
III C|-2|0,0,0,0,0,210,-200,-200,-200,192,174,161,143,130,104,82,63,40,15,11,23,44,71,101,115,151,164,180,192,-200,-200,-200,-200,-200,-200,-200,204,0,0,0,0,0
)";

// The segment bands as published: counts 0..15, then one value for 16..24.
constexpr const char* kSegmentTables = R"(
Graph I D|10,9,8,7,7,6,6,5,5,4,4,3,3,3,2,2,1
Graph I I|10,9,7,6,5,4,4,3,2,2,1,1,1,1,1,1,1
Graph I S|9,9,8,7,6,5,5,4,4,3,2,2,1,1,1,1,1
Graph I C|10,9,8,7,5,4,4,3,2,1,1,1,1,1,1,1,1
Graph II D|1,2,3,4,5,5,6,6,7,7,8,8,8,9,9,10,10
Graph II I|1,2,3,4,5,6,7,8,8,9,10,10,10,10,10,10,10
Graph II S|1,1,2,3,4,5,5,6,7,8,8,9,10,10,10,10,10
Graph II C|1,1,2,3,4,5,5,6,7,7,8,9,10,10,10,10,10
)";

// Segment numbers of every count -2..26 from the published bands (0 outside
// 0..24): "<graph> <factor> <count> <segment>".
constexpr const char* kSegmentModel = R"(
import sys
graphs = {'I': 1, 'II': 2}
factors = {'D': 1, 'I': 2, 'S': 3, 'C': 4}
for line in sys.argv[1].strip().splitlines():
    name, bands = line.split('|')
    _, g, f = name.split()
    bands = [int(b) for b in bands.split(',')]
    for count in range(-2, 27):
        seg = bands[min(count, 16)] if 0 <= count <= 24 else 0
        print(graphs[g], factors[f], count, seg)
)";

// An independent model of the plotting position in exact decimal arithmetic.
constexpr const char* kDecimalModel = R"(
import sys
from decimal import Decimal, getcontext, ROUND_HALF_EVEN
getcontext().prec = 60
graphs = {'I': 1, 'II': 2, 'III': 3}
factors = {'D': 1, 'I': 2, 'S': 3, 'C': 4}
for line in sys.argv[1].strip().splitlines():
    pair, mid, codes = line.split('|')
    g, f = pair.split()
    graph, factor, mid = graphs[g], factors[f], int(mid)
    codes = [int(c) for c in codes.split(',')]
    first = -21 if graph == 3 else 0
    for i, code in enumerate(codes):
        value = first + i
        t, o = divmod(abs(code), 10)
        v = Decimal(t) / Decimal('10.666667') + Decimal(o) / Decimal('64.000002')
        v = v.quantize(Decimal('0.0000001'), rounding=ROUND_HALF_EVEN)
        off = int((v * 25).quantize(Decimal(1), rounding=ROUND_HALF_EVEN))
        below = value > mid if graph == 2 else value < mid
        p = 50 - off if below else 50 + off
        if p == 98:
            p = 100
        print(graph, factor, value, code, p)
)";

// The same computed naively in binary floating point, without the rounding
// steps: the exact model must differ from it somewhere, or the test could not
// tell a careless implementation from a careful one.
int NaivePosition(int graph, int factor, int value, int code) {
  const int a = std::abs(code);
  const double v = (a / 10) / 10.666667 + (a % 10) / 64.000002;
  const int f = static_cast<int>(std::lround(v * 25));
  const int mid = Disc::Midline(graph, factor);
  const bool below = graph == 2 ? value > mid : value < mid;
  const int p = below ? 50 - f : 50 + f;
  return p == 98 ? 100 : p;
}

TORBScores Counts(std::array<int, 4> most, std::array<int, 4> least) {
  TORBScores s;
  for (std::size_t i = 0; i < 4; ++i) {
    s.Most[i] = static_cast<uint8_t>(most[i]);
    s.Least[i] = static_cast<uint8_t>(least[i]);
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------- plotting

TEST(DiscPositions, EveryValueOfEveryTableMatchesTheExactDecimalModel) {
  std::istringstream in(testsupport::RunPython(kDecimalModel, {kPlotTables}));
  int graph = 0, factor = 0, value = 0, code = 0, expected = 0;
  int checked = 0;
  int naiveWrong = 0;
  while (in >> graph >> factor >> value >> code >> expected) {
    SCOPED_TRACE("graph " + std::to_string(graph) + " factor " + std::to_string(factor) +
                 " value " + std::to_string(value));
    EXPECT_EQ(Disc::PlotCode(graph, factor, value), code);
    EXPECT_EQ(Disc::PlotPosition(graph, factor, value), expected);
    naiveWrong += NaivePosition(graph, factor, value, code) != expected ? 1 : 0;
    ++checked;
  }
  EXPECT_EQ(checked, 8 * 22 + 4 * 42);
  EXPECT_GT(naiveWrong, 0);
}

TEST(DiscPositions, PublishedCasesAndTies) {
  struct {
    int Graph, Factor, Value, Position;
  } const cases[] = {
      {1, 1, 20, 100},  // code 203 gives 48: 98 is reported as 100
      {1, 1, 7, 53},    // the midline value plots above the midline
      {1, 1, 6, 48},
      {2, 1, 0, 100},
      {2, 1, 21, 2},
      {3, 1, -21, 3},
      {3, 1, 20, 100},
      {1, 3, 11, 88},  // code 160: 1.4999999... rounds to 1.5000000, then 37.5 to
                       // 38
      {3, 2, -8, 12},  // the same code below the midline
      {2, 2, 6, 38},   // code 52: a half that rounds to even (37.5 -> 38)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Graph) + "/" + std::to_string(c.Factor) + "/" +
                 std::to_string(c.Value));
    EXPECT_EQ(Disc::PlotPosition(c.Graph, c.Factor, c.Value), c.Position);
  }
}

TEST(DiscPositions, ValuesOutsideATableHaveNoPosition) {
  for (const auto& [graph, value] : std::vector<std::pair<int, int>>{
           {1, -1}, {1, 22}, {1, 255}, {2, -1}, {2, 22}, {3, -22}, {3, 21}, {0, 5}, {4, 5}}) {
    EXPECT_EQ(Disc::PlotPosition(graph, 1, value), std::nullopt) << graph << " " << value;
  }
  EXPECT_EQ(Disc::PlotPosition(1, 0, 5), std::nullopt);
  EXPECT_EQ(Disc::PlotPosition(1, 5, 5), std::nullopt);
}

TEST(DiscSegments, EveryCountMatchesThePublishedBands) {
  std::istringstream in(testsupport::RunPython(kSegmentModel, {kSegmentTables}));
  int graph = 0, factor = 0, count = 0, expected = 0, checked = 0;
  while (in >> graph >> factor >> count >> expected) {
    EXPECT_EQ(Disc::SegmentNumber(graph, factor, count), expected)
        << "graph " << graph << " factor " << factor << " count " << count;
    ++checked;
  }
  EXPECT_EQ(checked, 8 * 29);
}

TEST(DiscSegments, EdgesOfTheBandTables) {
  EXPECT_EQ(Disc::SegmentNumber(1, 3, 0), 9);  // graph I S reaches no 10
  EXPECT_EQ(Disc::SegmentNumber(1, 3, 1), 9);
  EXPECT_EQ(Disc::SegmentNumber(2, 1, 0), 1);
  EXPECT_EQ(Disc::SegmentNumber(1, 1, 16), 1);
  EXPECT_EQ(Disc::SegmentNumber(1, 1, 24), 1);
  EXPECT_EQ(Disc::SegmentNumber(2, 2, 24), 10);
  EXPECT_EQ(Disc::SegmentNumber(1, 1, 25), 0);
  EXPECT_EQ(Disc::SegmentNumber(1, 1, -1), 0);
  EXPECT_EQ(Disc::SegmentNumber(3, 1, 5), 0);
  // Graph I falls from 10 to 1 as the count rises, graph II rises from 1 to 10.
  for (int f = 1; f <= 4; ++f) {
    for (int c = 1; c <= 24; ++c) {
      EXPECT_LE(Disc::SegmentNumber(1, f, c), Disc::SegmentNumber(1, f, c - 1));
      EXPECT_GE(Disc::SegmentNumber(2, f, c), Disc::SegmentNumber(2, f, c - 1));
    }
  }
}

TEST(DiscValues, ComputeGathersAllGraphs) {
  const Disc::TDiscValues v = Disc::Compute(Counts({20, 0, 3, 1}, {0, 5, 2, 16}));
  EXPECT_EQ(v.Graph1, (std::array<int, 4>{20, 0, 3, 1}));
  EXPECT_EQ(v.Graph2, (std::array<int, 4>{0, 5, 2, 16}));
  EXPECT_EQ(v.Graph3, (std::array<int, 4>{20, -5, 1, -15}));
  EXPECT_EQ(v.Segment1[0], 1);
  EXPECT_EQ(v.Segment2[3], 10);
  EXPECT_EQ(v.Position1[0], 100);
  EXPECT_EQ(v.Position2[0], 100);
  EXPECT_EQ(v.Position3[0], 100);
  // A damaged count (200) has segment 0 and no position; nothing reads past a table.
  const Disc::TDiscValues bad = Disc::Compute(Counts({200, 0, 0, 0}, {0, 0, 0, 0}));
  EXPECT_EQ(bad.Segment1[0], 0);
  EXPECT_EQ(bad.Position1[0], std::nullopt);
  EXPECT_EQ(bad.Position3[0], std::nullopt);
}

// ---------------------------------------------------------------- ORB

TEST(ScoreORB, MostAndLeastExcludeEachOther) {
  TScoreORBInst orb;
  EXPECT_TRUE(orb.SetAnswer(1, 1, 2));
  EXPECT_TRUE(orb.SetAnswer(1, 2, 2));  // the second choice clears the first
  EXPECT_EQ(orb.GetAnswer(1, 1), 0);
  EXPECT_EQ(orb.GetAnswer(1, 2), 2);
  EXPECT_FALSE(orb.ItemComplete(1));
  EXPECT_TRUE(orb.SetAnswer(1, 1, 3));
  EXPECT_TRUE(orb.ItemComplete(1));
  EXPECT_TRUE(orb.SetAnswer(1, 1, 2));  // most takes least's word: least is cleared
  EXPECT_EQ(orb.GetAnswer(1, 2), 0);
}

TEST(ScoreORB, RefusesAnythingOutOfRange) {
  TScoreORBInst orb;
  for (const auto& [item, pos, word] : std::vector<std::array<int, 3>>{
           {0, 1, 1}, {25, 1, 1}, {-3, 1, 1}, {1, 0, 1}, {1, 3, 1}, {1, 1, 5}, {1, 2, -1}}) {
    EXPECT_FALSE(orb.SetAnswer(item, pos, word)) << item << "," << pos << "," << word;
  }
  EXPECT_EQ(orb.ChangedCount(), 0);
  EXPECT_EQ(orb.GetAnswer(99, 1), 0);
  EXPECT_FALSE(orb.ItemChanged(-1));
}

TEST(ScoreORB, CountsFollowTheKey) {
  TScoreORBInst orb;
  orb.SetAnswer(1, 1, 1);  // group 1 "Most" word 1: S
  orb.SetAnswer(1, 2, 4);  // group 1 "Least" word 4: D
  TORBScores s = orb.Scores();
  EXPECT_EQ(s, Counts({0, 0, 1, 0}, {1, 0, 0, 0}));
  orb.SetAnswer(5, 1, 1);  // group 5 "Most" word 1 is "N": counts for nothing
  orb.SetAnswer(5, 2, 2);  // group 5 "Least" word 2: C
  EXPECT_EQ(orb.Scores(), Counts({0, 0, 1, 0}, {1, 0, 0, 1}));
}

TEST(ScoreORB, KeyAllowsThePublishedMaxima) {
  for (int f = 1; f <= 4; ++f) {
    int most = 0, least = 0;
    for (int g = 1; g <= 24; ++g) {
      bool m = false, l = false;
      for (int w = 1; w <= 4; ++w) {
        m = m || ORBKey::MostFactor(g, w) == f;
        l = l || ORBKey::LeastFactor(g, w) == f;
      }
      most += m ? 1 : 0;
      least += l ? 1 : 0;
    }
    EXPECT_EQ(most, ORBKey::kMaxMost[static_cast<std::size_t>(f - 1)]) << f;
    EXPECT_EQ(least, ORBKey::kMaxLeast[static_cast<std::size_t>(f - 1)]) << f;
  }
}

TEST(ScoreORB, RandomCompleteAnswersStayWithinTheKeyAndRoundTrip) {
  std::mt19937 rng(4711);
  for (int round = 0; round < 300; ++round) {
    TScoreORBInst orb;
    TScoreORB4Inst orb4;
    for (int g = 1; g <= 24; ++g) {
      std::array<int, 4> perm{1, 2, 3, 4};
      std::shuffle(perm.begin(), perm.end(), rng);
      ASSERT_TRUE(orb.SetAnswer(g, 1, perm[0]));
      ASSERT_TRUE(orb.SetAnswer(g, 2, perm[1]));
      for (int w = 1; w <= 4; ++w)
        ASSERT_TRUE(orb4.SetAnswer(g, w, perm[static_cast<std::size_t>(w - 1)]));
    }
    ASSERT_TRUE(orb.AllComplete());
    ASSERT_TRUE(orb4.AllComplete());
    for (const TORBScores& s : {orb.Scores(), orb4.Scores()}) {
      int most = 0, least = 0;
      for (std::size_t f = 0; f < 4; ++f) {
        EXPECT_LE(s.Most[f], ORBKey::kMaxMost[f]);
        EXPECT_LE(s.Least[f], ORBKey::kMaxLeast[f]);
        most += s.Most[f];
        least += s.Least[f];
      }
      EXPECT_LE(most, 24);
      EXPECT_LE(least, 24);
    }
    TScoreORBInst orbBack;
    orbBack.LoadAnswers(orb.PackAnswers());
    TScoreORB4Inst orb4Back;
    orb4Back.LoadAnswers(orb4.PackAnswers());
    for (int g = 1; g <= 24; ++g) {
      for (int p = 1; p <= 2; ++p) EXPECT_EQ(orbBack.GetAnswer(g, p), orb.GetAnswer(g, p));
      for (int p = 1; p <= 4; ++p) EXPECT_EQ(orb4Back.GetAnswer(g, p), orb4.GetAnswer(g, p));
    }
    EXPECT_EQ(orbBack.Scores(), orb.Scores());
    EXPECT_EQ(orb4Back.Scores(), orb4.Scores());
    EXPECT_EQ(orbBack.ChangedCount(), 0);  // loading takes the snapshot
  }
}

TEST(ScoreORB4, RanksPackFromTheHighestBitsAndIncompleteItemsCountNothing) {
  TScoreORB4Inst orb4;
  orb4.SetAnswer(1, 1, 2);
  orb4.SetAnswer(1, 2, 4);
  orb4.SetAnswer(1, 3, 1);  // the fourth word receives the remaining rank 3
  EXPECT_EQ(orb4.GetAnswer(1, 4), 3);
  EXPECT_EQ(orb4.PackAnswers()[0], (1 << 6) | (3 << 4) | (0 << 2) | 2);
  // Group 1: word 3 ranked 1 is "Most" C; word 2 ranked 4 is "Least" N.
  EXPECT_EQ(orb4.Scores(), Counts({0, 0, 0, 1}, {0, 0, 0, 0}));

  // A stored byte of four equal ranks (damaged or incomplete) loads as
  // repeated ranks: not complete, counts nothing, reads nothing past a table.
  std::array<uint8_t, 24> stored{};
  stored.fill(0x00);  // every word ranked 1
  TScoreORB4Inst damaged;
  damaged.LoadAnswers(stored);
  EXPECT_FALSE(damaged.AllComplete());
  EXPECT_EQ(damaged.Scores(), TORBScores{});
  // Missing ranks pack as rank 4.
  TScoreORB4Inst partial;
  partial.SetAnswer(2, 1, 1);
  EXPECT_EQ(partial.PackAnswers()[1], 0x3F);
}

TEST(ScoreORB, DirectScoresAreCheckedInTheEntryPagesOrder) {
  struct {
    std::array<int, 8> Scores;
    bool Valid;
    int Box, TextNo;
  } const cases[] = {
      {{20, 0, 0, 0, 0, 0, 0, 16}, true, 0, 0},
      {{15, 5, 5, 0, 6, 6, 6, 6}, false, 1, 41},  // Most sums to 25
      {{21, 0, 0, 0, 1, 0, 0, 0}, false, 1, 39},  // Most D above 20
      {{1, 0, 0, 0, 0, 0, 0, 17}, false, 8, 39},  // Least C above 16
      {{0, 0, 0, 0, 1, 0, 0, 0}, false, 1, 40},
      {{1, 0, 0, 0, 0, 0, 0, 0}, false, 5, 42},
      {{1, 0, 0, 0, 21, 4, 0, 0}, false, 5, 43},
  };
  for (const auto& c : cases) {
    TScoreORBInst orb;
    for (int n = 1; n <= 8; ++n)
      ASSERT_TRUE(orb.SetDirect(n, c.Scores[static_cast<std::size_t>(n - 1)]));
    EXPECT_TRUE(orb.IsDirect());
    EXPECT_EQ(orb.DirectValid(), c.Valid);
    const auto problem = orb.CheckDirect();
    EXPECT_EQ(problem.has_value(), !c.Valid);
    if (problem) {
      EXPECT_EQ(problem->Box, c.Box);
      EXPECT_EQ(problem->TextNo, c.TextNo);
    }
  }
  TScoreORBInst orb;
  EXPECT_FALSE(orb.SetDirect(9, 1));
  EXPECT_FALSE(orb.SetDirect(1, 256));
  orb.SetDirect(1, 7);
  EXPECT_EQ(orb.Scores().Most[0], 7);
  orb.SetAnswer(1, 1, 1);  // an answer switches back to answers
  EXPECT_FALSE(orb.IsDirect());
  EXPECT_EQ(orb.Scores().Most[0], 0);
}
