#pragma once
// What every drawable part of a widget has: a colour, whether it is drawn, and whether pointer hit
// tests stop at it.
#include "engine/ui/rect.hpp"

namespace dh::ui {

class Widget;

struct Graphic {
  Color color{1.0f};
  bool enabled = true;        // disabled graphics are neither drawn nor hit
  bool raycastTarget = true;  // hit tests stop here
  Widget* owner = nullptr;    // set by the widget that holds this part
};

}  // namespace dh::ui
