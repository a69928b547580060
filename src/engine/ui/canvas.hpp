#pragma once
// The root of a widget tree, sized to the screen. Layout is in canvas units of a reference
// resolution; with scale-with-screen-size the canvas is scaled so that its width (match 0), its
// height (match 1) or a logarithmic blend of both fits the screen.
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/ui/rect.hpp"
#include "engine/ui/widget.hpp"

namespace dh::ui {

struct CanvasScaler {
  bool scaleWithScreenSize = true;  // false: one canvas unit is one pixel times scaleFactor
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  // used when not scaling with the screen size
  // On a screen taller than wide, when given (both sides above 0): the reference resolution and
  // match used there instead, so that a phone layout has its own units.
  glm::vec2 portraitReferenceResolution{0.0f};
  float portraitMatchWidthOrHeight = 0.0f;
};

// What the renderer needs of a widget while walking the tree in draw order.
struct DrawItem {
  const Widget* widget = nullptr;
  Rect screenRect;        // pixels, y up
  glm::vec2 scale{1.0f};  // canvas units to pixels, for font sizes and outlines
  float alpha = 1.0f;     // canvas groups' alpha multiplied down the tree
  int depth = 0;          // 0 for the root
};

// Told as each widget of a canvas is destroyed (children before parents, the widget still whole)
// and when the canvas itself goes, so that whoever keeps widget pointers outside the tree (the
// pointer's pressed, hovered and focused widgets) can drop them before they dangle.
class CanvasListener {
 public:
  virtual void widgetDestroyed(const Widget& widget) = 0;
  // After every widget of the canvas was reported destroyed.
  virtual void canvasDestroyed(const Canvas& canvas) = 0;

 protected:
  ~CanvasListener() = default;
};

class Canvas {
 public:
  explicit Canvas(glm::vec2 screenSize = {1080.0f, 1920.0f}, CanvasScaler scaler = {});
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int sortOrder = 0;  // canvases with a higher order are drawn over lower ones

  [[nodiscard]] Widget& root() { return *root_; }
  [[nodiscard]] const Widget& root() const { return *root_; }

  void setScreenSize(glm::vec2 pixels);
  [[nodiscard]] glm::vec2 screenSize() const { return screenSize_; }
  void setScaler(const CanvasScaler& scaler);
  [[nodiscard]] const CanvasScaler& scaler() const { return scaler_; }
  // Pixels per canvas unit.
  [[nodiscard]] float scaleFactor() const { return scaleFactor_; }
  [[nodiscard]] glm::vec2 canvasSize() const { return screenSize_ / scaleFactor_; }
  // The screen is taller than wide: widgets with a portrait layout show it.
  [[nodiscard]] bool portrait() const { return portrait_; }

  // Calls f(const DrawItem&) for every active widget, parents before children, children in order
  // (the draw order: later items are drawn over earlier ones). Allocates nothing.
  template <class F>
  void forEachInDrawOrder(F&& f) const {
    walk(*root_, rootPlacement(), 1.0f, 0, f);
  }

  // The topmost widget under the screen point whose graphic is a raycast target, that is active in
  // the hierarchy and not under a canvas group that lets raycasts through; nullptr if none.
  [[nodiscard]] Widget* raycast(glm::vec2 screenPoint) const;

  // Pointer events. Down raises onPointerDown on the hit widget and its ancestors; up raises
  // onPointerUp on the widget pressed, and clicks it when released over the same widget: the
  // nearest button or toggle on it or above it gets the click if it and its groups are interactable.
  Widget* pointerDown(glm::vec2 screenPoint);
  Widget* pointerUp(glm::vec2 screenPoint);
  // Down and up at one point; returns the widget whose button or toggle took the click, or nullptr.
  Widget* click(glm::vec2 screenPoint);

  // Moves whenever a widget of this canvas is added, destroyed, moved to another parent or place
  // among its siblings, or becomes a scroll view: what was looked up in the tree (the scroll views
  // and their content) stays good while it stands still.
  [[nodiscard]] std::uint64_t structureVersion() const { return structureVersion_; }

  // Listeners outlive their registration or remove themselves; adding one twice counts once.
  void addListener(CanvasListener& listener);
  void removeListener(CanvasListener& listener);

 private:
  friend class Widget;
  [[nodiscard]] Widget::Placement rootPlacement() const;
  void updateScale();
  // Shows every widget's layout of the current orientation (only when the screen turned).
  void turnTo(bool portrait);
  // Raises the event on w and each of its ancestors. A listener may destroy any of them: the chain
  // is taken first, and a widget destroyed meanwhile is struck from it (forget()). Returns whether
  // w itself is still alive afterwards.
  bool bubble(Widget* w, UiEvent<> Widget::*event);
  void forget(const Widget* w);

  template <class F>
  static void walk(const Widget& w, const Widget::Placement& p, float parentAlpha, int depth, F& f) {
    if (!w.activeSelf) return;
    float alpha = parentAlpha;
    if (const CanvasGroup* g = w.canvasGroup()) alpha = (g->ignoreParentGroups ? 1.0f : alpha) * g->alpha;
    f(DrawItem{&w, p.rect, p.scale, alpha, depth});
    for (const auto& c : w.children_) walk(*c, c->placeIn(p), alpha, depth + 1, f);
  }

  std::unique_ptr<Widget> root_;
  glm::vec2 screenSize_;
  CanvasScaler scaler_;
  float scaleFactor_ = 1.0f;
  bool portrait_ = false;
  std::size_t orientedWidgets_ = 0;  // widgets ever given a portrait layout
  Widget* pressed_ = nullptr;
  // The chains of the events being raised (a listener may raise another).
  std::vector<std::vector<Widget*>*> bubbling_;
  std::vector<CanvasListener*> listeners_;
  std::uint64_t structureVersion_ = 0;
};

}  // namespace dh::ui
