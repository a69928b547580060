#pragma once
// The game's own content headless, as `sim` plays it, on a store the test keeps: boot, then the
// scenes the boot loader brings in. Shared by the fixtures that play the real scenes.
#include <functional>
#include <glm/vec2.hpp>
#include <memory>

#include "app/content_types.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween_manager.hpp"

namespace dh::test {

// Starts the content and steps until `ready` holds, at most 600 frames; the caller checks `ready`
// once more to see whether it came.
inline std::unique_ptr<Runtime> startGame(KeyValueStore& store, const std::function<bool(Runtime&)>& ready) {
  setStore(&store);
  app::registerContentTypes();
  input::resetCurrent();
  RuntimeOptions options;
  options.contentDirectory = DEEPHAUL_SOURCE_DIR "/content";
  auto runtime = std::make_unique<Runtime>(options);
  runtime->scenes().loadScene("boot");
  for (int i = 0; i < 600 && !ready(*runtime); ++i) runtime->step();
  return runtime;
}

// Ends a run begun by `startGame` (nothing when there is none). `quitHooks`: quit as the window
// does, running the quit hooks (the bank's quit time) first.
inline void stopGame(std::unique_ptr<Runtime>& runtime, bool quitHooks = false) {
  if (!runtime) return;
  if (quitHooks) platform::quitHooks().run();
  runtime->quit();
  tween::tweens().killAll();
  runtime.reset();
  input::resetCurrent();
  setStore(nullptr);
}

inline void stepFrames(Runtime& runtime, int n) {
  for (int i = 0; i < n; ++i) runtime.step();
}

// Holds the joystick at `axes` for `n` frames, then lets go.
inline void steerFrames(Runtime& runtime, glm::vec2 axes, int n) {
  input::InputState s;
  s.axes = axes;
  input::setCurrent(s);
  stepFrames(runtime, n);
  input::resetCurrent();
}

}  // namespace dh::test
