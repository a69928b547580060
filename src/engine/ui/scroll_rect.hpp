#pragma once
// A scroll view: a content area larger than its viewport, shown at a normalised position (0, 0 =
// bottom-left of the content in view, 1, 1 = top-right). Sizes are in canvas units.
#include <glm/vec2.hpp>

namespace dh::ui {

class Widget;

class ScrollRect {
 public:
  bool horizontal = true;
  bool vertical = true;
  glm::vec2 contentSize{0.0f};
  glm::vec2 viewportSize{0.0f};
  Widget* owner = nullptr;

  [[nodiscard]] glm::vec2 normalizedPosition() const { return normalized_; }
  [[nodiscard]] float horizontalNormalizedPosition() const { return normalized_.x; }
  [[nodiscard]] float verticalNormalizedPosition() const { return normalized_.y; }
  void setNormalizedPosition(glm::vec2 p);  // clamped to 0 .. 1
  void setHorizontalNormalizedPosition(float x) { setNormalizedPosition({x, normalized_.y}); }
  void setVerticalNormalizedPosition(float y) { setNormalizedPosition({normalized_.x, y}); }

  // How far the content is moved from its bottom-left placement: never positive while the content
  // is taller than the view; content shorter than the view is raised to stand at its top.
  [[nodiscard]] glm::vec2 contentOffset() const;

  // Dragging moves the content with the pointer: a drag upwards by d shows content further down.
  void beginDrag() { dragging_ = true; }
  void drag(glm::vec2 canvasDelta);
  void endDrag() { dragging_ = false; }
  [[nodiscard]] bool dragging() const { return dragging_; }

 private:
  glm::vec2 normalized_{0.0f, 1.0f};
  bool dragging_ = false;
};

}  // namespace dh::ui
