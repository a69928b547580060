#pragma once
// A pressable widget. Clicks reach the listeners only while the button, and every canvas group
// above it, is interactable.
#include "engine/ui/ui_event.hpp"

namespace dh::ui {

class Widget;

struct Button {
  bool interactable = true;
  UiEvent<> onClick;  // `button.onClick = f` replaces the listeners
  Widget* owner = nullptr;
};

}  // namespace dh::ui
