#pragma once
// What the ads and offers read from the rest of the game, in one place: the play time and the
// analytics events they raise. The experiments that steer them are asked where each rule reads
// them (ABTestingSystem's questions, game/analytics/ab_tests.hpp).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/analytics/analytics_event.hpp"

namespace dh::ecs {
class World;
}

namespace dh::game {

// Seconds of play of this installation: the scene's play-time counter (the "playTime" global that
// PlayTimeSystem counts and mirrors in `_playTime`) when it has one; otherwise the ads' own count of
// game time since start (scenes without the counter, tests).
[[nodiscard]] double adsPlayTime(ecs::World& world);
// Advances the ads' own count (the advertising system does, once a frame); tests set it.
void advanceAdsPlayTime(double seconds);
void setAdsPlayTime(double seconds);

using AdsEventData = std::vector<std::pair<std::string, AnalyticsValue>>;
// Raises an analytics event for the main provider key (an event entity routed in the late phase).
void reportAdsEvent(ecs::World& world, std::string_view name, AdsEventData data = {});
// The events raised since the last call, oldest first (the playtest report and tests read them).
[[nodiscard]] std::vector<std::pair<std::string, AdsEventData>> takeAdsEvents();

}  // namespace dh::game
