/*
 * Checks Clock in its two states: following the system time, and fixed by setUtcNow or advance. A
 * fixed clock moves only by explicit steps, which lets the tests compare exact ticks, while a
 * running one is compared with a tolerance. The zone offset is kept apart from the UTC time and
 * enters only into now.
 */
#include "engine/core/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace dh {
namespace {

double systemUnixSeconds() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

TEST(Clock, AFixedNowStandsStillUntilAdvanced) {
  Clock clock;
  const DateTime start = *DateTime::fromCivil({2024, 5, 1, 10, 0, 0}, DateTimeKind::utc);
  clock.setUtcNow(start);
  EXPECT_EQ(clock.utcNow().ticks, start.ticks);
  EXPECT_EQ(clock.utcNow().kind, DateTimeKind::utc);
  EXPECT_EQ(clock.utcNow().ticks, start.ticks);

  clock.advance(1.5);
  // A tick is a ten-millionth of a second, so 1.5 seconds are 15,000,000 ticks.
  EXPECT_EQ(clock.utcNow().ticks, start.ticks + 15'000'000);
  clock.advance(3600 * 24);
  EXPECT_EQ(clock.utcNow().civil().day, 2);
  // Both steps add up: 1.5 + 86,400 = 86,401.5, which a double holds exactly, so equality can be
  // tested.
  EXPECT_EQ(clock.unixSeconds(), start.unixSeconds() + 86'401.5);
}

TEST(Clock, LocalTimeIsShiftedByTheZoneOffset) {
  Clock clock;
  const DateTime start = *DateTime::fromCivil({2024, 12, 31, 23, 30, 0}, DateTimeKind::utc);
  clock.setUtcNow(start);
  clock.setZoneOffsetSeconds(3600);
  EXPECT_EQ(clock.zoneOffsetSeconds(), 3600);
  const DateTime local = clock.now();
  EXPECT_EQ(local.kind, DateTimeKind::local);
  EXPECT_EQ(local.ticks, start.ticks + 3600 * DateTime::ticksPerSecond);
  // 23:30 on 31 December plus one hour is 00:30 on 1 January, so even the year changes.
  EXPECT_EQ(local.civil().year, 2025);
  EXPECT_EQ(local.civil().hour, 0);

  clock.setZoneOffsetSeconds(-5 * 3600);
  EXPECT_EQ(clock.now().civil().hour, 18);
  // The offset does not move the UTC time.
  EXPECT_EQ(clock.utcNow().ticks, start.ticks);
}

TEST(Clock, SystemTimeIsUsedUntilFixedAndAfterRelease) {
  Clock clock;
  // The two readings are taken one after the other, so up to 5 seconds may lie between them.
  EXPECT_NEAR(clock.unixSeconds(), systemUnixSeconds(), 5.0);

  // Advancing a running clock fixes it at the moment of the call plus the step.
  clock.advance(7200);
  EXPECT_NEAR(clock.unixSeconds(), systemUnixSeconds() + 7200, 5.0);

  clock.setUtcNow(*DateTime::fromCivil({2001, 1, 1}, DateTimeKind::utc));
  clock.setZoneOffsetSeconds(123);
  clock.useSystemTime();
  EXPECT_NEAR(clock.unixSeconds(), systemUnixSeconds(), 5.0);
  // The clock runs again, so now and utcNow are read at slightly different moments and the shift
  // is only close to the offset.
  const double shift =
      static_cast<double>(clock.now().ticks - clock.utcNow().ticks) / DateTime::ticksPerSecond;
  EXPECT_NEAR(shift, static_cast<double>(clock.zoneOffsetSeconds()), 5.0);
}

TEST(Clock, TheDeviceClockIsOneInstance) {
  EXPECT_EQ(&Clock::device(), &Clock::device());
}

}  // namespace
}  // namespace dh
