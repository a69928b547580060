#pragma once
// The request flow of the ads: ad buttons publish requests, AdvertisingSystem (late phase) hands
// them to the ad service and turns its answers into the ad events, and the rewarded handler runs a
// button's success callbacks when its ad completed.
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/ads/ads_components.hpp"
#include "game/ads/ads_globals.hpp"

namespace dh::game {

// Scene values of the request handling (one object).
struct AdvertisingSettings {
  float requestCoolDown = 10.0f;     // seconds after a failed rewarded request before asking again
  float interstitialTimer = 0.0f;    // the shortest time between two interstitials the service shows
};

class AdvertisingDataSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter fresh_;
  AdGlobals globals_;
};

class AdvertisingRewardedHandlerSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter buttons_;
  AdGlobals globals_;
};

class AdvertisingSystem : public ecs::System {
 public:
  ~AdvertisingSystem() override;
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  void ShowRewardedAd();
  void ShowInterstitialAd();
  void ClearQueue();
  void ResetTime();
  void PauseTime();
  void RewardedAdOpenedEvent();

  AdvertisingData lastRewardedAd;
  AdvertisingData lastInterstitialAd;
  bool isRewardCompleted = false;
  bool isFailedInterstitial = false;
  bool isFailedRewarded = false;
  float failedCoolDownTimer = 0.0f;  // seconds since the last failed rewarded request
  float requestCoolDown = 10.0f;

 private:
  AdvertisingDataKeeper& keeper();
  void listenToService();

  AdGlobals globals_;
  ecs::Filter keepers_;
  ecs::Filter settings_;
  bool settingsRead_ = false;
  bool rewardedRunning_ = false;
};

}  // namespace dh::game
