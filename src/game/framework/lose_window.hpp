#pragma once
// The lose window: a named window ("lose") that the boat's loss opens through the window-open
// event. Its choice starts the boat again at the nearest base by publishing "revive", and closes it.
#include <string>

#include "ecs/global.hpp"
#include "ecs/global_event.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh {
class SceneTypes;
namespace ui {
class Button;
struct CanvasGroup;
}  // namespace ui
}  // namespace dh

namespace dh::game {

class UILoseWindow : public BehaviourOf<UILoseWindow> {
 public:
  std::string windowName = "lose";
  ecs::GlobalEvent<std::string>* windowOpen = nullptr;
  ecs::GlobalSignal* revive = nullptr;
  ui::Button* reviveButton = nullptr;
  ui::CanvasGroup* canvasGroup = nullptr;  // its own widget's when empty

  UILoseWindow() = default;
  UILoseWindow(const UILoseWindow& other);
  UILoseWindow& operator=(const UILoseWindow&) = delete;

  void start() override;
  void onDestroy() override;
  [[nodiscard]] bool isOpen() const;

 private:
  void show(bool shown);
  ecs::Subscription opened_;
};

void registerLoseWindowTypes(SceneTypes& types);

}  // namespace dh::game
