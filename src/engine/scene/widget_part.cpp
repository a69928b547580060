/*
 * Builds live ui canvases and widgets from the plain fields of scene parts. A canvas is created
 * when first asked for; a widget is created by bind(), which hangs it under the nearest bound
 * ancestor widget or canvas, registers it with the graph and adds a component for each recognised
 * kind. Ancestors should be bound before their descendants, because an unbound one is passed over
 * in the search. Destroying the part unregisters its widget and removes it from the ui tree.
 */
#include "engine/scene/widget_part.hpp"

#include <algorithm>

#include <array>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"

namespace dh {

// The live canvas is left out of the copy, so the copy builds its own on its first canvas() call.
CanvasPart::CanvasPart(const CanvasPart& other)
    : PartOf<CanvasPart>(other),
      referenceResolution(other.referenceResolution),
      matchWidthOrHeight(other.matchWidthOrHeight),
      portraitReferenceResolution(other.portraitReferenceResolution),
      portraitMatchWidthOrHeight(other.portraitMatchWidthOrHeight),
      sortOrder(other.sortOrder) {}

// The settings are read only while creating the canvas; changing the part's fields afterwards does
// not reach an existing one.
ui::Canvas& CanvasPart::canvas() {
  if (!canvas_) {
    ui::CanvasScaler scaler;
    scaler.referenceResolution = referenceResolution;
    scaler.matchWidthOrHeight = matchWidthOrHeight;
    scaler.portraitReferenceResolution = portraitReferenceResolution;
    scaler.portraitMatchWidthOrHeight = portraitMatchWidthOrHeight;
    canvas_ = std::make_unique<ui::Canvas>(referenceResolution, scaler);
    canvas_->sortOrder = sortOrder;
  }
  return *canvas_;
}

// The bound widget is not carried over: two parts holding one widget would both try to destroy it.
// The copy needs its own bind().
WidgetPart::WidgetPart(const WidgetPart& other)
    : PartOf<WidgetPart>(other),
      anchorMin(other.anchorMin),
      anchorMax(other.anchorMax),
      pivot(other.pivot),
      anchoredPosition(other.anchoredPosition),
      sizeDelta(other.sizeDelta),
      kinds(other.kinds),
      text(other.text),
      fontSize(other.fontSize),
      color(other.color),
      sprite(other.sprite),
      minValue(other.minValue),
      maxValue(other.maxValue),
      value(other.value),
      isOn(other.isOn),
      alpha(other.alpha),
      active(other.active),
      interactable(other.interactable),
      raycastTarget(other.raycastTarget),
      portrait(other.portrait) {}

WidgetPart::~WidgetPart() {
  // Children are destroyed before their parents, so the parent widget is still there.
  if (widget_ == nullptr) return;
  // Unregister first, while the pointer still refers to a live widget; destroyChild ends it.
  object().graph().unregisterWidget(widget_);
  if (widget_->parent() != nullptr) widget_->parent()->destroyChild(*widget_);
}

// Matching is exact and case-sensitive. Keep this list in step with the branches in bind(), which
// adds nothing for a name it does not know.
bool WidgetPart::isKind(std::string_view kind) {
  static constexpr std::array<std::string_view, 9> known = {
      "text", "richText", "image", "slider", "button", "toggle", "canvasGroup", "scrollRect", "inputField"};
  for (std::string_view k : known)
    if (k == kind) return true;
  return false;
}

// Does nothing once bound, so later field changes are not applied by calling it again. On each
// ancestor a bound widget wins over a canvas, which places children inside that widget rather than
// directly at the canvas root.
void WidgetPart::bind(ui::Canvas* fallback) {
  if (widget_ != nullptr) return;
  ui::Widget* parent = nullptr;
  for (SceneObject* o = object().parent(); o != nullptr && parent == nullptr; o = o->parent()) {
    if (auto* w = o->part<WidgetPart>(); w != nullptr && w->widget_ != nullptr)
      parent = w->widget_;
    else if (auto* c = o->part<CanvasPart>())
      parent = &c->canvas().root();
  }
  // Reached only when no ancestor offers a parent. The object's own canvas comes first, then the
  // caller's fallback, then the graph's offscreen canvas, so a widget always gets a parent.
  if (parent == nullptr) {
    if (auto* c = object().part<CanvasPart>())
      parent = &c->canvas().root();
    else if (fallback != nullptr)
      parent = &fallback->root();
    else
      parent = &object().graph().offscreenCanvas().root();
  }
  ui::Widget& w = parent->addChild(object().name());
  widget_ = &w;
  object().graph().registerWidget(w, object());
  w.rect.anchorMin = anchorMin;
  w.rect.anchorMax = anchorMax;
  w.rect.pivot = pivot;
  w.rect.anchoredPosition = anchoredPosition;
  w.rect.sizeDelta = sizeDelta;
  w.activeSelf = active;
  // One widget can carry several kinds, and they share the part's fields: with both "image" and
  // "text", the same color goes to each.
  for (const std::string& kind : kinds) {
    if (kind == "text") {
      ui::Text& t = w.addText();
      t.text = text;
      t.fontSize = fontSize;
      t.color = color;
      t.raycastTarget = raycastTarget;
    } else if (kind == "richText") {
      ui::RichText& t = w.addRichText();
      t.setText(text);
      t.fontSize = fontSize;
      t.color = color;
      t.raycastTarget = raycastTarget;
    } else if (kind == "image") {
      ui::Image& i = w.addImage();
      i.sprite = sprite;
      i.color = color;
      if (fill != WidgetFill::none) {
        i.type = ui::ImageType::Filled;
        // Any fill other than none, horizontal or vertical ends up as Radial360.
        i.fillMethod = fill == WidgetFill::horizontal ? ui::FillMethod::Horizontal
                       : fill == WidgetFill::vertical ? ui::FillMethod::Vertical
                                                      : ui::FillMethod::Radial360;
        // Keeps the band below 1: a value of 1.0 becomes 0.99, and -0.2 becomes 0.
        i.fillBand = std::clamp(fillBand, 0.0f, 0.99f);
      }
      i.raycastTarget = raycastTarget;
    } else if (kind == "slider") {
      ui::Slider& s = w.addSlider();
      s.setRange(minValue, maxValue);
      s.setValueWithoutNotify(value);
      s.interactable = interactable;
    } else if (kind == "button") {
      w.addButton().interactable = interactable;
    } else if (kind == "toggle") {
      ui::Toggle& t = w.addToggle();
      t.setIsOnWithoutNotify(isOn);
      t.interactable = interactable;
    } else if (kind == "canvasGroup") {
      w.addCanvasGroup().alpha = alpha;
    } else if (kind == "scrollRect") {
      w.addScrollRect();
    } else if (kind == "inputField") {
      w.addInputField().interactable = interactable;
    }
  }
  // Applied last, when the base rect and the components are already in place; an empty portrait
  // layout is skipped.
  if (!portrait.empty()) w.setPortraitLayout(portrait);
}

}  // namespace dh
