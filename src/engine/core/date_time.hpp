#pragma once
// A point in time as the game stores it: 100-nanosecond ticks since 1 January of year 1, 00:00,
// in the proleptic Gregorian calendar, with a kind that says whether it is UTC or local time.
#include <cstdint>
#include <optional>

namespace dh {

enum class DateTimeKind { unspecified, utc, local };

struct CivilTime {
  int year = 1;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

struct DateTime {
  static constexpr std::int64_t ticksPerSecond = 10'000'000;
  static constexpr std::int64_t unixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01
  static constexpr std::int64_t maxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999

  std::int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::unspecified;

  [[nodiscard]] static std::optional<DateTime> fromCivil(const CivilTime& c,
                                                         DateTimeKind kind = DateTimeKind::unspecified);
  [[nodiscard]] static DateTime fromUnixSeconds(double seconds, DateTimeKind kind = DateTimeKind::utc);
  [[nodiscard]] CivilTime civil() const;

  [[nodiscard]] double totalSeconds() const { return static_cast<double>(ticks) / ticksPerSecond; }
  [[nodiscard]] double unixSeconds() const {
    return static_cast<double>(ticks - unixEpochTicks) / ticksPerSecond;
  }
  [[nodiscard]] DateTime addSeconds(double seconds) const;

  friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks == b.ticks; }
  friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.ticks <=> b.ticks; }
};

[[nodiscard]] bool isLeapYear(int year);
[[nodiscard]] int daysInMonth(int year, int month);

}  // namespace dh
