// A button that cannot be pressed looks it: the button and everything drawn on it (its icon, its
// label) turn grey, whether the button itself or a canvas group above it is not interactable. What
// lies beside it keeps its colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/widget.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

// How far a colour is from grey: the spread of its channels.
int chroma(Rgba c) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

struct DisabledButton : testing::Test {
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
    platform::WindowOptions options;
    options.hidden = true;
    options.width = 300;
    options.height = 100;
    window = std::make_unique<platform::Window>(options);
    RendererOptions ro;
    ro.vsync = false;
    ro.driver = "software";
    renderer = std::make_unique<Renderer>(*window, ro);
    sprites = std::make_unique<SpriteLibrary>(*renderer, std::filesystem::path("/nonexistent"));
    ui = std::make_unique<UiRenderer>(*renderer, *sprites);
    ui::CanvasScaler scaler;
    scaler.scaleWithScreenSize = false;
    canvas = std::make_unique<ui::Canvas>(glm::vec2(300, 100), scaler);
    // Left: a green button with a red icon on it; right: a blue panel beside it, after it in the tree.
    ui::Widget& b = canvas->root().addChild("Button");
    place(b, {-75, 0}, {120, 80});
    b.addImage().color = {0.2f, 0.8f, 0.3f, 1.0f};
    button = &b.addButton();
    group = &b.addCanvasGroup();
    ui::Widget& icon = b.addChild("Icon");
    place(icon, {0, 0}, {40, 40});
    icon.addImage().color = {0.9f, 0.1f, 0.1f, 1.0f};
    ui::Widget& beside = canvas->root().addChild("Beside");
    place(beside, {75, 0}, {120, 80});
    beside.addImage().color = {0.1f, 0.3f, 0.9f, 1.0f};
  }
  static void place(ui::Widget& w, glm::vec2 at, glm::vec2 size) {
    w.rect.anchoredPosition = at;
    w.rect.sizeDelta = size;
  }
  Image draw() {
    renderer->beginFrame({0, 0, 0, 255});
    ui->draw(*canvas);
    renderer->present();
    return renderer->readPixels();
  }
  // Pixels (y down): the button's face, clear of its icon; the icon; the panel beside it.
  static Rgba face(const Image& i) { return i.average(25, 20, 10, 10); }
  static Rgba icon(const Image& i) { return i.average(70, 45, 10, 10); }
  static Rgba beside(const Image& i) { return i.average(220, 45, 10, 10); }

  std::unique_ptr<platform::Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<SpriteLibrary> sprites;
  std::unique_ptr<UiRenderer> ui;
  std::unique_ptr<ui::Canvas> canvas;
  ui::Button* button = nullptr;
  ui::CanvasGroup* group = nullptr;
};

TEST_F(DisabledButton, APressableButtonKeepsItsColours) {
  const Image shot = draw();
  EXPECT_GT(face(shot).g, face(shot).r + 80);
  EXPECT_GT(icon(shot).r, icon(shot).g + 120);
  EXPECT_GT(beside(shot).b, beside(shot).r + 120);
}

TEST_F(DisabledButton, TheButtonAndWhatIsOnItTurnGreyWhicheverSwitchTurnsItOff) {
  const Image on = draw();
  struct Case {
    const char* what;
    bool button;
    bool group;
  };
  for (const Case c : {Case{"the button", false, true}, Case{"a group above it", true, false}}) {
    SCOPED_TRACE(c.what);
    button->interactable = c.button;
    group->interactable = c.group;
    const Image off = draw();
    EXPECT_LT(chroma(face(off)), 30) << "the face is grey";
    EXPECT_LT(chroma(icon(off)), 40) << "the icon on it is grey too";
    EXPECT_LT(face(off).g, face(on).g) << "and darker than the pressable face";
    // The panel after the button in the tree is not on it.
    EXPECT_EQ(beside(off).b, beside(on).b);
    EXPECT_GT(beside(off).b, beside(off).r + 120);
  }
  button->interactable = true;
  group->interactable = true;
  const Image again = draw();
  EXPECT_EQ(face(again).g, face(on).g) << "pressable again, coloured again";
}

TEST(DisabledLook, GreysEveryColourAndKeepsItReadable) {
  for (const Rgba c : {Rgba::hex(0x34c759), Rgba::hex(0xee4266), Rgba::hex(0x1f86b8), Rgba::hex(0xffd23f)}) {
    const Rgba d = disabledLook(c);
    EXPECT_LT(chroma(d), chroma(c) / 4 + 2);
    EXPECT_LT(d.r + d.g + d.b, c.r + c.g + c.b);
    EXPECT_GT(d.a, 180) << "faded a little, not see-through";
  }
  const Rgba white = disabledLook({255, 255, 255, 255});
  EXPECT_GT(white.r, 180) << "a white label stays light enough to read on a grey face";
}

}  // namespace
}  // namespace dh::render
