#pragma once
// Screen objects. A CanvasPart makes its object the root of a widget tree; a WidgetPart makes a
// widget under the nearest widget or canvas above its object, with the parts its settings ask for.
// The scene object owns the widget: destroying the object destroys it. Copies build their own
// widgets from the settings.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/part.hpp"
#include "engine/ui/canvas.hpp"

namespace dh {

// How an image widget is filled by its fill amount ("none": drawn whole).
enum class WidgetFill { none, horizontal, vertical, radial };

class CanvasPart : public PartOf<CanvasPart> {
 public:
  CanvasPart() = default;
  CanvasPart(const CanvasPart& other);  // a copy gets its own canvas
  CanvasPart& operator=(const CanvasPart&) = delete;

  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;
  // On a screen taller than wide (unused while 0): the phone layout's own units.
  glm::vec2 portraitReferenceResolution{0.0f};
  float portraitMatchWidthOrHeight = 0.0f;
  int sortOrder = 0;

  [[nodiscard]] ui::Canvas& canvas();

 private:
  std::unique_ptr<ui::Canvas> canvas_;
};

class WidgetPart : public PartOf<WidgetPart> {
 public:
  WidgetPart() = default;
  WidgetPart(const WidgetPart& other);  // settings only; the copy binds its own widget
  WidgetPart& operator=(const WidgetPart&) = delete;
  ~WidgetPart() override;

  // Settings (scene data).
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};
  // Widget parts to add: "text", "richText", "image", "slider", "button", "toggle", "canvasGroup",
  // "scrollRect", "inputField".
  std::vector<std::string> kinds;
  std::string text;  // text or rich text
  float fontSize = 36.0f;
  glm::vec4 color{1.0f};
  std::string sprite;  // image
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;        // slider
  bool isOn = false;         // toggle
  float alpha = 1.0f;        // canvas group
  bool active = true;        // the widget's own active flag at start
  bool interactable = true;  // slider, button, toggle, input field (a bar only shown: false, no handle)
  WidgetFill fill = WidgetFill::none;  // image: filled only in part (its fill amount)
  float fillBand = 0.0f;               // radial fill: the filled band's inner edge, 0..0.99 of the radius
  bool raycastTarget = true;  // text and image: false lets taps through (flying feedback, decoration)
  // Where the widget goes on a screen taller than wide (the fields given replace the ones above).
  ui::PortraitLayout portrait;

  // The widget, once bound (the loader and copies bind it).
  [[nodiscard]] ui::Widget* widget() const { return widget_; }
  // Creates the widget under the nearest widget or canvas above (or in `fallback`).
  void bind(ui::Canvas* fallback = nullptr);

  // Known kinds, for the loader's check.
  [[nodiscard]] static bool isKind(std::string_view kind);

 private:
  ui::Widget* widget_ = nullptr;
};

}  // namespace dh
