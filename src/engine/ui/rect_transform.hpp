#pragma once
// Placement of a widget inside its parent's rectangle, in canvas units. The anchors are fractions
// of the parent rectangle; when they coincide the widget has a fixed size (sizeDelta), when they
// differ it stretches with the parent (sizeDelta then adds to the anchored span).
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace dh::ui {

struct RectTransform {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};             // fraction of the widget's own rectangle
  glm::vec2 anchoredPosition{0.0f};  // pivot's offset from the anchor reference point
  glm::vec2 sizeDelta{100.0f};
  glm::vec3 localScale{1.0f};  // scales the widget and its children around the pivot; z unused
};

// What a widget places differently on a screen taller than wide: each field given replaces the
// widget's own while its canvas is in portrait, and the widget's own comes back when the screen
// turns again. Fields not given stay as they are in both orientations, so code that moves a
// widget (rows stacked by a list) keeps its say over them.
struct PortraitLayout {
  std::optional<glm::vec2> anchorMin;
  std::optional<glm::vec2> anchorMax;
  std::optional<glm::vec2> pivot;
  std::optional<glm::vec2> anchoredPosition;
  std::optional<glm::vec2> sizeDelta;
  std::optional<float> fontSize;  // of the widget's text or rich text
  [[nodiscard]] bool empty() const {
    return !anchorMin && !anchorMax && !pivot && !anchoredPosition && !sizeDelta && !fontSize;
  }
};

}  // namespace dh::ui
