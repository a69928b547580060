// The settings' "New game" asks first: its dialog lies over every button of the settings window
// and takes the taps outside it, so that nothing but its own two buttons can be pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/boat/main_scene_fixture.hpp"
#include "engine/ui/canvas_group.hpp"

namespace dh::game {
namespace {

struct ResetDialog : MainScene {
  void SetUp() override {
    MainScene::SetUp();
    // The screens' scene loads after the sea's.
    for (int i = 0; i < 600 && runtime->graph().find("Ui/SettingsWindow/ResetConfirm") == nullptr; ++i) frames(1);
    frames(3);
    ASSERT_NE(runtime->graph().find("Ui/SettingsWindow/ResetConfirm"), nullptr) << "the screens' scene did not load";
  }
  ui::Widget* widget(std::string_view path) {
    SceneObject* o = runtime->graph().find(path);
    return o != nullptr && o->part<WidgetPart>() != nullptr ? o->part<WidgetPart>()->widget() : nullptr;
  }
  bool shown(std::string_view path) {
    ui::Widget* w = widget(path);
    return w != nullptr && w->canvasGroup() != nullptr && w->canvasGroup()->alpha > 0.0f &&
           w->canvasGroup()->interactable;
  }
  // Whether the topmost widget at a point lies in the dialog (its backdrop counts).
  bool dialogOnTopAt(glm::vec2 point) {
    ui::Widget* hit = widget("Ui/SettingsWindow")->canvas()->raycast(point);
    for (ui::Widget* w = hit; w != nullptr; w = w->parent())
      if (w->name == "ResetConfirm") return true;
    return false;
  }
  glm::vec2 centreOf(std::string_view path) { return widget(path)->screenRect().center(); }
};

TEST_F(ResetDialog, TheDialogLiesOverTheSettingsButtonsAndTakesEveryTapOutsideIt) {
  ASSERT_TRUE(click("SettingsHud/SettingsButton"));
  frames(2);
  ASSERT_TRUE(shown("Ui/SettingsWindow"));
  ASSERT_TRUE(click("Ui/SettingsWindow/Panel/StartOver"));
  frames(2);
  ASSERT_TRUE(shown("Ui/SettingsWindow/ResetConfirm"));

  const ui::Canvas& canvas = *widget("Ui/SettingsWindow")->canvas();
  const glm::vec2 size = canvas.screenSize();
  // The settings' own buttons (some under the dialog, some beside it) and the screen's corners.
  const glm::vec2 taps[] = {centreOf("Ui/SettingsWindow/Panel/Close"),
                            centreOf("Ui/SettingsWindow/Panel/About"),
                            centreOf("Ui/SettingsWindow/Panel/StartOver"),
                            centreOf("Ui/SettingsWindow/Panel/Languages/French"),
                            centreOf("Ui/SettingsWindow/Panel/Sound"),
                            {2.0f, 2.0f},
                            size - glm::vec2(2.0f)};
  for (glm::vec2 at : taps) {
    SCOPED_TRACE(testing::Message() << "tap at " << at.x << ", " << at.y);
    EXPECT_TRUE(dialogOnTopAt(at));
    EXPECT_EQ(widget("Ui/SettingsWindow")->canvas()->click(at), nullptr);
    frames(2);
    EXPECT_TRUE(shown("Ui/SettingsWindow"));
    EXPECT_TRUE(shown("Ui/SettingsWindow/ResetConfirm"));
    EXPECT_FALSE(shown("Ui/AboutWindow"));
  }

  // Cancel closes the dialog alone; the settings' buttons answer again.
  ASSERT_TRUE(click("Ui/SettingsWindow/ResetConfirm/Dialog/No"));
  frames(2);
  EXPECT_FALSE(shown("Ui/SettingsWindow/ResetConfirm"));
  EXPECT_TRUE(shown("Ui/SettingsWindow"));
  EXPECT_FALSE(dialogOnTopAt(centreOf("Ui/SettingsWindow/Panel/Close")));
  ASSERT_TRUE(click("Ui/SettingsWindow/Panel/Close"));
  frames(2);
  EXPECT_FALSE(shown("Ui/SettingsWindow"));
}

TEST_F(ResetDialog, StartingOverClosesTheDialogAndTheSettings) {
  ASSERT_TRUE(click("SettingsHud/SettingsButton"));
  frames(2);
  ASSERT_TRUE(click("Ui/SettingsWindow/Panel/StartOver"));
  frames(2);
  ASSERT_TRUE(click("Ui/SettingsWindow/ResetConfirm/Dialog/Yes"));
  frames(2);
  EXPECT_FALSE(shown("Ui/SettingsWindow/ResetConfirm"));
  EXPECT_FALSE(shown("Ui/SettingsWindow"));
}

// Every button of the settings lies apart from the others: About once covered New game.
TEST_F(ResetDialog, NoButtonOfTheSettingsCoversAnother) {
  std::vector<ui::Widget*> buttons;
  const auto collect = [&](auto& self, ui::Widget& w) -> void {
    if (w.button() != nullptr) buttons.push_back(&w);
    for (std::size_t i = 0; i < w.childCount(); ++i) self(self, w.child(i));
  };
  collect(collect, *widget("Ui/SettingsWindow/Panel"));
  ASSERT_GE(buttons.size(), 8u) << "two switches, five languages, new game, close, about";
  for (std::size_t i = 0; i < buttons.size(); ++i)
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      const ui::Rect a = buttons[i]->screenRect();
      const ui::Rect b = buttons[j]->screenRect();
      const bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
      EXPECT_TRUE(apart) << buttons[i]->name << " and " << buttons[j]->name << " overlap";
    }
}

}  // namespace
}  // namespace dh::game
