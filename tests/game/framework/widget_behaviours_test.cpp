// The small widget behaviours: press animation, sprite swap, the toggle that opens a named window,
// behaviours that follow a window's groups, the widget records, and the display metrics.
#include "game/framework/widget_behaviours.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/global_event.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/toggle.hpp"
#include "game/framework/framework_fixture.hpp"

namespace dh::game {
namespace {

using test::FrameworkScene;

// Drives small widget behaviours by hand: the tests invoke pointer events, flip toggles or switch
// canvas groups, run frames, and look at the widgets. The fixture loads one scene, records the
// window names published in it, and runs a frame so that the behaviours have started. Some effects
// are immediate, like the sprite swap, while tweens, published names and the switcher need frames.
// The last two tests use no scene and replace process-wide settings instead.
constexpr const char* kScene = R"({
  "scene": "widgets",
  "globals": [{"name": "windowOpen", "id": "4a000000000000000000000000000001", "type": "textEvent"}],
  "objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "Press", "components": [{"type": "Widget", "kinds": ["image", "button"]}, {"type": "ButtonScaleAnimator"},
                                     {"type": "ButtonProvider"}]},
    {"name": "Music", "components": [{"type": "Widget", "kinds": ["toggle"]},
      {"type": "ToggleSpriteSwap", "toggle": ".", "target": "Ui/Icon", "isOn": "note", "isOff": "note_crossed"},
      {"type": "ToggleWindowOpener", "toggle": ".", "windowName": "music", "globalEvent": "windowOpen"}]},
    {"name": "Icon", "components": [{"type": "Widget", "kinds": ["image"]}]},
    {"name": "Panel", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
      {"type": "BehavioursFromCanvasGroupSwitcher", "canvasGroups": ["."], "behaviours": ["Ui/Music"]}]}
  ]}]
})";

struct Widgets : ::testing::Test {
  // The order matters for destruction: the subscription goes first, then the list its callback
  // fills, and the scene last.
  FrameworkScene s;
  std::vector<std::string> opened;
  ecs::Subscription sub;
  void SetUp() override {
    // The tween manager is shared by the whole process, so tweens left from another test are
    // stopped before this scene exists, and this scene's own are stopped before it is destroyed.
    tween::tweens().killAll();
    s.load(kScene);
    // Subscribed before the first frame, so a name published during start would land in the list
    // and be noticed.
    sub = s.global<ecs::GlobalEvent<std::string>>("windowOpen").subscribe([this](auto names) {
      for (const std::string& n : names) opened.push_back(n);
    });
    s.frame();
  }
  void TearDown() override { tween::tweens().killAll(); }
};

TEST_F(Widgets, APressShrinksTheButtonAndTheReleaseSpringsItBack) {
  ui::Widget& press = s.widget("Ui/Press");
  press.onPointerDown.invoke();
  // Three frames are 0.05 s of the 0.08 s press, so the scale is still between 1 and 0.9; four
  // more bring it to about 0.117 s, past the end.
  s.frames(3);
  EXPECT_LT(press.rect.localScale.x, 1.0f);
  EXPECT_GT(press.rect.localScale.x, 0.9f) << "0.08 s to get there";
  s.frames(4);
  EXPECT_FLOAT_EQ(press.rect.localScale.x, 0.9f);
  press.onPointerUp.invoke();
  // Stops partway through the release, so that the next press interrupts a running tween.
  s.frames(2);
  EXPECT_LT(press.rect.localScale.x, 1.0f);
  press.onPointerDown.invoke();  // a press during the release finishes the release at once first
  s.frames(12);
  EXPECT_FLOAT_EQ(press.rect.localScale.x, 0.9f);
  press.onPointerUp.invoke();
  s.frames(12);
  EXPECT_FLOAT_EQ(press.rect.localScale.x, 1.0f);
  EXPECT_EQ(s.world().get<ButtonComponent>(s.object("Ui/Press").entity()).monoComponent(), press.button())
      << "a widget record fills itself from its own widget";
}

TEST_F(Widgets, TheToggleSwapsItsPictureAndOpensOrClosesItsWindow) {
  ui::Toggle& toggle = *s.widget("Ui/Music").toggle();
  ui::Image& icon = *s.widget("Ui/Icon").image();
  EXPECT_EQ(icon.sprite, "note_crossed") << "at start";
  toggle.setIsOn(true);
  EXPECT_EQ(icon.sprite, "note");
  // The toggle's two changes are kept in separate frames, so each name is delivered by itself and
  // in order.
  s.frame();
  toggle.setIsOn(false);
  EXPECT_EQ(icon.sprite, "note_crossed");
  s.frame();
  EXPECT_EQ(opened, (std::vector<std::string>{"music", ""}));
}

TEST_F(Widgets, BehavioursRunOnlyWhileTheirWindowTakesPointerHits) {
  Behaviour* music = s.object("Ui/Music").behaviour<ToggleSpriteSwap>();
  ASSERT_NE(music, nullptr);
  // The panel's alpha is 0, yet the behaviour is enabled: what counts is whether the group takes
  // hits, not whether it can be seen.
  EXPECT_TRUE(music->enabled) << "the panel's group takes hits until someone closes it";
  ui::CanvasGroupExtension::SetActive(*s.widget("Ui/Panel").canvasGroup(), false);
  s.frame();
  EXPECT_FALSE(music->enabled);
  ui::CanvasGroupExtension::SetActive(*s.widget("Ui/Panel").canvasGroup(), true);
  s.frame();
  EXPECT_TRUE(music->enabled);
  // Closed a second time, to show that the switcher keeps following the group after a full cycle.
  ui::CanvasGroupExtension::SetActive(*s.widget("Ui/Panel").canvasGroup(), false);
  s.frame();
  EXPECT_FALSE(music->enabled);
}

TEST(DisplayMetricsTable, ScaleConversionsAndResolutionTypes) {
  struct Case {
    float dpi;
    DisplayMetrics::ResolutionType type;
    int dp10;  // DpToPixel(10)
  };
  using R = DisplayMetrics::ResolutionType;
  // The dpi values sit on both sides of each limit: 120 is still ldpi, 121 already mdpi. Pixels
  // are dp x dpi / 160, rounded: 10 x 120 / 160 = 7.5 gives 8. A dpi of 0 counts as 160.
  const Case cases[] = {{0, R::mdpi, 10},   {120, R::ldpi, 8},  {121, R::mdpi, 8},   {160, R::mdpi, 10},
                        {161, R::hdpi, 10}, {240, R::hdpi, 15}, {241, R::xhdpi, 15}, {480, R::xhdpi, 30}};
  for (const Case& c : cases) {
    DisplayMetrics::screenDpi = c.dpi;
    EXPECT_EQ(DisplayMetrics::GetResolutionType(), c.type) << c.dpi;
    EXPECT_EQ(DisplayMetrics::DpToPixel(10.0f), c.dp10) << c.dpi;
  }
  DisplayMetrics::screenDpi = 320;
  EXPECT_EQ(DisplayMetrics::PixelToDp(21.0f), 10) << "21 / 2 - 0.5, truncated";
  // Also leaves the static value at 0 for whatever runs next.
  DisplayMetrics::screenDpi = 0;
  EXPECT_EQ(DisplayMetrics::GetDPI(), 160.0f);
  EXPECT_EQ(DisplayMetrics::GetScale(), 1.0f);
}

}  // namespace
}  // namespace dh::game

namespace dh::game {
namespace {

TEST(OpenUrl, OpensTheAndroidAddressWhenItIsSet) {
  std::vector<std::string> opened;
  // The opener is process-wide and the replacement refers to a local list, so the old one is kept
  // here and put back at the end.
  auto before = urlOpener();
  urlOpener() = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  OpenURL link;
  // With this address alone nothing may open: it is no substitute for the Android one.
  link.urlToOpenIOS = "https://apps.apple.com/app/deep-haul";
  link.Open();
  EXPECT_TRUE(opened.empty()) << "no Android address: nothing opens";
  link.urlToOpenAndroid = "https://play.google.com/store/apps/details?id=deep.haul";
  link.Open();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=deep.haul"}));
  urlOpener() = before;
}

}  // namespace
}  // namespace dh::game
