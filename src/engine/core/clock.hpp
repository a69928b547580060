#pragma once
// The device clock. Every read of "now" goes through Clock::device(), so that offline income,
// timed gates, baits and mines can be tested by setting the time.
#include <cstdint>
#include <optional>

#include "engine/core/date_time.hpp"

namespace dh {

class Clock {
 public:
  [[nodiscard]] DateTime utcNow() const;
  // Local time: UTC shifted by the zone offset (the system's, unless one was set).
  [[nodiscard]] DateTime now() const;
  [[nodiscard]] std::int64_t zoneOffsetSeconds() const;
  [[nodiscard]] double unixSeconds() const { return utcNow().unixSeconds(); }

  // Fixes "now" (UTC); time stands still until advanced or released.
  void setUtcNow(DateTime utc);
  void advance(double seconds);
  void setZoneOffsetSeconds(std::int64_t seconds) { fixedOffset_ = seconds; }
  // Back to the system clock and zone.
  void useSystemTime();

  // The one clock the game reads.
  static Clock& device();

 private:
  std::optional<std::int64_t> fixedUtcTicks_;
  std::optional<std::int64_t> fixedOffset_;
};

// Seconds from 1 January of year 1 to `dateTime`, with fractions.
[[nodiscard]] inline double totalSeconds(const DateTime& dateTime) {
  return dateTime.totalSeconds();
}

}  // namespace dh
