#pragma once
// The game's own content headless, as `sim` plays it, on a store the test keeps: boot, then the
// scenes the boot loader brings in. Shared by the fixtures that play the real scenes.
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>

#include "app/content_types.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/widget.hpp"
#include "game/analytics/consent_dialog.hpp"

namespace dh::test {

inline void stepFrames(Runtime& runtime, int n) {
  for (int i = 0; i < n; ++i) runtime.step();
}

// The consent dialog, once its scene came (the boot loader brings it in before the main scene);
// nullptr before.
inline game::ConsentDialogWindow* consentDialog(Runtime& runtime) {
  SceneObject* o = runtime.graph().find("ConsentCanvas/ConsentDialog");
  return o != nullptr ? o->behaviour<game::ConsentDialogWindow>() : nullptr;
}

// Presses the consent dialog's Accept button where it is drawn, through its canvas's hit test, as a
// player does at the first start; the dialog hides at once, no frame passes. False when the dialog
// is not shown or the press reached no button.
inline bool acceptConsent(Runtime& runtime) {
  game::ConsentDialogWindow* dialog = consentDialog(runtime);
  if (dialog == nullptr || !dialog->isShown()) return false;
  SceneObject* accept = runtime.graph().find("ConsentCanvas/ConsentDialog/Panel/Accept");
  auto* part = accept != nullptr ? accept->part<WidgetPart>() : nullptr;
  ui::Widget* w = part != nullptr ? part->widget() : nullptr;
  if (w == nullptr || w->canvas() == nullptr) return false;
  return w->canvas()->click(w->screenRect().center()) != nullptr;
}

enum class Consent : std::uint8_t {
  accept,  // the test plays past the first screen: its Accept button is pressed once it shows
  leave,   // the test looks at the dialog itself
};

// Starts the content and steps until `ready` holds and the consent dialog came, at most 600 frames;
// the caller checks `ready` once more to see whether it came. The consent dialog of a first start is
// accepted through its button unless `consent` says to leave it.
inline std::unique_ptr<Runtime> startGame(KeyValueStore& store, const std::function<bool(Runtime&)>& ready,
                                          Consent consent = Consent::accept) {
  setStore(&store);
  app::registerContentTypes();
  input::resetCurrent();
  RuntimeOptions options;
  options.contentDirectory = DEEPHAUL_SOURCE_DIR "/content";
  auto runtime = std::make_unique<Runtime>(options);
  runtime->scenes().loadScene("boot");
  for (int i = 0; i < 600 && !(ready(*runtime) && consentDialog(*runtime) != nullptr); ++i) runtime->step();
  if (consent == Consent::accept) acceptConsent(*runtime);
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

// Holds the joystick at `axes` for `n` frames, then lets go.
inline void steerFrames(Runtime& runtime, glm::vec2 axes, int n) {
  input::InputState s;
  s.axes = axes;
  input::setCurrent(s);
  stepFrames(runtime, n);
  input::resetCurrent();
}

}  // namespace dh::test
