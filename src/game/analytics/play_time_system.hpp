#pragma once
// The play-time counter: whole seconds of play in the saved "playTime" variable, a minute report,
// and the play-time milestones, each reported once per installation.
#include <array>

#include "ecs/filter.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"
#include "game/state/saveable_variable.hpp"

namespace dh::game {

// Holds the fraction of a second of play not yet counted (the first such entity's; the system makes
// one when the scene has none).
struct LevelComponent {
  float oneSec = 0.0f;
};

class PlayTimeSystem : public ecs::System {
 public:
  // Minutes of play past which each milestone is reached ("PlayTime_40" is flag 0).
  static constexpr std::array<int, 5> kMilestoneMinutes{40, 80, 150, 250, 400};

  PlayTimeSystem() = default;
  ~PlayTimeSystem() override;
  PlayTimeSystem(const PlayTimeSystem&) = delete;
  PlayTimeSystem& operator=(const PlayTimeSystem&) = delete;

  // Seconds of play as the other rules read it (the gift chest, the ad pacing, the A/B window, the
  // rating prompt); 0 without a counter.
  static inline float _playTime = 0.0f;

  ecs::GlobalVariable<int>* playTime = nullptr;
  std::array<int, 5> playTimeAchivements{};
  // The first start of the installation, in seconds from 1 January of year 1 (UTC).
  SaveableVariable<double> startTime{"playTimeSystem.startTime", 0.0};

  // The store key of milestone i's flag, read and written.
  [[nodiscard]] static std::string milestoneKey(std::size_t i);

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  void checkMilestones(int minutes);

  ecs::Filter levels_;
};

}  // namespace dh::game
