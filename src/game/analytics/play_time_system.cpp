#include "game/analytics/play_time_system.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/date_time.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/saved_value.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/boat/boat_globals.hpp"

namespace dh::game {

PlayTimeSystem::~PlayTimeSystem() {
  _playTime = 0.0f;
}

std::string PlayTimeSystem::milestoneKey(std::size_t i) {
  return "playTimeAchivements_" + std::to_string(i);
}

void PlayTimeSystem::onAwake() {
  ecs::World& w = world();
  playTime = &requiredGlobal<ecs::GlobalVariable<int>>(w, "playTime");
  levels_ = w.filter().with<LevelComponent>().build();
  if (levels_.empty()) {
    w.add<LevelComponent>(w.create());
    w.commit();
  }
  // Seconds from the year 1 to the first start; a damaged one (kept aside by its read) becomes this
  // start's moment.
  startTime.check = [](double& seconds) {
    constexpr double latest = static_cast<double>(DateTime::maxTicks / DateTime::ticksPerSecond);
    if (seconds >= 0.0 && seconds <= latest) return std::string();
    seconds = 0.0;
    return std::string("not a moment of the years 1 to 9999");
  };
  if (!startTime.IsSetted() || startTime.value() <= 0.0) startTime.setValue(totalSeconds(Clock::device().utcNow()));
  playTime->setCheck([](int& seconds) { return saved::checkRange(seconds, 0, std::numeric_limits<int>::max()); });
  // Each flag lives under its own key, read back at every start, so that a milestone is reported
  // once per installation rather than once per run.
  for (std::size_t i = 0; i < playTimeAchivements.size(); ++i)
    playTimeAchivements[i] = saved::readInt(milestoneKey(i), 0, 0, 1);
  store().save();
  _playTime = static_cast<float>(playTime->value());
}

void PlayTimeSystem::onUpdate(float deltaTime) {
  LevelComponent& level = world().get<LevelComponent>(levels_.first());
  level.oneSec += deltaTime;
  bool counted = false;
  if (level.oneSec >= 1.0f) {
    playTime->setValue(playTime->value() + static_cast<int>(std::floor(level.oneSec)));
    level.oneSec = 0.0f;
    counted = true;
  }
  _playTime = static_cast<float>(playTime->value());
  // Only in the frame that counted the second: a paused game (no time passing) would otherwise
  // report the same minute every frame.
  if (!counted || playTime->value() % 60 != 0) return;
  const int minutes = playTime->value() / 60;
  log::debug("<color=blue>PlayTime: {} min.</color>", minutes);
  reportAnalyticsEvent(world(), "playTime", "playTime", minutes);
  checkMilestones(minutes);
}

void PlayTimeSystem::checkMilestones(int minutes) {
  for (std::size_t i = 0; i < kMilestoneMinutes.size(); ++i) {
    if (minutes <= kMilestoneMinutes[i] || playTimeAchivements[i] != 0) continue;
    playTimeAchivements[i] = 1;
    store().setInt(milestoneKey(i), 1);
    const std::string name = "PlayTime_" + std::to_string(kMilestoneMinutes[i]);
    log::warning("Achivement unlocked and send: {}", name);
    reportAnalyticsEvent(world(), name);
  }
}

}  // namespace dh::game
