#pragma once
// The game's interstitial pacer: an interstitial may be asked for only once the play time passed the
// profile's first wait and the pause since the last ad ran out. One per scene (`intstance`).
#include <array>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/ads/ads_globals.hpp"

namespace dh::game {

struct InterstitialPauses {
  float firstAfter = 0.0f;        // seconds of play time before the first interstitial
  float afterInterstitial = 0.0f;  // seconds
  float afterReward = 0.0f;        // seconds
};

// By interstitial profile (the experiment's cohort, 0..3).
inline constexpr std::array<InterstitialPauses, 4> kInterstitialPauses = {{
    {600.0f, 90.0f, 90.0f},
    {300.0f, 90.0f, 90.0f},
    {600.0f, 150.0f, 150.0f},
    {600.0f, 60.0f, 180.0f},
}};

// The row of a profile; an unknown one reads as profile 0.
[[nodiscard]] const InterstitialPauses& interstitialPauses(int profile);

class InterstitialSystem : public ecs::System {
 public:
  static inline InterstitialSystem* intstance = nullptr;

  ~InterstitialSystem() override;
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  bool ShowInterstitial();
  bool ShowInterOnUpgrade();
  void ResetTime(bool isReward);
  [[nodiscard]] bool CanShowInterstitial() const;
  [[nodiscard]] float GetCooldownAfterStart() const;
  [[nodiscard]] float GetCooldownInterAfterInter() const;
  [[nodiscard]] float GetCooldownInterAfterReward() const;

  float remainingTime = 0.0f;  // seconds until one may be asked for; goes on below 0

  // Canvas units an element under the banner moves up when the banner experiment is on.
  static constexpr float kBannerLift = 110.0f;

 private:
  AdGlobals globals_;
  bool started_ = false;
  ecs::Filter underBanner_;
};

}  // namespace dh::game
