#pragma once
// The ad and offer components' templates may leave a widget field empty: the component then takes
// the part of its own object's widget (the button it sits on, its canvas group, the widget itself).
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/widget.hpp"

namespace dh::game {

// The widget of the object's own WidgetPart; nullptr without one.
[[nodiscard]] inline ui::Widget* ownWidget(SceneObject& self) {
  auto* part = self.part<WidgetPart>();
  return part != nullptr ? part->widget() : nullptr;
}

// Each fills an empty field from the object's own widget and leaves a set one as it is.
inline void takeOwnWidget(ui::Widget*& field, SceneObject& self) {
  if (field == nullptr) field = ownWidget(self);
}
inline void takeOwnButton(ui::Button*& field, SceneObject& self) {
  if (field != nullptr) return;
  if (ui::Widget* w = ownWidget(self)) field = w->button();
}
inline void takeOwnCanvasGroup(ui::CanvasGroup*& field, SceneObject& self) {
  if (field != nullptr) return;
  if (ui::Widget* w = ownWidget(self)) field = w->canvasGroup();
}

}  // namespace dh::game
