#pragma once
// The pointer on the screens: presses and clicks through the canvas hit test (so canvas groups that
// let raycasts through are respected), dragging of scroll views and sliders, hover for the looks,
// and the focused input field that receives typed text. A press that the screens do not take goes
// to the joystick. The widgets it holds may be destroyed at any time (a popup closed by its own
// button, a scene unloaded): it listens to its canvases and drops them as they go.
#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "engine/ui/canvas.hpp"

namespace dh::input {

class UiPointer final : private ui::CanvasListener {
 public:
  UiPointer() = default;
  ~UiPointer();
  UiPointer(const UiPointer&) = delete;
  UiPointer& operator=(const UiPointer&) = delete;

  // Canvases, topmost first (the caller sorts by sortOrder). Copied; a canvas destroyed later
  // drops out by itself.
  void setCanvases(std::span<ui::Canvas* const> canvases);

  // Returns true when a widget took the press.
  bool pointerDown(glm::vec2 screenPoint);
  void pointerMove(glm::vec2 screenPoint);
  // Returns the widget that took the click (a button or toggle), or nullptr.
  ui::Widget* pointerUp(glm::vec2 screenPoint);

  void typed(std::string_view text);
  void backspace();
  void enter();

  [[nodiscard]] const ui::Widget* pressed() const { return pressed_; }
  [[nodiscard]] const ui::Widget* hovered() const { return hovered_; }
  [[nodiscard]] ui::InputField* focused() const { return focused_; }
  // Forget widgets about to be destroyed.
  void reset();

  // Places every scroll view's content (its child named "Content", else its first child) at the
  // view's scroll position, and sets its viewport size, on every canvas set. Called once per frame
  // before drawing and hit testing, so both see the same content position. The views are looked up
  // once per canvas, and again only after its widget tree changed.
  void layoutScrollViews();
  // The same for one canvas, looking the views up every time.
  static void layoutScrollViews(ui::Canvas& canvas);

  static constexpr float dragThreshold = 8.0f;  // pixels before a press becomes a scroll drag

 private:
  ui::Canvas* canvasAt(glm::vec2 p, ui::Widget** hit) const;
  void watch(ui::Canvas& canvas);
  void endPress();
  void widgetDestroyed(const ui::Widget& widget) override;
  void canvasDestroyed(const ui::Canvas& canvas) override;

  struct ScrollView {
    ui::Widget* view;
    ui::Widget* content;
  };
  // A canvas's scroll views as of the canvas's structure version.
  struct ScrollViews {
    ui::Canvas* canvas;
    std::uint64_t version;
    std::vector<ScrollView> views;
  };
  static void findScrollViews(ui::Canvas& canvas, std::vector<ScrollView>& out);
  static void place(const ScrollView& v, float scale);

  std::vector<ui::Canvas*> canvases_;
  std::vector<ScrollViews> scrollViews_;
  std::vector<ui::Canvas*> watched_;  // every canvas this listens to (a superset of canvases_)
  // Widgets destroyed while a release is raised, so that a click that closed its own button's
  // popup does not hand back a dangling widget.
  std::vector<const ui::Widget*> goneDuringRelease_;
  bool releasing_ = false;
  ui::Canvas* canvas_ = nullptr;  // the canvas of the press
  ui::Widget* pressed_ = nullptr;
  ui::Widget* hovered_ = nullptr;
  ui::InputField* focused_ = nullptr;
  ui::ScrollRect* scroll_ = nullptr;
  ui::Slider* slider_ = nullptr;
  glm::vec2 downAt_{0.0f};
  glm::vec2 last_{0.0f};
  bool dragging_ = false;
};

}  // namespace dh::input
