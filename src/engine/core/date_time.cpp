/*
 * Converts between calendar fields and 100-nanosecond ticks. The date part goes through a day
 * count in years that begin in March, which puts the leap day at the very end of a year, and in
 * 400-year eras of 146097 days. fromCivil() and civil() are inverses down to the millisecond.
 */
#include "engine/core/date_time.hpp"

#include <cmath>

namespace dh {
namespace {

constexpr std::int64_t ticksPerDay = 864'000'000'000;

// Days from 0001-01-01 to the given date (Howard Hinnant's days-from-civil, shifted to year 1).
std::int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the March-based year. For 0001-01-01 the year becomes 0 and the month 10: (153 * 10 +
  // 2) / 5 = 306, and taking off 306 at the end gives day 0.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t daysSince0000_03_01 = era * 146097 + doe;
  return daysSince0000_03_01 - 306;  // 0000-03-01 is 306 days before 0001-01-01
}

}  // namespace

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; fromCivil() checks that before calling.
int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return days[month - 1];
}

std::optional<DateTime> DateTime::fromCivil(const CivilTime& c, DateTimeKind kind) {
  if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 ||
      c.day > daysInMonth(c.year, c.month) || c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 ||
      c.second < 0 || c.second > 59 || c.millisecond < 0 || c.millisecond > 999)
    return std::nullopt;
  const std::int64_t days = daysFromCivil(c.year, c.month, c.day);
  const std::int64_t seconds = days * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
  return DateTime{seconds * ticksPerSecond + static_cast<std::int64_t>(c.millisecond) * 10'000, kind};
}

DateTime DateTime::fromUnixSeconds(double seconds, DateTimeKind kind) {
  return DateTime{unixEpochTicks + static_cast<std::int64_t>(std::llround(seconds * ticksPerSecond)), kind};
}

CivilTime DateTime::civil() const {
  const std::int64_t days = ticks / ticksPerDay;
  std::int64_t rest = ticks % ticksPerDay;
  // civil-from-days on days since 0000-03-01
  const std::int64_t z = days + 306;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Removes the leap days from the day count before dividing by 365, so the last day of a leap
  // year does not spill into the next year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March here: 0 is March, 10 is January, and January and February belong to
  // the next calendar year.
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilTime c;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2 ? 1 : 0));
  c.hour = static_cast<int>(rest / (3600 * ticksPerSecond));
  rest %= 3600 * ticksPerSecond;
  c.minute = static_cast<int>(rest / (60 * ticksPerSecond));
  rest %= 60 * ticksPerSecond;
  c.second = static_cast<int>(rest / ticksPerSecond);
  // Ticks below a millisecond are dropped, not rounded.
  c.millisecond = static_cast<int>((rest % ticksPerSecond) / 10'000);
  return c;
}

DateTime DateTime::addSeconds(double seconds) const {
  return DateTime{ticks + static_cast<std::int64_t>(std::llround(seconds * ticksPerSecond)), kind};
}

}  // namespace dh
