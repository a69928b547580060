#pragma once
// The start scene's loading bar: shows the boot loader's progress for at least MIN_TIME seconds,
// then announces OnLoadMainScene (for the next frame) once every load is done. On that event the
// loading screen hides itself.
#include "ecs/global_event.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/scene/routine.hpp"
#include "engine/ui/slider.hpp"

namespace dh::game {

class BootLoader;

class LoadingScreen : public BehaviourOf<LoadingScreen> {
 public:
  LoadingScreen() = default;
  LoadingScreen(const LoadingScreen& other)
      : BehaviourOf<LoadingScreen>(other),
        Slider(other.Slider),
        OnLoadMainScene(other.OnLoadMainScene),
        boot(other.boot) {}

  ui::Slider* Slider = nullptr;
  ecs::GlobalSignal* OnLoadMainScene = nullptr;
  BootLoader* boot = nullptr;
  static inline float MIN_TIME = 1.0f;

  void start() override;
  Routine LaunchGame();

  // Sum over the operations of progress / count; an empty slot (the active scene) counts as loaded,
  // and no operations at all as everything loaded.
  [[nodiscard]] float progress() const;

 private:
  void hide();
  ecs::Subscription onLoaded_;
};

}  // namespace dh::game
