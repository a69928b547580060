/*
 * Reports the first steps of an installation and publishes the signals that mark them. One
 * behaviour subscribes to every usable step the scene lists and, when a step's signal comes, sends
 * an analytics event unless the store already has its flag. The other publishes the start, splash
 * and game screen signals, the last from either awake() or start() depending on whether a splash
 * signal is set.
 */
#include "game/analytics/onboarding.hpp"

#include <optional>
#include <span>
#include <variant>

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/saved_value.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/analytics/analytics_event.hpp"

namespace dh::game {

void OnBoardingAnalyticsInitializer::awake() {
  for (const AnalyticsBoardingEvent& step : analyticsEvents.BoardingEvents) {
    if (step.Event == nullptr || step.Data.empty()) {
      log::warning("Onboarding step without {} in {}: never reported", step.Event == nullptr ? "an event" : "a key",
                   object().path());
      continue;
    }
    // The key is copied into the callback, so it does not depend on the list entry staying in
    // place.
    subscriptions_.push_back(
        step.Event->subscribe([this, data = step.Data](std::span<const ecs::NoPayload>) { report(data); }));
  }
}

bool OnBoardingAnalyticsInitializer::report(const std::string& data) {
  // A flag of 1 once reported; anything else under the step's key is kept aside, and what is not a
  // flag counts as not reported yet.
  if (saved::readInt(data, 0, 0, 1) != 0) return false;
  ecs::World* world = graph().world();
  // Without a world nothing is stored, so the step can still be reported later.
  if (world == nullptr) return false;
  reportAnalyticsEvent(*world, analyticsEvents.Name, data, "");
  store().setInt(data, 1);
  // Saved at once, so that a run that ends abruptly does not report the step again.
  store().save();
  return true;
}

void OnBoardingTunnel::awake() {
  if (OnApplicationStart != nullptr) OnApplicationStart->publish();
  // The engine's splash is the loading screen, already on the screen.
  if (OnSplashScreen != nullptr) OnSplashScreen->publish();
  if (splashFinished != nullptr && GameScreen != nullptr)
    onFinished_ = splashFinished->subscribe([this](std::span<const ecs::NoPayload>) {
      GameScreen->publish();
      // Dropped after the first time, so a later splashFinished does not publish GameScreen again.
      onFinished_.dispose();
    });
}

void OnBoardingTunnel::start() {
  // Covers only the case without a splash signal; awake() subscribes in the other, so GameScreen
  // is not published from both.
  if (splashFinished == nullptr && GameScreen != nullptr) GameScreen->publish();
}

void registerOnboardingTypes(SceneTypes& types) {
  // These two records describe the nested data that the analyticsEvents field below holds.
  types.record<AnalyticsBoardingEvent>("AnalyticsBoardingEvent")
      .field("Event", &AnalyticsBoardingEvent::Event)
      .field("Data", &AnalyticsBoardingEvent::Data);
  types.record<AnalyticsBoardingEvents>("AnalyticsBoardingEvents")
      .field("Name", &AnalyticsBoardingEvents::Name)
      .field("BoardingEvents", &AnalyticsBoardingEvents::BoardingEvents);
  types.behaviour<OnBoardingAnalyticsInitializer>("OnBoardingAnalyticsInitializer")
      .field("analyticsEvents", &OnBoardingAnalyticsInitializer::analyticsEvents);
  types.behaviour<OnBoardingTunnel>("OnBoardingTunnel")
      .field("OnApplicationStart", &OnBoardingTunnel::OnApplicationStart)
      .field("OnSplashScreen", &OnBoardingTunnel::OnSplashScreen)
      .field("GameScreen", &OnBoardingTunnel::GameScreen)
      .field("splashFinished", &OnBoardingTunnel::splashFinished);
}

}  // namespace dh::game
