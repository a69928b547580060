#pragma once
// The onboarding funnel: the first steps of an installation (the application started, the splash,
// the game screen, then the first moments of play the scene lists), each reported once per
// installation as the event `Name` with {step key: ""}; the key is stored as 1 once reported.
#include <string>
#include <vector>

#include "ecs/global.hpp"
#include "ecs/global_event.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh {
class SceneTypes;
}

namespace dh::game {

struct AnalyticsBoardingEvent {
  ecs::GlobalSignal* Event = nullptr;
  std::string Data;  // the step's key in the store, and its entry in the event
};

struct AnalyticsBoardingEvents {
  std::string Name;  // the analytics event's name
  std::vector<AnalyticsBoardingEvent> BoardingEvents;
};

// Listens to every step's event from the start of the world and reports a step the first time.
class OnBoardingAnalyticsInitializer : public BehaviourOf<OnBoardingAnalyticsInitializer> {
 public:
  OnBoardingAnalyticsInitializer() = default;
  OnBoardingAnalyticsInitializer(const OnBoardingAnalyticsInitializer& other)
      : BehaviourOf<OnBoardingAnalyticsInitializer>(other), analyticsEvents(other.analyticsEvents) {}

  AnalyticsBoardingEvents analyticsEvents;

  void awake() override;
  // Reports the step of `data` unless it was reported in this installation. True when it reported.
  bool report(const std::string& data);

 private:
  std::vector<ecs::Subscription> subscriptions_;
};

// Marks the start of the application: publishes `OnApplicationStart` and `OnSplashScreen` when it
// comes to life, and `GameScreen` once the splash (the loading screen) has finished, that is when
// `splashFinished` is published (without one, when it starts).
class OnBoardingTunnel : public BehaviourOf<OnBoardingTunnel> {
 public:
  OnBoardingTunnel() = default;
  OnBoardingTunnel(const OnBoardingTunnel& other)
      : BehaviourOf<OnBoardingTunnel>(other),
        OnApplicationStart(other.OnApplicationStart),
        OnSplashScreen(other.OnSplashScreen),
        GameScreen(other.GameScreen),
        splashFinished(other.splashFinished) {}

  ecs::GlobalSignal* OnApplicationStart = nullptr;
  ecs::GlobalSignal* OnSplashScreen = nullptr;
  ecs::GlobalSignal* GameScreen = nullptr;
  ecs::GlobalSignal* splashFinished = nullptr;

  void awake() override;
  void start() override;

 private:
  ecs::Subscription onFinished_;
};

void registerOnboardingTypes(SceneTypes& types);

}  // namespace dh::game
