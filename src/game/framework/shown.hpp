#pragma once
// Showing and hiding a scene object that may be a screen widget: the object's own flag stops its
// behaviours and its drawing in the world, the widget's flag its drawing on the screen and its
// clicks. Either alone leaves half of it on.
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/widget.hpp"

namespace dh::game {

inline void setShown(SceneObject* object, bool shown) {
  if (object == nullptr) return;
  if (object->activeSelf() != shown) object->setActive(shown);
  if (auto* part = object->part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
    if (part->widget()->activeSelf != shown) part->widget()->setActive(shown);
}

// Shown on the screen: the widget's flag when the object is a widget, else the object's own.
[[nodiscard]] inline bool isShown(const SceneObject* object) {
  if (object == nullptr) return false;
  if (auto* part = object->part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
    return part->widget()->activeSelf;
  return object->activeSelf();
}

}  // namespace dh::game
