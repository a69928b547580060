/*
 * Keeps a widget tree fitted to the screen, finds the widget under a point, and turns pointer
 * presses and releases into events and clicks. Listeners may destroy widgets while an event is
 * being raised, so the raw pointers held in pressed_ and in the chains of bubbling_ are cleared
 * through forget().
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace dh::ui {

Canvas::Canvas(glm::vec2 screenSize, CanvasScaler scaler)
    : root_(new Widget(this, nullptr, "Canvas")),
      screenSize_(screenSize),
      scaler_(scaler),
      portrait_(screenSize.y > screenSize.x) {
  updateScale();
}

Canvas::~Canvas() {
  pressed_ = nullptr;
  // Destroyed here rather than with the members, while listeners_ still exists to hear of each
  // widget.
  root_.reset();
  // Indexed: a listener may remove itself (or another) on hearing of it.
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->canvasDestroyed(*this);
}

void Canvas::addListener(CanvasListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void Canvas::removeListener(CanvasListener& listener) { std::erase(listeners_, &listener); }

void Canvas::setScreenSize(glm::vec2 pixels) {
  screenSize_ = pixels;
  updateScale();
  // A square screen counts as landscape, and a resize that keeps the orientation leaves the
  // layouts alone.
  if (const bool p = pixels.y > pixels.x; p != portrait_) turnTo(p);
}

void Canvas::turnTo(bool portrait) {
  portrait_ = portrait;
  if (orientedWidgets_ == 0) return;
  // Goes through inactive widgets too, unlike the draw walk, so they are not left in the old
  // orientation.
  const auto turn = [portrait](auto& self, Widget& w) -> void {
    w.showPortraitLayout(portrait);
    for (const auto& c : w.children_) self(self, *c);
  };
  turn(turn, *root_);
}

void Canvas::setScaler(const CanvasScaler& scaler) {
  scaler_ = scaler;
  updateScale();
}

void Canvas::updateScale() {
  if (!scaler_.scaleWithScreenSize) {
    scaleFactor_ = scaler_.scaleFactor > 0.0f ? scaler_.scaleFactor : 1.0f;
    return;
  }
  const bool tall = screenSize_.y > screenSize_.x && scaler_.portraitReferenceResolution.x > 0.0f &&
                    scaler_.portraitReferenceResolution.y > 0.0f;
  const glm::vec2 ref = tall ? scaler_.portraitReferenceResolution : scaler_.referenceResolution;
  // The logarithms below need positive ratios, and canvasSize() divides by the factor.
  if (ref.x <= 0.0f || ref.y <= 0.0f || screenSize_.x <= 0.0f || screenSize_.y <= 0.0f) {
    scaleFactor_ = 1.0f;
    return;
  }
  // Blending in log space makes match 0.5 fit a screen twice as wide and half as high at scale 1.
  const float m = std::clamp(tall ? scaler_.portraitMatchWidthOrHeight : scaler_.matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(screenSize_.x / ref.x);
  const float logH = std::log2(screenSize_.y / ref.y);
  // With match 0.5, a 2160x1920 screen on a 1080x1920 reference gives logs 1 and 0, blended to
  // 0.5, so the scale is about 1.41.
  scaleFactor_ = std::exp2(logW + (logH - logW) * m);
}

Widget::Placement Canvas::rootPlacement() const {
  return Widget::Placement{Rect{{0.0f, 0.0f}, screenSize_}, glm::vec2(scaleFactor_)};
}

Widget* Canvas::raycast(glm::vec2 screenPoint) const {
  const Widget* hit = nullptr;
  // Later items are drawn on top, so each match overwrites the one before and the last one wins.
  forEachInDrawOrder([&](const DrawItem& item) {
    const Graphic* g = item.widget->graphic();
    if (g && g->enabled && g->raycastTarget && item.screenRect.contains(screenPoint) &&
        item.widget->groupsBlockRaycasts())
      hit = item.widget;
  });
  return const_cast<Widget*>(hit);
}

namespace {

// Stops at the nearest button or toggle even if it is not interactable, so a disabled button does
// not pass its click on to one above it.
Widget* clickable(Widget* w) {
  for (; w; w = w->parent())
    if (w->button() || w->toggle()) return w;
  return nullptr;
}

}  // namespace

bool Canvas::bubble(Widget* w, UiEvent<> Widget::*event) {
  if (!w) return false;
  std::vector<Widget*> chain;
  for (Widget* up = w; up; up = up->parent()) chain.push_back(up);
  bubbling_.push_back(&chain);
  // Declared after chain and so destroyed before it: bubbling_ never keeps a pointer to a dead
  // chain, even if a listener throws.
  struct Pop {
    std::vector<std::vector<Widget*>*>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{bubbling_};
  // Indexed, reading each entry when it is reached: an earlier listener may have struck it out.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (Widget* up = chain[i]) (up->*event).invoke();
  }
  return chain.front() != nullptr;
}

void Canvas::forget(const Widget* w) {
  if (pressed_ == w) pressed_ = nullptr;
  // Entries are nulled, not erased, so the indices of the loops running in bubble() stay right.
  for (std::vector<Widget*>* chain : bubbling_)
    std::replace(chain->begin(), chain->end(), const_cast<Widget*>(w), static_cast<Widget*>(nullptr));
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->widgetDestroyed(*w);
}

Widget* Canvas::pointerDown(glm::vec2 screenPoint) {
  Widget* hit = raycast(screenPoint);
  // Set before the event is raised, so that forget() can clear it if a listener destroys the
  // widget.
  pressed_ = hit;
  if (!bubble(hit, &Widget::onPointerDown)) return nullptr;
  return hit;
}

Widget* Canvas::pointerUp(glm::vec2 screenPoint) {
  Widget* pressed = pressed_;
  // Cleared before the event is raised, so a non-null value afterwards can only come from a new
  // press.
  pressed_ = nullptr;
  if (!pressed) return nullptr;
  if (!bubble(pressed, &Widget::onPointerUp)) return nullptr;
  if (pressed_ != nullptr) return nullptr;  // a listener pressed something else meanwhile
  Widget* target = clickable(raycast(screenPoint));
  // Compares the clickable ancestors, not the widgets hit: pressing a button's label and releasing
  // over its icon still clicks the button.
  if (!target || target != clickable(pressed) || !target->groupsInteractable()) return nullptr;
  if (Button* b = target->button()) {
    if (!b->interactable) return nullptr;
    b->onClick.invoke();
    return target;
  }
  // Not null here, as clickable() only returns a widget with a button or a toggle; with both, the
  // button takes the click.
  Toggle* t = target->toggle();
  if (!t->interactable) return nullptr;
  t->setIsOn(!t->isOn());
  return target;
}

Widget* Canvas::click(glm::vec2 screenPoint) {
  pointerDown(screenPoint);
  return pointerUp(screenPoint);
}

}  // namespace dh::ui
