#include "game/ads/interstitial_system.hpp"

#include "ecs/world.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/core/log.hpp"
#include "game/ads/ads_links.hpp"
#include "game/ads/ads_requests.hpp"

namespace dh::game {

const InterstitialPauses& interstitialPauses(int profile) {
  if (profile < 0 || profile >= static_cast<int>(kInterstitialPauses.size())) return kInterstitialPauses[0];
  return kInterstitialPauses[static_cast<std::size_t>(profile)];
}

InterstitialSystem::~InterstitialSystem() {
  if (intstance == this) intstance = nullptr;
}

void InterstitialSystem::onAwake() {
  globals_ = adGlobals(world());
  if (intstance == nullptr) intstance = this;
}

void InterstitialSystem::onUpdate(float deltaTime) {
  if (!started_) {
    started_ = true;
    remainingTime = GetCooldownInterAfterReward();
    return;
  }
  remainingTime -= deltaTime;
}

float InterstitialSystem::GetCooldownAfterStart() const {
  return interstitialPauses(adsCohorts().interProfile).firstAfter;
}
float InterstitialSystem::GetCooldownInterAfterInter() const {
  return interstitialPauses(adsCohorts().interProfile).afterInterstitial;
}
float InterstitialSystem::GetCooldownInterAfterReward() const {
  return interstitialPauses(adsCohorts().interProfile).afterReward;
}

bool InterstitialSystem::CanShowInterstitial() const {
  return adsCohorts().showInter && adsPlayTime(world()) > GetCooldownAfterStart() && remainingTime <= 0.0f;
}

bool InterstitialSystem::ShowInterstitial() {
  if (!CanShowInterstitial()) return false;
  log::message("TryStartInter");
  if (ads::adService().interstitialReady() && globals_.ShowInterstitialAds->value()) {
    globals_.InterstitialShow->publish(AdvertisingData{-1, "Interstitial"});
    remainingTime = GetCooldownInterAfterInter();
    return true;
  }
  log::message("NotReadyInter");
  reportAdsEvent(world(), "NotReadyInterstitial");
  log::warning("Request inter from inter  sysmetm2; remaning time: {}", remainingTime);
  remainingTime = 30.0f;
  return false;
}

bool InterstitialSystem::ShowInterOnUpgrade() {
  if (!adsCohorts().upgradeInter) return false;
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
