#pragma once
// Makes each mine's two attributes when the world starts and credits production: each mine every
// 50 frames, the mines spread over the frames. Also draws the gauges and the full-mine circle.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh {
class Culture;
}

namespace dh::game {

class MineComponent;

class MineUpdateSystem : public ecs::System {
 public:
  static constexpr int kCreditFrames = 50;

  MineUpdateSystem() = default;
  MineUpdateSystem(const MineUpdateSystem&) = delete;
  MineUpdateSystem& operator=(const MineUpdateSystem&) = delete;
  ~MineUpdateSystem() override;
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // Makes the mine's income and capacity attributes from its kind and its saved levels.
  static void createAttributes(MineComponent& mine);
  // Credits the time since the mine's `last` at `rate` (per minute, or per hour for a mine counted
  // in hours), up to the capacity. `now` in seconds from the year 1, universal time. A `last` in the
  // future (a clock set back) credits nothing and is kept, so that time is never credited twice.
  static void credit(MineComponent& mine, double now, float rate);
  // The same with the time saved as text in `culture`, which the system looks up once a frame.
  static void credit(MineComponent& mine, double now, float rate, const Culture& culture);
  // income × the mines' power bonuses × the income estimate's factor.
  [[nodiscard]] static float rateOf(MineComponent& mine);
  // The gauge and the circle follow the store.
  static void drawFill(MineComponent& mine);

 private:
  ecs::Filter mines_;
  bool connected_ = false;
};

}  // namespace dh::game
