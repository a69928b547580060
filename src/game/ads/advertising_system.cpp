/*
 * Carries an ad request from a button click to the ad service and turns the answers into events
 * and changes of game time. Fresh buttons get a click listener that publishes their request, which
 * AdvertisingSystem picks up in onUpdate. The callbacks it gives the service publish the opened,
 * completed and failed events for the next frame, and the completed event's entity id then selects
 * the button whose success callbacks run. The request queue and the time scale to restore live in
 * one keeper entity.
 */
#include "game/ads/advertising_system.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "ecs/world.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/button.hpp"
#include "game/ads/ads_links.hpp"

namespace dh::game {

std::string ToString(const AdvertisingData& data) {
  return fmt::format("EntityId:{} Placement:{}", data.entityId, data.placement);
}

std::string ToJson(const AdvertisingData& data) {
  // Keys keep their insertion order, so entity 7 with placement shop gives
  // {"entityId":7,"placement":"shop"}.
  nlohmann::ordered_json j;
  j["entityId"] = data.entityId;
  j["placement"] = data.placement;
  return j.dump();
}

AdvertisingData AdvertisingDataFromJson(std::string_view text) {
  const nlohmann::json j = json::parse(text, "advertising data");
  // Input that is not an object yields end() for both keys, so the single test below covers a
  // wrong shape, a missing key and a wrong type.
  const auto id = j.is_object() ? j.find("entityId") : j.end();
  const auto placement = j.is_object() ? j.find("placement") : j.end();
  if (id == j.end() || !id->is_number_integer() || placement == j.end() || !placement->is_string())
    throw ecs::TextFormError("advertising data: expected {\"entityId\": a whole number, \"placement\": a text}");
  // Read as 64 bits first, so that 3000000000 is refused by the range check instead of wrapping to
  // -1294967296.
  const auto n = id->get<std::int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) throw ecs::TextFormError("advertising data: entityId out of range");
  return AdvertisingData{static_cast<std::int32_t>(n), placement->get<std::string>()};
}

std::string ToString(const ErrorData& data) {
  return fmt::format("EntityId:{} Error:{}  ", data.entityId, data.adServiceError.code);
}

void AdvertisingDataSystem::onAwake() {
  fresh_ = world().filter().with<AdvertisingButtonComponent>().without<AdvertisingButtonInitializedMarker>().build();
  globals_ = adGlobals(world());
}

void AdvertisingDataSystem::onUpdate(float) {
  ecs::World& w = world();
  for (ecs::Entity e : fresh_) {
    AdvertisingButtonComponent& button = w.get<AdvertisingButtonComponent>(e);
    // Marked before the checks, so a button without a placement is warned about once and not on
    // every frame.
    w.add<AdvertisingButtonInitializedMarker>(e);
    if (button.Placement.empty()) {
      log::warning("[AdvertisingDataSystem]  AdvertisingButtonComponent placement == null");
      continue;
    }
    if (button.Button == nullptr) continue;
    AdvertisingEvent* request = button.Rewarded ? globals_.RewardedShow : globals_.InterstitialShow;
    // The listener holds its own copy of the id and placement and the event chosen here. Later
    // changes to the component do not reach it, and it never refers back to component storage.
    const AdvertisingData data{adEntityId(e), button.Placement};
    button.Button->onClick.addListener([request, data] { request->publish(data); });
  }
}

void AdvertisingRewardedHandlerSystem::onAwake() {
  buttons_ = world().filter().with<AdvertisingButtonComponent, AdvertisingButtonInitializedMarker>().build();
  globals_ = adGlobals(world());
}

void AdvertisingRewardedHandlerSystem::onUpdate(float) {
  if (!globals_.RewardedCompleted->isPublished()) return;
  const std::int32_t id = globals_.RewardedCompleted->last().entityId;
  ecs::World& w = world();
  for (ecs::Entity e : buttons_) {
    if (adEntityId(e) != id) continue;
    // A callback may add buttons; walk a copy of this one's list.
    const std::vector<std::function<void()>> callbacks = w.get<AdvertisingButtonComponent>(e).OnSuccess;
    for (const auto& callback : callbacks)
      if (callback) callback();
  }
}

// The callbacks capture this; left in the service, they would run on a destroyed system.
AdvertisingSystem::~AdvertisingSystem() { ads::adService().callbacks = {}; }

void AdvertisingSystem::onAwake() {
  ecs::World& w = world();
  globals_ = adGlobals(w);
  keepers_ = w.filter().with<AdvertisingDataKeeper>().build();
  settings_ = w.filter().with<AdvertisingSettings>().build();
  // Pending changes are committed before the filter is asked, so a keeper that was just added
  // counts and no second one is made.
  w.commit();
  if (!keepers_.first()) {
    w.add<AdvertisingDataKeeper>(w.create());
    w.commit();
  }
  listenToService();
}

// Returns the one keeper, making a fresh one with an empty queue and no kept time scale if the
// entity has gone since onAwake.
AdvertisingDataKeeper& AdvertisingSystem::keeper() {
  ecs::World& w = world();
  ecs::Entity e = keepers_.first();
  if (!e) {
    e = w.create();
    w.add<AdvertisingDataKeeper>(e);
    w.commit();
  }
  return w.get<AdvertisingDataKeeper>(e);
}

void AdvertisingSystem::listenToService() {
  ads::AdServiceCallbacks& c = ads::adService().callbacks;
  c.rewardedOpened = [this] {
    PauseTime();
    RewardedAdOpenedEvent();
  };
  c.rewardedCompleted = [this] {
    rewardedRunning_ = false;
    isRewardCompleted = true;
    ResetTime();
    AdvertisingDataKeeper& k = keeper();
    // Taken by value because the pop below destroys the front element. With an empty queue the
    // last request stands in for it.
    const AdvertisingData done = k.dataQueue.empty() ? lastRewardedAd : k.dataQueue.front();
    if (!k.dataQueue.empty()) k.dataQueue.pop_front();
    // Heard in the late phase: the handlers of the ordinary phase see it next frame.
    globals_.RewardedCompleted->nextFrame(done);
  };
  c.rewardedFailed = [this](std::string_view error) {
    rewardedRunning_ = false;
    isFailedRewarded = true;
    failedCoolDownTimer = 0.0f;
    ResetTime();
    globals_.RewardedShowFailedError->nextFrame(ErrorData{{std::string(error)}, lastRewardedAd.entityId});
  };
  c.interstitialOpened = [this] {
    PauseTime();
    globals_.InterstitialOpened->nextFrame(lastInterstitialAd);
  };
  c.interstitialCompleted = [this] {
    ResetTime();
    globals_.InterstitialCompleted->nextFrame(lastInterstitialAd);
  };
  c.rewardedAvailabilityChanged = [this](bool available) { globals_.RewardedAvailable->setValue(available); };
  // The callback above only serves later calls, so the present state is asked for once and written
  // if it differs.
  const bool ready = ads::adService().rewardedReady();
  if (globals_.RewardedAvailable->value() != ready) globals_.RewardedAvailable->setValue(ready);
}

void AdvertisingSystem::onUpdate(float deltaTime) {
  if (!settingsRead_) {
    // Set even when no settings entity exists: the defaults then stay, such as a cool-down of 10,
    // and settings that appear later are not read.
    settingsRead_ = true;
    if (const ecs::Entity e = settings_.first()) {
      const AdvertisingSettings& s = world().get<AdvertisingSettings>(e);
      requestCoolDown = s.requestCoolDown;
      Timer& t = globals_.Timer->timer();
      t.timeTotal = s.interstitialTimer;
      t.decreaseMultiplier = 1.0f;
    }
  }
  failedCoolDownTimer += deltaTime;
  advanceAdsPlayTime(deltaTime);
  countDown(globals_.Timer->timer(), deltaTime, time().timeScale);
  // The card counts on while the game's time stands still for it.
  ads::adService().update(time().unscaledDeltaTime);

  if (globals_.RewardedShow->isPublished()) ShowRewardedAd();
  // An interstitial requested while the pause still has time left is dropped, not queued.
  if (globals_.InterstitialShow->isPublished() && globals_.Timer->value().timeLeft <= 0.0f) ShowInterstitialAd();
}

void AdvertisingSystem::ShowRewardedAd() {
  lastRewardedAd = globals_.RewardedShow->last();
  ads::AdService& service = ads::adService();
  if (!globals_.ShowRewardedAds->value()) {
    // With rewarded ads switched off the service is not asked. The request only replaces what the
    // queue held, and ResetTime restarts the interstitial pause.
    ClearQueue();
    ResetTime();
    keeper().dataQueue.push_back(lastRewardedAd);
    return;
  }
  if (!service.networkAvailable()) {
    globals_.NoInternet->nextFrame(lastRewardedAd.entityId);
    return;
  }
  // A second tap while a card runs is the same request.
  if (rewardedRunning_) return;
  // With a cool-down of 10, a request 4 seconds after a failure only raises the failure signal,
  // and one at 10 seconds goes through. A refusal leaves the timer alone, so repeated taps do not
  // lengthen the wait.
  if (isFailedRewarded && failedCoolDownTimer < requestCoolDown) {
    globals_.RewardedShowFailed->nextFrame();
    return;
  }
  ClearQueue();
  keeper().dataQueue.push_back(lastRewardedAd);
  // Set before the call, so that a completed or failed callback arriving during it can clear the
  // flag without being overwritten.
  rewardedRunning_ = true;
  if (!service.showRewarded(lastRewardedAd.placement)) {
    rewardedRunning_ = false;
    ClearQueue();
    isFailedRewarded = true;
    failedCoolDownTimer = 0.0f;
    globals_.RewardedShowFailed->nextFrame();
    return;
  }
  isFailedRewarded = false;
}

void AdvertisingSystem::ShowInterstitialAd() {
  const AdvertisingData data = globals_.InterstitialShow->last();
  if (!globals_.ShowInterstitialAds->value()) return;
  // Stored before the service is called, because the opened and completed callbacks publish this
  // value.
  lastInterstitialAd = data;
  if (!ads::adService().showInterstitial(data.placement)) {
    isFailedInterstitial = true;
    globals_.InterstitialFailed->nextFrame(ErrorData{{"NotReady"}, data.entityId});
    return;
  }
  isFailedInterstitial = false;
}

void AdvertisingSystem::ClearQueue() { keeper().dataQueue.clear(); }

// Undoes PauseTime and restarts the pause between interstitials, so a finished or failed rewarded
// ad also delays the next interstitial. A kept scale of 2 comes back as 2; with nothing kept the
// scale becomes 1.
void AdvertisingSystem::ResetTime() {
  AdvertisingDataKeeper& k = keeper();
  time().timeScale = k.timeScale == 0.0f ? 1.0f : k.timeScale;
  k.timeScale = 0.0f;
  globals_.Timer->LaunchTimer();
}

// Must be paired with ResetTime, which reads the scale stored here; until then game time stands
// still.
void AdvertisingSystem::PauseTime() {
  AdvertisingDataKeeper& k = keeper();
  k.timeScale = time().timeScale;
  time().timeScale = 0.0f;
}

void AdvertisingSystem::RewardedAdOpenedEvent() {
  const AdvertisingDataKeeper& k = keeper();
  globals_.RewardedOpened->nextFrame(k.dataQueue.empty() ? lastRewardedAd : k.dataQueue.front());
}

}  // namespace dh::game
