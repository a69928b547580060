#pragma once
// The advertising events and switches, shared by the ad buttons, the request handling and the
// offers. The scene may declare them (by these names); any it leaves out is made on first use.
#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "game/ads/ads_components.hpp"
#include "game/framework/timers.hpp"

namespace dh::ecs {
class World;
}

namespace dh::game {

struct AdGlobals {
  AdvertisingEvent* InterstitialShow = nullptr;
  AdvertisingEvent* InterstitialClicked = nullptr;
  AdvertisingEvent* InterstitialOpened = nullptr;
  AdvertisingEvent* InterstitialCompleted = nullptr;
  AdServiceErrorEvent* InterstitialFailed = nullptr;
  AdvertisingEvent* RewardedShow = nullptr;
  AdvertisingEvent* RewardedOpened = nullptr;
  AdvertisingEvent* RewardedClicked = nullptr;
  AdvertisingEvent* RewardedCompleted = nullptr;
  AdServiceErrorEvent* RewardedShowFailedError = nullptr;
  ecs::GlobalEvent<int>* NoInternet = nullptr;  // the requesting button's entity id
  ecs::GlobalSignal* RewardedShowFailed = nullptr;
  TimerVariable* Timer = nullptr;  // the pause between interstitials
  ecs::GlobalVariable<bool>* ShowRewardedAds = nullptr;
  ecs::GlobalVariable<bool>* ShowInterstitialAds = nullptr;
  // Whether a rewarded ad can be watched now (the service's availability callback).
  ecs::GlobalVariable<bool>* RewardedAvailable = nullptr;
};

// The world's advertising globals, found by name or made (once per world).
[[nodiscard]] AdGlobals adGlobals(ecs::World& world);

}  // namespace dh::game
