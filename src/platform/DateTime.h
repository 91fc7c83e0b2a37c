#pragma once
// Calendar arithmetic on the program's date-time value: days since 30 December
// 1899 (day 0), with the time of day as the fraction. All in local time; the
// value carries no time zone.

#include <cstdint>

namespace platform {

struct TLocalDateTime {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Days from 1 January of year 1 (day 1) to the given proleptic Gregorian date.
int32_t DayOrdinal(int year, int month, int day);
// The date of a day ordinal (1 = 0001-01-01).
void DateFromOrdinal(int32_t ordinal, int& year, int& month, int& day);

// 30 December 1899 as a day ordinal: what a date-time's whole days are counted from.
constexpr int32_t kDateTimeEpochOrdinal = 693594;
// 9999-12-31, the last day the program's dates reach.
constexpr int32_t kMaxDayOrdinal = 3652059;

double EncodeDateTime(const TLocalDateTime& t);
TLocalDateTime DecodeDateTime(double dateTime);

}  // namespace platform
