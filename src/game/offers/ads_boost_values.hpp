#pragma once
// What the running timed boost adds to the boat and the catch, read by the boat's stats and the
// fish's value. All zero while no boost runs; the boost panel is the only writer.
namespace dh::game {

struct AdsBoostValues {
  float resourcesPercent = 0.0f;  // on the money a fish is worth
  float powerPercent = 0.0f;      // on the fishing power
  float speedAdd = 0.0f;          // added to the boat's speed
};

[[nodiscard]] inline AdsBoostValues& adsBoostValues() {
  static AdsBoostValues values;
  return values;
}

}  // namespace dh::game
