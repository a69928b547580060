#pragma once
// The purchase time of a buy gate in the device store, under "gateLastOnline " + saveId: the local
// time of the purchase in the invariant culture's general form ("MM/dd/yyyy HH:mm:ss"), or "none"
// once a timed gate has closed; absent before the first purchase.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/date_time.hpp"

namespace dh::game {

[[nodiscard]] std::string gateSaveKey(std::int32_t saveId);

// The purchase time in seconds since year 1, or nothing for "none" or an absent key. A text that
// does not read as a time counts as not bought: it is kept under the key + ".bad", the key is set
// to "none" (so the fault is logged once, not at every start) and the error is logged.
[[nodiscard]] std::optional<double> readGateBuyTime(std::int32_t saveId);
void writeGateBuyTime(std::int32_t saveId, const DateTime& localTime);
void writeGateClosed(std::int32_t saveId);

// Seconds left of a gate open for `openTime` seconds, bought at `buySeconds`, at `nowSeconds`. A
// clock set back before the purchase never gives more than `openTime`.
[[nodiscard]] double gateTimeLeft(std::int32_t openTime, double buySeconds, double nowSeconds);

}  // namespace dh::game
