/*
 * Routes one pointer and the typed text to the widgets of a list of canvases. pointerDown records
 * the pressed widget and the nearest slider and scroll view at or above it, pointerMove drives one
 * of these, and pointerUp ends in a click, a finished drag or a newly focused field. Listener
 * callbacks clear the stored pointers when widgets or canvases go, even in the middle of a
 * release. Apart from that, layoutScrollViews positions scroll content from a list of views cached
 * per canvas.
 */
#include "engine/input/ui_pointer.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

namespace dh::input {

namespace {

template <class F>
void forEachWidget(ui::Widget& w, F& f) {
  f(w);
  for (std::size_t i = 0; i < w.childCount(); ++i) forEachWidget(w.child(i), f);
}

// A point no widget covers: releasing there raises the pointer-up listeners without a click.
constexpr glm::vec2 nowhere{-1.0e7f, -1.0e7f};

}  // namespace

UiPointer::~UiPointer() {
  // Goes through watched_, not canvases_, since canvases dropped from the list are still listened
  // to.
  for (ui::Canvas* c : watched_) c->removeListener(*this);
}

void UiPointer::setCanvases(std::span<ui::Canvas* const> canvases) {
  canvases_.assign(canvases.begin(), canvases.end());
  for (ui::Canvas* c : canvases_) watch(*c);
}

void UiPointer::watch(ui::Canvas& canvas) {
  if (std::find(watched_.begin(), watched_.end(), &canvas) != watched_.end()) return;
  watched_.push_back(&canvas);
  canvas.addListener(*this);
}

void UiPointer::widgetDestroyed(const ui::Widget& w) {
  // Only the address is kept, for comparison once the release is over; it must not be
  // dereferenced.
  if (releasing_) goneDuringRelease_.push_back(&w);
  if (pressed_ == &w) endPress();
  if (hovered_ == &w) hovered_ = nullptr;
  if (focused_ != nullptr && focused_->owner == &w) focused_ = nullptr;
  if (slider_ != nullptr && slider_->owner == &w) slider_ = nullptr;
  if (scroll_ != nullptr && scroll_->owner == &w) {
    scroll_ = nullptr;
    dragging_ = false;
  }
}

void UiPointer::canvasDestroyed(const ui::Canvas& canvas) {
  // Its widgets were reported one by one before; only the canvas itself is left to forget.
  std::erase(watched_, &canvas);
  std::erase(canvases_, &canvas);
  // Without this, a new canvas at the same address could match the old entry and its dead widgets.
  std::erase_if(scrollViews_, [&canvas](const ScrollViews& v) { return v.canvas == &canvas; });
  if (canvas_ == &canvas) {
    endPress();
    canvas_ = nullptr;
  }
}

// Leaves canvas_ set: pointerUp calls this first and later compares canvas_ to learn whether the
// canvas survived the listeners.
void UiPointer::endPress() {
  pressed_ = nullptr;
  dragging_ = false;
  scroll_ = nullptr;
  slider_ = nullptr;
}

ui::Canvas* UiPointer::canvasAt(glm::vec2 p, ui::Widget** hit) const {
  // The first hit wins, which is why the list must run from topmost to lowest.
  for (ui::Canvas* c : canvases_) {
    if (ui::Widget* w = c->raycast(p)) {
      *hit = w;
      return c;
    }
  }
  *hit = nullptr;
  return nullptr;
}

bool UiPointer::pointerDown(glm::vec2 p) {
  ui::Widget* hit = nullptr;
  canvas_ = canvasAt(p, &hit);
  // A press anywhere but on the focused field ends its edit. This comes before the early return so
  // that a press on empty space counts too.
  if (focused_ != nullptr && (hit == nullptr || hit->inputField() != focused_)) {
    focused_->endEdit();
    focused_ = nullptr;
  }
  if (canvas_ == nullptr) return false;
  pressed_ = canvas_->pointerDown(p);
  downAt_ = last_ = p;
  dragging_ = false;
  scroll_ = nullptr;
  slider_ = nullptr;
  // Walks up from the pressed widget so that pressing a slider's handle or an item in a list finds
  // its container. The nearest match wins, but sliders that cannot be used are passed over.
  for (ui::Widget* w = pressed_; w != nullptr; w = w->parent()) {
    if (slider_ == nullptr && w->slider() != nullptr && w->slider()->interactable &&
        w->groupsInteractable()) {
      slider_ = w->slider();
    }
    if (scroll_ == nullptr && w->scrollRect() != nullptr) scroll_ = w->scrollRect();
  }
  // Moves the slider to the pressed point at once, without waiting for a drag.
  if (slider_ != nullptr) pointerMove(p);
  return true;
}

void UiPointer::pointerMove(glm::vec2 p) {
  if (pressed_ == nullptr) {
    ui::Widget* hit = nullptr;
    canvasAt(p, &hit);
    hovered_ = hit;
    return;
  }
  if (slider_ != nullptr) {
    const ui::Rect r = slider_->owner->screenRect();
    const float w = r.max.x - r.min.x;
    // On a slider from x 100 to 300, a pointer at 150 gives 0.25. Points beyond the ends are
    // passed on as values outside 0 to 1.
    if (w > 0.0f) slider_->setNormalizedValue((p.x - r.min.x) / w);
  } else if (scroll_ != nullptr) {
    // The threshold is measured from the press, but last_ follows every move, so the content
    // starts with the latest step only and does not jump by the whole distance. Dividing by the
    // scale turns pixels into canvas units: 20 pixels at scale 2 scroll by 10.
    if (!dragging_ && glm::length(p - downAt_) > dragThreshold) {
      dragging_ = true;
      scroll_->beginDrag();
    }
    if (dragging_) scroll_->drag((p - last_) / canvas_->scaleFactor());
  }
  last_ = p;
}

ui::Widget* UiPointer::pointerUp(glm::vec2 p) {
  if (canvas_ == nullptr || pressed_ == nullptr) {
    endPress();
    return nullptr;
  }
  // Copied before endPress clears the members; the listeners called below may also change them.
  ui::Widget* pressed = pressed_;
  ui::Canvas* canvas = canvas_;
  // A held slider counts as dragged even if the pointer never moved, so its release gives no
  // click.
  const bool dragged = dragging_ || slider_ != nullptr;
  ui::ScrollRect* scroll = dragging_ ? scroll_ : nullptr;
  endPress();
  goneDuringRelease_.clear();
  releasing_ = true;
  // Clears the flag on every way out, including an exception from a listener.
  struct Released {
    bool& flag;
    ~Released() { flag = false; }
  } released{releasing_};
  ui::Widget* clicked = nullptr;
  if (dragged) {
    (void)canvas->pointerUp(nowhere);
    // The release's listeners may have closed the view.
    if (scroll != nullptr && std::find(goneDuringRelease_.begin(), goneDuringRelease_.end(), scroll->owner) ==
                                 goneDuringRelease_.end())
      scroll->endDrag();
    return nullptr;
  }
  clicked = canvas->pointerUp(p);
  const auto gone = [this](const ui::Widget* w) {
    return std::find(goneDuringRelease_.begin(), goneDuringRelease_.end(), w) != goneDuringRelease_.end();
  };
  if (clicked != nullptr && gone(clicked)) clicked = nullptr;  // the click closed its own button
  // canvas_ is compared first: canvasDestroyed and reset both null it, and then the local pointer
  // may no longer be used.
  if (canvas_ == canvas && !gone(pressed)) {
    // Tests the point again, so a field gets the focus only if the pointer is still over it at the
    // release.
    ui::Widget* hit = canvas->raycast(p);
    if (hit == pressed && hit->inputField() != nullptr && hit->inputField()->interactable &&
        hit->groupsInteractable()) {
      focused_ = hit->inputField();
      focused_->setCaretPosition(focused_->text().size());
    }
  }
  return clicked;
}

void UiPointer::typed(std::string_view text) {
  if (focused_ != nullptr && !text.empty()) focused_->insert(text);
}

void UiPointer::backspace() {
  if (focused_ != nullptr) focused_->backspace();
}

void UiPointer::enter() {
  if (focused_ == nullptr) return;
  focused_->endEdit();
  focused_ = nullptr;
}

// Unlike enter, this drops the focus without calling endEdit. The canvas list and the listeners
// stay.
void UiPointer::reset() {
  endPress();
  hovered_ = nullptr;
  focused_ = nullptr;
  canvas_ = nullptr;
}

void UiPointer::findScrollViews(ui::Canvas& canvas, std::vector<ScrollView>& out) {
  out.clear();
  auto find = [&out](ui::Widget& w) {
    // A view without children is skipped, because the fallback below needs child 0.
    if (w.scrollRect() == nullptr || w.childCount() == 0) return;
    ui::Widget* content = w.findChild("Content");
    out.push_back({&w, content != nullptr ? content : &w.child(0)});
  };
  forEachWidget(canvas.root(), find);
}

void UiPointer::place(const ScrollView& v, float scale) {
  ui::ScrollRect* s = v.view->scrollRect();
  ui::Widget* content = v.content;
  // Screen pixels become canvas units: a view 400 pixels wide at scale 2 has a viewport of 200.
  s->viewportSize = v.view->screenRect().size() / scale;
  // A zero content size is taken once from the widget's own size; after that, contentSize decides
  // and is written back below.
  if (s->contentSize == glm::vec2(0.0f)) s->contentSize = content->rect.sizeDelta;
  content->rect.anchorMin = content->rect.anchorMax = content->rect.pivot = glm::vec2(0.0f);
  content->rect.sizeDelta = s->contentSize;
  // The offset is the content's bottom-left relative to the view's: 0 shows the bottom, the most
  // negative value shows the top.
  content->rect.anchoredPosition = s->contentOffset();
}

void UiPointer::layoutScrollViews(ui::Canvas& canvas) {
  std::vector<ScrollView> views;
  findScrollViews(canvas, views);
  for (const ScrollView& v : views) place(v, canvas.scaleFactor());
}

void UiPointer::layoutScrollViews() {
  for (ui::Canvas* c : canvases_) {
    auto it = std::find_if(scrollViews_.begin(), scrollViews_.end(),
                           [c](const ScrollViews& v) { return v.canvas == c; });
    if (it == scrollViews_.end()) {
      scrollViews_.push_back({c, c->structureVersion(), {}});
      // push_back may move the vector's storage, so the iterator is taken anew.
      it = scrollViews_.end() - 1;
      findScrollViews(*c, it->views);
    } else if (it->version != c->structureVersion()) {
      it->version = c->structureVersion();
      findScrollViews(*c, it->views);
    }
    // Placing runs on every call, even when the cached list is current, because offsets and view
    // sizes change without a change in the tree.
    for (const ScrollView& v : it->views) place(v, c->scaleFactor());
  }
}

}  // namespace dh::input
