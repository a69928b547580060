#pragma once
// A widget: a rectangle in the canvas tree with the parts that make it a text, an image, a button
// and so on (a button is usually an image with a Button part). A widget owns its children; its
// address stays the same for its whole life, so parts may be referred to by pointer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_event.hpp"

namespace dh::ui {

class Canvas;

class Widget {
 public:
  std::string name;
  RectTransform rect;
  bool activeSelf = true;
  // Raised by Canvas::pointerDown / pointerUp on the widget hit and each of its ancestors.
  UiEvent<> onPointerDown;
  UiEvent<> onPointerUp;

  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;
  ~Widget();

  // --- tree
  [[nodiscard]] Widget* parent() const { return parent_; }
  [[nodiscard]] Canvas* canvas() const { return canvas_; }
  [[nodiscard]] std::size_t childCount() const { return children_.size(); }
  [[nodiscard]] Widget& child(std::size_t i) const { return *children_.at(i); }
  [[nodiscard]] Widget* findChild(std::string_view childName) const;
  // Children are drawn in order, later ones over earlier ones.
  Widget& addChild(std::string childName);
  // Destroys a child and its subtree; pointers into it become invalid.
  void destroyChild(Widget& child);
  // Moves this widget (not the root) under another widget of the same canvas, as its last child.
  void setParent(Widget& newParent);
  [[nodiscard]] std::size_t siblingIndex() const;
  void setSiblingIndex(std::size_t index);

  void setActive(bool active) { activeSelf = active; }
  [[nodiscard]] bool activeInHierarchy() const;

  // --- parts (at most one of each kind; adding again returns the existing one)
  Text& addText();
  RichText& addRichText();
  Image& addImage();
  Slider& addSlider();
  Button& addButton();
  Toggle& addToggle();
  CanvasGroup& addCanvasGroup();
  ScrollRect& addScrollRect();
  InputField& addInputField();
  [[nodiscard]] Text* text() { return part(text_); }
  [[nodiscard]] RichText* richText() { return part(richText_); }
  [[nodiscard]] Image* image() { return part(image_); }
  [[nodiscard]] Slider* slider() { return part(slider_); }
  [[nodiscard]] Button* button() { return part(button_); }
  [[nodiscard]] Toggle* toggle() { return part(toggle_); }
  [[nodiscard]] CanvasGroup* canvasGroup() { return part(canvasGroup_); }
  [[nodiscard]] ScrollRect* scrollRect() { return part(scrollRect_); }
  [[nodiscard]] InputField* inputField() { return part(inputField_); }
  [[nodiscard]] const Text* text() const { return part(text_); }
  [[nodiscard]] const RichText* richText() const { return part(richText_); }
  [[nodiscard]] const Image* image() const { return part(image_); }
  [[nodiscard]] const CanvasGroup* canvasGroup() const { return part(canvasGroup_); }
  // The drawable part (image, text or rich text), if any.
  [[nodiscard]] const Graphic* graphic() const;

  // --- computed from the tree (walks up to the root; cheap for UI depths)
  // Alpha of every canvas group above (and on) this widget, multiplied; stops at ignoreParentGroups.
  [[nodiscard]] float groupAlpha() const;
  [[nodiscard]] bool groupsInteractable() const;
  [[nodiscard]] bool groupsBlockRaycasts() const;
  // The widget's rectangle on screen, in pixels (y up), with every scale above applied.
  [[nodiscard]] Rect screenRect() const;
  // The pivot on screen, in pixels (what the game calls the widget's position).
  [[nodiscard]] glm::vec2 screenPosition() const;
  // Moves the widget so that its pivot lands on a screen point (anchors and pivot unchanged).
  void setScreenPosition(glm::vec2 screenPoint);

  // --- orientation
  // Gives the widget its portrait placement (and text size). Shown at once while the canvas is in
  // portrait; the canvas swaps it in and out as the screen turns. An empty layout removes it.
  void setPortraitLayout(const PortraitLayout& layout);
  [[nodiscard]] bool hasPortraitLayout() const { return otherLayout_ != nullptr; }
  // Whether the portrait placement is the one in `rect` now.
  [[nodiscard]] bool showsPortraitLayout() const { return portraitShown_; }

 private:
  friend class Canvas;
  Widget(Canvas* canvas, Widget* parent, std::string name);

  template <class T>
  static T* part(std::optional<T>& p) {
    return p ? &*p : nullptr;
  }
  template <class T>
  static const T* part(const std::optional<T>& p) {
    return p ? &*p : nullptr;
  }

  // Rectangle in canvas units and the accumulated scale, for the widget's own placement.
  struct Placement {
    Rect rect;
    glm::vec2 scale{1.0f};
  };
  [[nodiscard]] Placement placement() const;
  [[nodiscard]] Placement placeIn(const Placement& parent) const;
  void structureChanged();
  // Swaps the fields of the layout not shown with the widget's own, when `portrait` is not what
  // is shown already.
  void showPortraitLayout(bool portrait);

  Canvas* canvas_ = nullptr;
  // The values of the orientation not on screen, for the fields the portrait layout names.
  std::unique_ptr<PortraitLayout> otherLayout_;
  bool portraitShown_ = false;
  Widget* parent_ = nullptr;
  std::vector<std::unique_ptr<Widget>> children_;
  std::optional<Text> text_;
  std::optional<RichText> richText_;
  std::optional<Image> image_;
  std::optional<Slider> slider_;
  std::optional<Button> button_;
  std::optional<Toggle> toggle_;
  std::optional<CanvasGroup> canvasGroup_;
  std::optional<ScrollRect> scrollRect_;
  std::optional<InputField> inputField_;
};

}  // namespace dh::ui
