#pragma once
// The playtest bot's rules of thumb that are plain arithmetic, kept apart from the bot so that
// each can be checked against a table of cases.
#include <algorithm>

namespace dh::app::playtest {

// A full bank is worth the trip only when it holds more than the round trip's time would fish:
// `fishingRate` is what the best fish in reach brings a second (money and experience), `distance`
// the way to the bank building, `speed` the boat's. A rate below zero (nothing in reach) fishes
// nothing, so any bank pays then.
[[nodiscard]] inline bool bankTripPays(float bank, float distance, float speed, float fishingRate) {
  const float tripSeconds = 2.0f * distance / std::max(speed, 1.0f);
  return bank > std::max(fishingRate, 0.0f) * tripSeconds;
}

}  // namespace dh::app::playtest
