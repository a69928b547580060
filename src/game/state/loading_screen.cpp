/*
 * Runs the start-up screen from the first frame of loading to its own hiding. LaunchGame moves the
 * slider with the boot operations' progress, waits until they are done and fires the event that
 * leads to hide(). The slider, the event and the boot loader may each be null.
 */
#include "game/state/loading_screen.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "game/state/boot_loader.hpp"

namespace dh::game {

namespace {
float clamp01(float x) {
  return std::clamp(x, 0.0f, 1.0f);
}
constexpr float kPause = 0.016f;
}  // namespace

void LoadingScreen::start() {
  // Subscribed before the routine starts, so the routine's own announcement finds hide()
  // registered.
  if (OnLoadMainScene != nullptr)
    onLoaded_ = OnLoadMainScene->subscribe([this](std::span<const ecs::NoPayload>) { hide(); });
  startRoutine(LaunchGame());
}

float LoadingScreen::progress() const {
  if (boot == nullptr || boot->operations.empty()) return 1.0f;
  float n = static_cast<float>(boot->operations.size());
  float p = 0.0f;
  // With four slots, one empty and three at 0.5, the sum is 0.25 + 3 * 0.125 = 0.625.
  for (const auto& op : boot->operations) p += (op ? op->progress() : 1.0f) / n;
  return p;
}

Routine LoadingScreen::LaunchGame() {
  while (!splashScreenFinished()) co_await WaitForSeconds{kPause};
  double t0 = time().time;
  float p = progress();
  auto elapsed = [t0] { return static_cast<float>(time().time - t0); };
  while (p < 0.9f || elapsed() < MIN_TIME) {
    // Progress is scaled by elapsed time, so quick loads still fill the bar gradually: 0.45 at
    // half of MIN_TIME shows 0.5 * 0.5 = 0.25.
    if (Slider != nullptr) Slider->setValue(clamp01(p / 0.9f * clamp01(elapsed() / MIN_TIME)));
    p = progress();
    co_await WaitForSeconds{kPause};
  }
  if (Slider != nullptr) Slider->setValue(clamp01(p / 0.9f));
  // The loop above ends at 0.9, so each operation is still awaited before the event goes out.
  if (boot != nullptr)
    for (const auto& op : boot->operations)
      while (op && !op->isDone()) co_await WaitForSeconds{kPause};
  if (OnLoadMainScene != nullptr) OnLoadMainScene->nextFrame();
}

void LoadingScreen::hide() {
  object().setActive(false);
  if (auto* w = object().part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
    w->widget()->setActive(false);
  log::message("Loading done after {:.2f} s; play starts", time().time);
}

}  // namespace dh::game
