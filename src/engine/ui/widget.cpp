/*
 * Keeps the widget tree and works out from it where each widget stands and how its groups affect
 * it. Parents own their children, and changes to the tree raise a version counter on the canvas.
 * Nothing computed is cached: placement is worked out from the root downwards, while activity and
 * group state are gathered by walking up the parents. The portrait layout works by swapping values
 * in and out of `rect`, so placement needs no knowledge of orientation.
 */
#include "engine/ui/widget.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <stdexcept>

#include "engine/ui/canvas.hpp"

namespace dh::ui {

Widget::Widget(Canvas* canvas, Widget* parent, std::string name)
    : name(std::move(name)), canvas_(canvas), parent_(parent) {}

Widget::~Widget() {
  // Children go first, while this widget is still whole; left to the member destructors, they
  // would go only after the canvas had forgotten their parent.
  children_.clear();
  if (canvas_) canvas_->forget(this);
}

Widget* Widget::findChild(std::string_view childName) const {
  for (const auto& c : children_)
    if (c->name == childName) return c.get();
  return nullptr;
}

void Widget::structureChanged() {
  if (canvas_ != nullptr) ++canvas_->structureVersion_;
}

Widget& Widget::addChild(std::string childName) {
  structureChanged();
  // The constructor is private, so std::make_unique could not call it.
  children_.push_back(std::unique_ptr<Widget>(new Widget(canvas_, this, std::move(childName))));
  return *children_.back();
}

void Widget::destroyChild(Widget& child) {
  const auto it =
      std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end())
    throw std::invalid_argument("destroyChild: \"" + child.name + "\" is not a child of \"" + name + "\"");
  structureChanged();
  children_.erase(it);
}

void Widget::setParent(Widget& newParent) {
  if (!parent_) throw std::invalid_argument("setParent: the canvas root has no parent");
  if (newParent.canvas_ != canvas_)
    throw std::invalid_argument("setParent: \"" + name + "\" belongs to another canvas");
  // Starts at the new parent itself, so moving a widget under itself is refused as well as under a
  // descendant. Either would make a cycle that the walks up the tree never leave.
  for (const Widget* w = &newParent; w; w = w->parent_)
    if (w == this) throw std::invalid_argument("setParent: \"" + name + "\" cannot go under its own subtree");
  auto& siblings = parent_->children_;
  const auto it =
      std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
  structureChanged();
  // Ownership is taken out before the erase, which would otherwise destroy this widget. Under its
  // current parent the widget just moves to the end.
  std::unique_ptr<Widget> self = std::move(*it);
  siblings.erase(it);
  parent_ = &newParent;
  newParent.children_.push_back(std::move(self));
}

std::size_t Widget::siblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<std::size_t>(
      std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; }) -
      siblings.begin());
}

void Widget::setSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  const std::size_t from = siblingIndex();
  // The index is the final place, counted after removal: in A B C D, moving A to 2 gives B C A D.
  // Larger values mean last.
  index = std::min(index, siblings.size() - 1);
  structureChanged();
  std::unique_ptr<Widget> self = std::move(siblings[from]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void Widget::setPortraitLayout(const PortraitLayout& layout) {
  // Brings the widget's own values back into `rect` before the old layout is dropped; otherwise
  // portrait values would stay there as its own.
  showPortraitLayout(false);
  if (layout.empty()) {
    otherLayout_.reset();
    return;
  }
  otherLayout_ = std::make_unique<PortraitLayout>(layout);
  if (canvas_ != nullptr) {
    ++canvas_->orientedWidgets_;
    showPortraitLayout(canvas_->portrait());
  }
}

void Widget::showPortraitLayout(bool portrait) {
  // A second swap would undo the first, so a call for the orientation already shown must do
  // nothing.
  if (otherLayout_ == nullptr || portrait == portraitShown_) return;
  PortraitLayout& o = *otherLayout_;
  const auto swapIn = [](std::optional<glm::vec2>& other, glm::vec2& own) {
    // Swapping keeps both values in two places: with own size 100 and portrait 60, `rect` gets 60
    // and the layout holds 100 until the turn back. Changes made to a named field in portrait are
    // thus kept for portrait.
    if (other) std::swap(*other, own);
  };
  swapIn(o.anchorMin, rect.anchorMin);
  swapIn(o.anchorMax, rect.anchorMax);
  swapIn(o.pivot, rect.pivot);
  swapIn(o.anchoredPosition, rect.anchoredPosition);
  swapIn(o.sizeDelta, rect.sizeDelta);
  if (o.fontSize) {
    if (text_)
      std::swap(*o.fontSize, text_->fontSize);
    else if (richText_)
      std::swap(*o.fontSize, richText_->fontSize);
  }
  portraitShown_ = portrait;
}

bool Widget::activeInHierarchy() const {
  for (const Widget* w = this; w; w = w->parent_)
    if (!w->activeSelf) return false;
  return true;
}

template <class T>
static T& addPart(std::optional<T>& p, Widget* owner) {
  // An existing part is returned with its settings untouched.
  if (!p) {
    p.emplace();
    p->owner = owner;
  }
  return *p;
}

Text& Widget::addText() {
  return addPart(text_, this);
}
RichText& Widget::addRichText() {
  return addPart(richText_, this);
}
Image& Widget::addImage() {
  return addPart(image_, this);
}
Slider& Widget::addSlider() {
  return addPart(slider_, this);
}
Button& Widget::addButton() {
  return addPart(button_, this);
}
Toggle& Widget::addToggle() {
  return addPart(toggle_, this);
}
CanvasGroup& Widget::addCanvasGroup() {
  return addPart(canvasGroup_, this);
}
ScrollRect& Widget::addScrollRect() {
  // Unlike the other parts, this one counts as a structure change, even when it already exists.
  structureChanged();
  return addPart(scrollRect_, this);
}
InputField& Widget::addInputField() {
  return addPart(inputField_, this);
}

const Graphic* Widget::graphic() const {
  // The image wins when a widget also has text.
  if (image_) return &*image_;
  if (text_) return &*text_;
  if (richText_) return &*richText_;
  return nullptr;
}

float Widget::groupAlpha() const {
  float alpha = 1.0f;
  for (const Widget* w = this; w; w = w->parent_) {
    if (!w->canvasGroup_) continue;
    alpha *= w->canvasGroup_->alpha;
    // Tested after multiplying, so the group's own alpha still counts: 0.5 under 0.5 gives 0.25,
    // but 0.5 if the lower one ignores its parents.
    if (w->canvasGroup_->ignoreParentGroups) break;
  }
  return alpha;
}

bool Widget::groupsInteractable() const {
  for (const Widget* w = this; w; w = w->parent_) {
    if (!w->canvasGroup_) continue;
    // The group's own flag comes before ignoreParentGroups, which only shields it from groups
    // above.
    if (!w->canvasGroup_->interactable) return false;
    if (w->canvasGroup_->ignoreParentGroups) break;
  }
  return true;
}

bool Widget::groupsBlockRaycasts() const {
  for (const Widget* w = this; w; w = w->parent_) {
    if (!w->canvasGroup_) continue;
    if (!w->canvasGroup_->blocksRaycasts) return false;
    if (w->canvasGroup_->ignoreParentGroups) break;
  }
  return true;
}

Widget::Placement Widget::placeIn(const Placement& parent) const {
  const glm::vec2 parentSize = parent.rect.size();
  const glm::vec2 aMin = parent.rect.min + parentSize * rect.anchorMin;
  const glm::vec2 aMax = parent.rect.min + parentSize * rect.anchorMax;
  // The parent's rectangle is already scaled, so only sizeDelta and anchoredPosition take its
  // scale. With a parent from 0 to 1000 at scale 2, anchors and pivot 0.5, sizeDelta 100 and
  // anchoredPosition 10, the size is 200, the pivot lands at 520 and the widget spans 420 to 620.
  const glm::vec2 size = (aMax - aMin) + rect.sizeDelta * parent.scale;
  const glm::vec2 pivot = aMin + (aMax - aMin) * rect.pivot + rect.anchoredPosition * parent.scale;
  const glm::vec2 own{rect.localScale.x, rect.localScale.y};
  Placement p;
  p.scale = parent.scale * own;
  // Measured from the pivot, so the widget's own scale leaves that point in place.
  p.rect.min = pivot - size * own * rect.pivot;
  p.rect.max = p.rect.min + size * own;
  // A negative scale mirrors the widget; keep min below max.
  const glm::vec2 lo = glm::min(p.rect.min, p.rect.max);
  // Uses the old min, so min may be overwritten only afterwards.
  p.rect.max = glm::max(p.rect.min, p.rect.max);
  p.rect.min = lo;
  return p;
}

Widget::Placement Widget::placement() const {
  // The recursion ends at the root, whose placement comes from the canvas and not from its own
  // `rect`.
  if (!parent_) return canvas_->rootPlacement();
  return placeIn(parent_->placement());
}

Rect Widget::screenRect() const {
  return placement().rect;
}

glm::vec2 Widget::screenPosition() const {
  const Rect r = screenRect();
  return r.min + r.size() * rect.pivot;
}

void Widget::setScreenPosition(glm::vec2 screenPoint) {
  // The canvas places the root, so moving it does nothing.
  if (!parent_) return;
  const Placement parent = parent_->placement();
  const glm::vec2 parentSize = parent.rect.size();
  const glm::vec2 aMin = parent.rect.min + parentSize * rect.anchorMin;
  const glm::vec2 aMax = parent.rect.min + parentSize * rect.anchorMax;
  // The same anchor reference as in placeIn, solved for the offset: reference 500, scale 2 and
  // target 520 give an anchoredPosition of 10.
  const glm::vec2 ref = aMin + (aMax - aMin) * rect.pivot;
  // A parent scaled to nothing cannot place its children anywhere else.
  const auto divide = [](float d, float s) { return std::abs(s) > 1e-6f ? d / s : 0.0f; };
  rect.anchoredPosition = {divide(screenPoint.x - ref.x, parent.scale.x),
                           divide(screenPoint.y - ref.y, parent.scale.y)};
}

}  // namespace dh::ui
