#pragma once
// Plain text: the string is shown as it stands (no markup).
#include <string>

#include "engine/ui/graphic.hpp"

namespace dh::ui {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct TextOutline {
  bool enabled = false;
  Color color{0.0f, 0.0f, 0.0f, 1.0f};
  float width = 0.0f;  // in canvas units
};

struct Text : Graphic {
  std::string text;
  float fontSize = 36.0f;  // canvas units
  TextAlignment alignment = TextAlignment::MiddleCenter;
  TextOutline outline;
  bool bold = false;
};

}  // namespace dh::ui
