#pragma once
// Draws a widget canvas: images (plain, sliced, filled), plain and rich text with outlines and word
// wrap, sliders, buttons with their pressed, hovered and disabled looks (a disabled button greys its children
// too), toggles, canvas-group
// transparency, scroll views clipped to their viewport and input fields with a caret.
//
// Conventions the screens rely on:
// - a slider is drawn as its widget's image (the track; a dark rounded bar when it has none), a fill
//   over the left part in the colour of a child named "Fill" (that child is not drawn by itself),
//   and a round handle while it is interactable;
// - a toggle without children or image is drawn as a switch; otherwise its children show its state
//   (the game swaps their sprites);
// - an input field shows its own text in the style of the widget's Text part, or a hint in faded
//   colour (the Text part's text) while empty.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/text_fit.hpp"

namespace dh::render {

// Pointer state the looks depend on (the input layer owns it).
struct UiInteraction {
  const ui::Widget* pressed = nullptr;
  const ui::Widget* hovered = nullptr;
  const ui::InputField* focused = nullptr;
  bool caretVisible = true;
};

class UiRenderer {
 public:
  UiRenderer(Renderer& renderer, SpriteLibrary& sprites);

  // `offset` moves the whole canvas (pixels, y down): world canvases are laid out at their own
  // size and placed where their object is on screen.
  void draw(const ui::Canvas& canvas, const UiInteraction& interaction = {}, glm::vec2 offset = {0.0f, 0.0f});

  // Texts drawn that did not fit their box even at the smallest size a text shrinks to, or that
  // have a character no font draws: one line each, kept only while `recordTextFaults` is on (the
  // screenshot walk of the screens reports them).
  bool recordTextFaults = false;
  std::vector<std::string> textFaults;
  // While recording, a text drawn inside a widget named in `minTextSizeIn` (a window) at fewer
  // than `minTextSize` pixels, once shrunk to fit, is a fault too: what a phone's player can read.
  float minTextSize = 0.0f;
  std::vector<std::string> minTextSizeIn;
  // While recording, a text of the heads-up display that covers a standing text of the sea's labels
  // (a world canvas drawn where it was the frame before: a base's name, a spawner's countdown; not
  // the bars of fish on the move) is a fault too. The scene renderer says which layer each canvas
  // it draws belongs to, and checks the frame once it is drawn.
  enum class LabelLayer { none, sea, hud };
  LabelLayer labelLayer = LabelLayer::none;
  void beginLabelCheck();
  void checkLabelOverlaps();

  // Pictures drawn nine-sliced even when an image asks for a plain one: the white panel and button
  // pictures are made to be sliced, and scene files cannot set an image's type.
  std::vector<std::string> slicedSprites{"panel", "button"};

  // Text inside a rectangle (y down), wrapped at its width and aligned; runs without colour take
  // `colour`. Exposed for the world's labels.
  void drawRuns(std::span<const ui::TextRun> runs, const Rect& box, ui::TextAlignment alignment,
                const TextStyle& style, Rgba colour, float alpha);

 private:
  void drawItem(const ui::DrawItem& item, const UiInteraction& interaction, float screenHeight);
  void drawImage(const ui::Image& image, const Rect& r, Rgba colour, float scale);
  void drawSlider(const ui::Widget& w, const ui::Slider& slider, const Rect& r, float alpha, float scale);
  void drawRadialBand(glm::vec2 centre, glm::vec2 half, float inner, float amount, bool clockwise, Rgba colour);
  void drawText(const ui::Text& text, std::span<const ui::TextRun> runs, const Rect& r, float alpha,
                float scale);
  void drawInputField(const ui::Widget& w, const ui::InputField& field, const Rect& r, float alpha,
                      float scale, bool focused, bool caret);

  Renderer& renderer_;
  SpriteLibrary& sprites_;
  const ui::Widget* textOwner_ = nullptr;  // the widget whose text is being drawn, for the size rule
  struct DrawnLabel {
    Rect ink;  // where the text's lines are drawn (pixels, y down)
    std::string text;
  };
  std::vector<DrawnLabel> seaLabels_, hudLabels_, lastSeaLabels_;
  void noteFault(std::string fault);

  struct Piece {
    std::string_view text;
    int run = 0;
    float width = 0.0f;
    bool lineBreak = false;  // an explicit line break follows
  };
  struct Line {
    std::size_t first = 0;
    std::size_t count = 0;
    float width = 0.0f;
  };
  struct Clip {
    int depth = 0;
  };
  std::vector<Piece> pieces_;
  std::vector<ui::FitWord> fitWords_;
  std::vector<Line> lines_;
  std::vector<Clip> clips_;
  std::vector<glm::vec2> fan_;
  std::vector<glm::vec2> fanUv_;
  glm::vec2 offset_{0.0f};
  ui::TextRun plainRun_;
  int disabledDepth_ = -1;  // depth of the disabled button being drawn, -1: none
  bool greyed_ = false;     // the item drawn is a disabled button or inside one
};

// The model's colour (0..1 floats) times an alpha, as the renderer stores it.
[[nodiscard]] Rgba toRgba(const ui::Color& c, float alpha = 1.0f);
// How a button that cannot be pressed, and everything on it, is drawn: nearly grey, darker, a little
// faded, so that a disabled "Collect" never looks pressable.
[[nodiscard]] Rgba disabledLook(Rgba c);
// A widget rectangle (pixels, y up) as the renderer's rectangle (y down).
[[nodiscard]] Rect toScreen(const ui::Rect& r, float screenHeight);

}  // namespace dh::render
