/*
 * Gives the current time from the system or from fixed values; now() and zoneOffsetSeconds() build
 * on utcNow(), so fixing the time moves them all.
 */
#include "engine/core/clock.hpp"

#include <chrono>
#include <ctime>

namespace dh {

DateTime Clock::utcNow() const {
  if (fixedUtcTicks_) return DateTime{*fixedUtcTicks_, DateTimeKind::utc};
  using namespace std::chrono;
  const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return DateTime{DateTime::unixEpochTicks + since1970 / 100, DateTimeKind::utc};
}

std::int64_t Clock::zoneOffsetSeconds() const {
  if (fixedOffset_) return *fixedOffset_;
  // The offset is looked up for the clock's own moment, so a fixed date gets the daylight saving
  // of that date.
  const std::time_t t = static_cast<std::time_t>(utcNow().unixSeconds());
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

DateTime Clock::now() const {
  DateTime utc = utcNow();
  return DateTime{utc.ticks + zoneOffsetSeconds() * DateTime::ticksPerSecond, DateTimeKind::local};
}

void Clock::setUtcNow(DateTime utc) {
  fixedUtcTicks_ = utc.ticks;
}

void Clock::advance(double seconds) {
  // Advancing a running clock first freezes it at the present.
  if (!fixedUtcTicks_) fixedUtcTicks_ = utcNow().ticks;
  *fixedUtcTicks_ = DateTime{*fixedUtcTicks_}.addSeconds(seconds).ticks;
}

void Clock::useSystemTime() {
  fixedUtcTicks_.reset();
  fixedOffset_.reset();
}

Clock& Clock::device() {
  static Clock instance;
  return instance;
}

}  // namespace dh
