#pragma once
// What the ads and offers read from the rest of the game, in one place: the play time, the
// analytics events they raise and the cohort answers of the experiments that steer them.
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

// The experiments' answers the ads and offers ask at each use, so that a change of cohort acts at
// once. Until the experiments answer, the scene's defaults hold (cohort 0 without them).
struct AdsCohorts {
  bool showInter = false;              // interstitials on
  int interProfile = 0;                // 0..3: the pacer's table row
  bool hasBanner = false;
  bool showBonusButton = false;        // the boost panel's button
  bool rewardedCooldownFast = false;   // the chest's fast template
  bool upgradeInter = false;           // an interstitial on upgrades
  int rewardValueKoef = 1;             // 1 or 2: the chest's reward factor
};
[[nodiscard]] AdsCohorts& adsCohorts();

}  // namespace dh::game
