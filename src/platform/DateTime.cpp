#include "platform/DateTime.h"

#include <cmath>

namespace platform {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian civil date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(yoe + era * 400 + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

// 0001-01-01 counted from 1970-01-01, minus one so that it becomes ordinal 1.
const int64_t kOrdinalOffset = DaysFromCivil(1, 1, 1) - 1;

}  // namespace

int32_t DayOrdinal(int year, int month, int day) {
  return static_cast<int32_t>(DaysFromCivil(year, month, day) - kOrdinalOffset);
}

void DateFromOrdinal(int32_t ordinal, int& year, int& month, int& day) {
  CivilFromDays(ordinal + kOrdinalOffset, year, month, day);
}

double EncodeDateTime(const TLocalDateTime& t) {
  const double days = DayOrdinal(t.Year, t.Month, t.Day) - kDateTimeEpochOrdinal;
  const double ms = ((t.Hour * 60.0 + t.Minute) * 60.0 + t.Second) * 1000.0 + t.Millisecond;
  // Before the epoch the fraction still counts forwards from midnight, as the
  // date-time value has always done.
  return days >= 0 ? days + ms / 86400000.0 : days - ms / 86400000.0;
}

TLocalDateTime DecodeDateTime(double dateTime) {
  TLocalDateTime t;
  double whole = std::trunc(dateTime);
  double fraction = std::fabs(dateTime - whole);
  auto ms = static_cast<int64_t>(std::llround(fraction * 86400000.0));
  if (ms >= 86400000) {  // rounding reached midnight of the next day
    ms -= 86400000;
    whole += 1;  // the time counts forward from midnight before the epoch too
  }
  DateFromOrdinal(static_cast<int32_t>(whole) + kDateTimeEpochOrdinal, t.Year, t.Month, t.Day);
  t.Hour = static_cast<int>(ms / 3600000);
  t.Minute = static_cast<int>(ms / 60000 % 60);
  t.Second = static_cast<int>(ms / 1000 % 60);
  t.Millisecond = static_cast<int>(ms % 1000);
  return t;
}

}  // namespace platform
