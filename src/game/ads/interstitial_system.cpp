/*
 * Paces interstitial ads with a countdown that runs down each frame and is checked before a
 * request goes out. The free functions at the end reach the system through intstance, so callers
 * need no pointer to it, and they do nothing while none is registered. A request must pass the
 * experiment, play time and countdown checks; past those, both a published request and a failed
 * one restart the countdown.
 */
#include "game/ads/interstitial_system.hpp"

#include "ecs/world.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/widget.hpp"
#include "game/ads/ads_components.hpp"
#include "game/ads/ads_links.hpp"
#include "game/ads/ads_requests.hpp"
#include "game/analytics/ab_tests.hpp"

namespace dh::game {

const InterstitialPauses& interstitialPauses(int profile) {
  if (profile < 0 || profile >= static_cast<int>(kInterstitialPauses.size())) return kInterstitialPauses[0];
  return kInterstitialPauses[static_cast<std::size_t>(profile)];
}

InterstitialSystem::~InterstitialSystem() {
  // An instance that does not hold the pointer must leave the holder's registration alone.
  if (intstance == this) intstance = nullptr;
}

void InterstitialSystem::onAwake() {
  globals_ = adGlobals(world());
  underBanner_ = world().filter().with<ElemUnderBannerComponent>().build();
  if (intstance == nullptr) intstance = this;
}

void InterstitialSystem::onUpdate(float deltaTime) {
  // The first frame only sets things up: its deltaTime is not subtracted, and started_ keeps the
  // banner lift from being added twice.
  if (!started_) {
    started_ = true;
    remainingTime = GetCooldownInterAfterReward();
    if (ABTestingSystem::GetHasBanner())
      for (ecs::Entity e : underBanner_)
        if (ui::Widget* w = world().get<ElemUnderBannerComponent>(e).transform) w->rect.anchoredPosition.y += kBannerLift;
    return;
  }
  remainingTime -= deltaTime;
}

float InterstitialSystem::GetCooldownAfterStart() const {
  return interstitialPauses(ABTestingSystem::GetInterManyProfileNumber()).firstAfter;
}
float InterstitialSystem::GetCooldownInterAfterInter() const {
  return interstitialPauses(ABTestingSystem::GetInterManyProfileNumber()).afterInterstitial;
}
float InterstitialSystem::GetCooldownInterAfterReward() const {
  return interstitialPauses(ABTestingSystem::GetInterManyProfileNumber()).afterReward;
}

bool InterstitialSystem::CanShowInterstitial() const {
  // With profile 1, a play time of exactly 300 seconds is still refused, while a countdown of
  // exactly 0 passes.
  return ABTestingSystem::IsShowInter() && adsPlayTime(world()) > GetCooldownAfterStart() && remainingTime <= 0.0f;
}

bool InterstitialSystem::ShowInterstitial() {
  if (!CanShowInterstitial()) return false;
  log::debug("TryStartInter");
  if (ads::adService().interstitialReady() && globals_.ShowInterstitialAds->value()) {
    globals_.InterstitialShow->publish(AdvertisingData{-1, "Interstitial"});
    // Restarted together with the request, so a second call in the same frame fails
    // CanShowInterstitial.
    remainingTime = GetCooldownInterAfterInter();
    return true;
  }
  log::debug("NotReadyInter");
  reportAdsEvent(world(), "NotReadyInterstitial");
  log::debug("Request inter from inter  sysmetm2; remaning time: {}", remainingTime);
  // A failed try costs a wait too, 30 seconds whatever the profile, so a caller asking every frame
  // does not report an event each time.
  remainingTime = 30.0f;
  return false;
}

bool InterstitialSystem::ShowInterOnUpgrade() {
  if (!ABTestingSystem::IsUpgrInter()) return false;
  return ShowInterstitial();
}

void InterstitialSystem::ResetTime(bool isReward) {
  remainingTime = isReward ? GetCooldownInterAfterReward() : GetCooldownInterAfterInter();
}

bool requestInterstitial() {
  return InterstitialSystem::intstance != nullptr && InterstitialSystem::intstance->ShowInterstitial();
}

bool requestInterstitialOnUpgrade() {
  return InterstitialSystem::intstance != nullptr && InterstitialSystem::intstance->ShowInterOnUpgrade();
}

void resetInterstitialPause(bool isReward) {
  if (InterstitialSystem::intstance != nullptr) InterstitialSystem::intstance->ResetTime(isReward);
}

}  // namespace dh::game
