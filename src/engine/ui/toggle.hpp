#pragma once
// An on/off switch; a click flips it.
#include "engine/ui/ui_event.hpp"

namespace dh::ui {

class Widget;

class Toggle {
 public:
  bool interactable = true;
  UiEvent<bool> onValueChanged;
  Widget* owner = nullptr;

  [[nodiscard]] bool isOn() const { return isOn_; }
  // Listeners hear of a change only.
  void setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.invoke(on);
  }
  void setIsOnWithoutNotify(bool on) { isOn_ = on; }

 private:
  bool isOn_ = false;
};

}  // namespace dh::ui
