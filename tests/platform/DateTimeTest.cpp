/*
 * Tests the day-ordinal calendar arithmetic and the conversion between broken-down local times and
 * the floating day count used by EncodeDateTime and DecodeDateTime. The whole part of that count
 * is the number of days from the day at kDateTimeEpochOrdinal, and the fraction is the time of
 * day.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(DateTime, EpochAndOrdinalsMeetAtTheRightDay) {
  EXPECT_EQ(DayOrdinal(1, 1, 1), 1);
  EXPECT_EQ(DayOrdinal(1899, 12, 30), kDateTimeEpochOrdinal);
  int y, m, d;
  DateFromOrdinal(DayOrdinal(2024, 2, 29), y, m, d);
  // Packing the date as yyyymmdd allows one comparison; 2024 is a leap year, so February 29 must
  // come back as itself.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
}

TEST(DateTime, EncodeDecodeRoundTripsIncludingBeforeTheEpoch) {
  const TLocalDateTime cases[] = {
      {1899, 12, 30, 0, 0, 0, 0},    {2026, 12, 12, 17, 4, 34, 250}, {1899, 12, 29, 6, 0, 0, 0},
      {1800, 1, 1, 23, 59, 59, 999}, {9999, 12, 31, 12, 0, 0, 0},
  };
  for (const auto& t : cases) {
    const TLocalDateTime back = DecodeDateTime(EncodeDateTime(t));
    EXPECT_EQ(std::tie(back.Year, back.Month, back.Day, back.Hour, back.Minute, back.Second,
                       back.Millisecond),
              std::tie(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Millisecond));
  }
  // 1899-12-29 is one day before the epoch, so the whole part is -1. 06:00 is 0.25 of a day and
  // takes the sign of the whole part, which gives -1.25 and not -0.75.
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
}

TEST(DateTime, TimeThatRoundsToMidnightMovesToTheNextDay) {
  // Before the epoch the fraction still counts forward, so the next day is
  // one nearer to the epoch.
  const std::pair<double, int> cases[] = {{1.0 - 1e-10, 18991231}, {-1.9999999999, 18991230}};
  for (auto [value, date] : cases) {
    const TLocalDateTime t = DecodeDateTime(value);
    EXPECT_EQ(t.Year * 10000 + t.Month * 100 + t.Day, date) << value;
    EXPECT_EQ(t.Hour + t.Minute + t.Second + t.Millisecond, 0) << value;
  }
  EXPECT_EQ(DayOrdinal(9999, 12, 31), kMaxDayOrdinal);
}
