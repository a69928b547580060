#pragma once
#include "engine/core/date_time.hpp"

namespace dh::game {

struct DateTimeExtensions {
  // Seconds, with fractions, from 1 January of year 1, 00:00 to `dateTime` (of whatever kind the
  // caller passes: local or universal).
  [[nodiscard]] static double TotalSeconds(const DateTime& dateTime) { return dateTime.totalSeconds(); }
};

}  // namespace dh::game
