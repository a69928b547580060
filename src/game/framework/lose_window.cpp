#include "game/framework/lose_window.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/widget.hpp"

namespace dh::game {

UILoseWindow::UILoseWindow(const UILoseWindow& other)
    : BehaviourOf<UILoseWindow>(other),
      windowName(other.windowName),
      windowOpen(other.windowOpen),
      revive(other.revive),
      reviveButton(other.reviveButton),
      canvasGroup(other.canvasGroup) {}

void UILoseWindow::show(bool shown) {
  if (canvasGroup != nullptr) ui::CanvasGroupExtension::SetActive(*canvasGroup, shown);
}

bool UILoseWindow::isOpen() const {
  return canvasGroup != nullptr && canvasGroup->alpha > 0.0f;
}

void UILoseWindow::start() {
  show(false);
  if (windowOpen != nullptr)
    // Every name of the frame is heard, whenever in the frame it was published; the last one counts,
    // as for every named window: another name closes this one.
    opened_ = windowOpen->subscribe([this](std::span<const std::string> names) {
      if (!names.empty()) show(names.back() == windowName);
    });
  if (reviveButton != nullptr)
    reviveButton->onClick.addListener([this] {
      if (!isOpen()) return;
      show(false);
      if (revive != nullptr) revive->publish();
    });
}

void UILoseWindow::onDestroy() {
  opened_.dispose();
}

void registerLoseWindowTypes(SceneTypes& types) {
  types.behaviour<UILoseWindow>("UILoseWindow")
      .field("windowName", &UILoseWindow::windowName)
      .field("windowOpen", &UILoseWindow::windowOpen)
      .field("revive", &UILoseWindow::revive)
      .field("reviveButton", &UILoseWindow::reviveButton)
      .field("canvasGroup", &UILoseWindow::canvasGroup)
      .validate([](UILoseWindow& w, SceneObject& self) {
        if (w.canvasGroup != nullptr) return;
        if (auto* part = self.part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
          w.canvasGroup = part->widget()->canvasGroup();
      });
}

}  // namespace dh::game
