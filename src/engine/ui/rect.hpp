#pragma once
// Screen rectangles of the widget model. Screen points are pixels with the origin at the bottom-left
// corner of the screen and y growing upwards; a renderer with y down flips them (y' = height - y).
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace dh::ui {

using Color = glm::vec4;  // rgba, 0 .. 1

struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  [[nodiscard]] glm::vec2 size() const { return max - min; }
  [[nodiscard]] glm::vec2 center() const { return (min + max) * 0.5f; }
  // Edges count as inside (a point on the border of two widgets hits the upper one).
  [[nodiscard]] bool contains(glm::vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace dh::ui
