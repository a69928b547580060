#pragma once
// The lose window: a named window ("lose") that the boat's loss opens through the window-open
// event. Its choice starts the boat again at the nearest base by publishing "revive", and closes it.
#include <string>

#include "ecs/global.hpp"
#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "engine/scene/behaviour.hpp"
#include "game/framework/translator.hpp"

namespace dh {
class SceneTypes;
namespace ui {
class Button;
struct CanvasGroup;
struct Text;
}  // namespace ui
}  // namespace dh

namespace dh::game {

// What wrecked the boat: it ran dry, or the fish wore its hull down.
enum class LoseCause { fuel, attack };
[[nodiscard]] LoseCause loseCauseOf(float fuelLeft);
// The English lines the window shows for a cause: what happened, and a tip against it.
[[nodiscard]] const char* loseCauseText(LoseCause cause);
[[nodiscard]] const char* loseTipText(LoseCause cause);

class UILoseWindow : public BehaviourOf<UILoseWindow> {
 public:
  std::string windowName = "lose";
  ecs::GlobalEvent<std::string>* windowOpen = nullptr;
  ecs::GlobalSignal* revive = nullptr;
  ui::Button* reviveButton = nullptr;
  ui::CanvasGroup* canvasGroup = nullptr;  // its own widget's when empty
  ui::Text* causeText = nullptr;
  ui::Text* tipText = nullptr;
  ecs::GlobalVariable<float>* fuel = nullptr;  // the boat's fuel left; "boatCurrentFuel" when empty

  UILoseWindow() = default;
  UILoseWindow(const UILoseWindow& other);
  UILoseWindow& operator=(const UILoseWindow&) = delete;

  void start() override;
  void onDestroy() override;
  [[nodiscard]] bool isOpen() const;

 private:
  void show(bool shown);
  void drawCause();
  ecs::Subscription opened_;
  LanguageSubscription language_;
};

void registerLoseWindowTypes(SceneTypes& types);

}  // namespace dh::game
