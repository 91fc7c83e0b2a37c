#include "report/RptTextSections.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace report {
namespace {

// Zone tables written as ranges ("lo-hi:zone"), the way a reader of the
// factor descriptions keeps them, and expanded to one zone per raw value.
std::map<int, int> ExpandRanges(const std::string& ranges) {
  std::map<int, int> zones;
  std::istringstream in(ranges);
  std::string item;
  while (in >> item) {
    int lo = 0;
    int hi = 0;
    int zone = 0;
    if (std::sscanf(item.c_str(), "%d-%d:%d", &lo, &hi, &zone) != 3) {
      std::sscanf(item.c_str(), "%d:%d", &lo, &zone);
      hi = lo;
    }
    for (int raw = lo; raw <= hi; ++raw) zones[raw] = zone;
  }
  return zones;
}

struct TZoneCase {
  int Factor;
  const char* Natural;
  const char* Adapted;
};

const std::vector<TZoneCase> kZoneCases = {
    {kFactorD, "0-1:1 2-3:2 4-5:3 6-8:4 9-12:5 13-24:6", "0-2:6 3-4:5 5-6:4 7-8:3 9-12:2 13-24:1"},
    {kFactorI, "0-1:1 2-3:2 4:3 5-6:4 7-8:5 9-24:6", "0-1:6 2:5 3:4 4:3 5-7:2 8-24:1"},
    {kFactorS, "0-2:1 3-4:2 5-6:3 7-8:4 9-10:5 11-24:6", "0-1:6 2-3:5 4:4 5-6:3 7-9:2 10-24:1"},
    {kFactorC, "0-2:1 3-4:2 5-6:3 7-8:4 9-10:5 11-24:6", "0-1:6 2:5 3:4 4:3 5-6:2 7-24:1"},
};

TEST(NaStyleZones, EveryRawValueOfBothTables) {
  for (const TZoneCase& c : kZoneCases) {
    const auto natural = ExpandRanges(c.Natural);
    const auto adapted = ExpandRanges(c.Adapted);
    ASSERT_EQ(natural.size(), 25u);
    ASSERT_EQ(adapted.size(), 25u);
    for (int raw = 0; raw <= 24; ++raw) {
      EXPECT_EQ(NaturalZone(c.Factor, raw), natural.at(raw))
          << "factor " << c.Factor << " raw " << raw;
      EXPECT_EQ(AdaptedZone(c.Factor, raw), adapted.at(raw))
          << "factor " << c.Factor << " raw " << raw;
    }
    for (const int off : {25, 26, 100, -1}) {
      EXPECT_EQ(NaturalZone(c.Factor, off), 0) << off;
      EXPECT_EQ(AdaptedZone(c.Factor, off), 0) << off;
    }
  }
  EXPECT_EQ(NaturalZone(4, 3), 0);
  EXPECT_EQ(AdaptedZone(-1, 3), 0);
}

TEST(NaStyleZones, AdaptedBlock) {
  struct TCase {
    int PosI, PosII, ZoneA, ZoneN, Block;
  };
  const TCase cases[] = {
      {60, 50, 5, 2, 1},  // 10 apart: close enough
      {50, 60, 5, 2, 1},  // either way round
      {61, 50, 5, 2, 6},  // 11 apart: the adapted zone's own block
      {10, 90, 3, 3, 1},  // far apart, same zone
      {0, 100, 1, 6, 2}, {100, 0, 6, 1, 7}, {20, 50, 4, 2, 5},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(AdaptedBlock(c.PosI, c.PosII, c.ZoneA, c.ZoneN), c.Block)
        << c.PosI << " " << c.PosII << " " << c.ZoneA << " " << c.ZoneN;
  }
}

TEST(Perception, ChallengeStyleSwapsHalves) {
  const int expected[] = {0, 5, 6, 7, 8, 1, 2, 3, 4, 9};
  for (int style = 0; style <= 9; ++style) EXPECT_EQ(ChallengeStyle(style), expected[style]);
}

}  // namespace
}  // namespace report
