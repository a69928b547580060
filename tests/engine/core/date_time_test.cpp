/*
 * Checks the conversion between civil dates and ticks of a ten-millionth of a second counted from
 * 1 January of year 1. Known dates pin the absolute values, and walks over many days show that
 * fromCivil and civil undo each other across month, leap-year and century boundaries. fromCivil
 * returns an empty optional for a date that does not exist, so the tests dereference it directly
 * only for valid dates. The last test covers seconds from both epochs and steps in seconds.
 */
#include "engine/core/date_time.hpp"

#include <gtest/gtest.h>

#include "engine/core/clock.hpp"

namespace dh {
namespace {

// 86,400 seconds of 10,000,000 ticks make 864,000,000,000 ticks, which needs 64 bits.
constexpr std::int64_t ticksPerDay = 86'400 * DateTime::ticksPerSecond;

TEST(DateTime, KnownDatesHaveTheirTicks) {
  // 1 March 2000 lies 31 + 29 = 60 days after 1 January, as 2000 is a leap year. The row for year
  // 9999 stops at millisecond 999, and a millisecond has 10,000 ticks, so 9,999 ticks remain up to
  // maxTicks.
  const struct {
    CivilTime civil;
    std::int64_t ticks;
  } cases[] = {
      {{1, 1, 1, 0, 0, 0, 0}, 0},
      {{1, 1, 2, 0, 0, 0, 0}, ticksPerDay},
      {{1970, 1, 1, 0, 0, 0, 0}, 621'355'968'000'000'000},
      {{2000, 1, 1, 0, 0, 0, 0}, 630'822'816'000'000'000},
      {{2000, 3, 1, 0, 0, 0, 0}, 630'822'816'000'000'000 + 60 * ticksPerDay},
      {{9999, 12, 31, 23, 59, 59, 999}, DateTime::maxTicks - 9'999},
      {{2024, 2, 29, 12, 34, 56, 789}, 638'448'068'967'890'000},
  };
  for (const auto& c : cases) {
    const std::optional<DateTime> t = DateTime::fromCivil(c.civil);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->ticks, c.ticks) << c.civil.year << "-" << c.civil.month << "-" << c.civil.day;
    const CivilTime back = t->civil();
    EXPECT_EQ(back.year, c.civil.year);
    EXPECT_EQ(back.month, c.civil.month);
    EXPECT_EQ(back.day, c.civil.day);
    EXPECT_EQ(back.hour, c.civil.hour);
    EXPECT_EQ(back.minute, c.civil.minute);
    EXPECT_EQ(back.second, c.civil.second);
    EXPECT_EQ(back.millisecond, c.civil.millisecond);
  }
  EXPECT_EQ(DateTime::fromCivil({1970, 1, 1})->ticks, DateTime::unixEpochTicks);
}

TEST(DateTime, LeapYearsFollowTheGregorianRule) {
  // Years divisible by 100 are leap years only if 400 divides them too: 1900 and 2100 are not,
  // 1600, 2000 and 2400 are.
  const struct {
    int year;
    bool leap;
  } cases[] = {{2024, true}, {2023, false}, {2000, true}, {1900, false}, {2100, false},
               {2400, true}, {4, true},     {1, false},   {1600, true},  {1700, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(isLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(daysInMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
    EXPECT_EQ(DateTime::fromCivil({c.year, 2, 29}).has_value(), c.leap) << c.year;
    // The distance between two New Year's Days gives the length of the year without going through
    // isLeapYear or daysInMonth.
    const std::int64_t yearTicks =
        DateTime::fromCivil({c.year + 1, 1, 1})->ticks - DateTime::fromCivil({c.year, 1, 1})->ticks;
    EXPECT_EQ(yearTicks, (c.leap ? 366 : 365) * ticksPerDay) << c.year;
  }
  EXPECT_EQ(daysInMonth(2023, 4), 30);
  EXPECT_EQ(daysInMonth(2023, 12), 31);
}

TEST(DateTime, EveryDayFollowsThePreviousOneAcrossCenturies) {
  // Walks day by day through century and leap-year boundaries; civil() must invert fromCivil().
  DateTime day = *DateTime::fromCivil({1599, 12, 25});
  const DateTime end = *DateTime::fromCivil({1601, 3, 5});
  CivilTime previous = day.civil();
  for (int i = 0; day < end; ++i) {
    day = DateTime{day.ticks + ticksPerDay};
    const CivilTime c = day.civil();
    // The assertion ends the walk at the first wrong day, since the days after it would probably
    // fail as well.
    ASSERT_EQ(DateTime::fromCivil(c)->ticks, day.ticks) << c.year << "-" << c.month << "-" << c.day;
    // A step is right if it goes to the next day of the same month, or to day 1 after the last day
    // of the previous month.
    const bool nextDayInMonth =
        c.year == previous.year && c.month == previous.month && c.day == previous.day + 1;
    const bool firstOfMonth = c.day == 1 && previous.day == daysInMonth(previous.year, previous.month);
    ASSERT_TRUE(nextDayInMonth || firstOfMonth) << c.year << "-" << c.month << "-" << c.day;
    previous = c;
  }
  for (int year : {1899, 1900, 1999, 2000, 2099, 2100}) {
    for (int month = 1; month <= 12; ++month) {
      // The last millisecond of a month would slip into the next one if the time of day were
      // rounded up.
      const CivilTime last{year, month, daysInMonth(year, month), 23, 59, 59, 999};
      const CivilTime back = DateTime::fromCivil(last)->civil();
      EXPECT_EQ(back.day, last.day) << year << "-" << month;
      EXPECT_EQ(back.month, month);
    }
  }
}

TEST(DateTime, RefusesImpossibleCivilTimes) {
  // Each row puts one field just outside its range; the fields left out are zero. Second 60 is
  // refused, so leap seconds cannot be expressed.
  const CivilTime bad[] = {
      {0, 1, 1},
      {10000, 1, 1},
      {2023, 0, 1},
      {2023, 13, 1},
      {2023, 1, 0},
      {2023, 1, 32},
      {2023, 4, 31},
      {2023, 2, 29},
      {2023, 1, 1, 24},
      {2023, 1, 1, -1},
      {2023, 1, 1, 0, 60},
      {2023, 1, 1, 0, 0, 60},
      {2023, 1, 1, 0, 0, 0, 1000},
      {2023, 1, 1, 0, 0, 0, -1},
  };
  for (const CivilTime& c : bad) EXPECT_FALSE(DateTime::fromCivil(c).has_value()) << c.year << "-" << c.month;
}

TEST(DateTime, SecondsCountFromYearOneAndFromTheUnixEpoch) {
  EXPECT_EQ(DateTime{}.totalSeconds(), 0.0);
  EXPECT_EQ(DateTime::fromCivil({1, 1, 2, 0, 0, 1})->totalSeconds(), 86'401.0);
  // 719,162 days lie between the two epochs, and 719,162 × 86,400 = 62,135,596,800.
  EXPECT_EQ(totalSeconds(*DateTime::fromCivil({1970, 1, 1})), 62'135'596'800.0);
  EXPECT_EQ(DateTime::fromCivil({1970, 1, 1})->unixSeconds(), 0.0);
  EXPECT_EQ(DateTime::fromCivil({1970, 1, 2, 0, 0, 0, 500})->unixSeconds(), 86'400.5);

  const DateTime t = DateTime::fromUnixSeconds(1.5);
  EXPECT_EQ(t.ticks, DateTime::unixEpochTicks + 15'000'000);
  EXPECT_EQ(t.kind, DateTimeKind::utc);
  // A negative count goes back before 1970: one day earlier is 31 December 1969.
  EXPECT_EQ(DateTime::fromUnixSeconds(-86'400).civil().day, 31);
  EXPECT_EQ(t.addSeconds(-1.5).ticks, DateTime::unixEpochTicks);
  // A single tick must not get lost. The tick count is about 6.2e17, beyond the 2^53 up to which a
  // double holds every integer, so the sum cannot be formed in a double.
  EXPECT_EQ(t.addSeconds(0.0000001).ticks, t.ticks + 1);
  EXPECT_EQ(t.addSeconds(2).kind, DateTimeKind::utc);
}

}  // namespace
}  // namespace dh
