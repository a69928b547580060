/*
 * Checks the path from raw pointer and key events to what the game sees. `InputSystem` offers a
 * press to the interface first and lets the joystick have it when no widget takes it; keys steer
 * the same joystick unless a text field has the focus. Other tests drive `UiPointer` directly,
 * above all to see that it lets go of widgets destroyed while it holds them. The rest cover script
 * parsing and the per-frame snapshot that `publish` hands to the game. Positions are in pixels
 * from the bottom left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "engine/input/input_script.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/joystick.hpp"
#include "engine/ui/canvas.hpp"

namespace dh::input {
namespace {

// Deflection is measured from the point where the press began, in units of `radius()`. Half a
// radius to the right reads 0.5, three radii up are limited to 1, and 0.02 of a radius counts as
// no movement.
TEST(Joystick, ADragInTheLowerPartSteersWithinTheRadius) {
  Joystick j;
  j.setScreenSize({1000.0f, 500.0f});
  const float r = j.radius();
  // With a screen 500 high, y = 400 is in the upper part, so the press is refused and stays free
  // for other uses.
  EXPECT_FALSE(j.pointerDown({500.0f, 400.0f})) << "upper part of the screen";
  ASSERT_TRUE(j.pointerDown({500.0f, 100.0f}));
  j.pointerMove({500.0f + r * 0.5f, 100.0f});
  EXPECT_NEAR(j.horizontal(), 0.5f, 1e-5f) << "half deflection, half speed";
  EXPECT_NEAR(j.vertical(), 0.0f, 1e-5f);
  j.pointerMove({500.0f, 100.0f + 3.0f * r});
  EXPECT_NEAR(j.vertical(), 1.0f, 1e-5f) << "clamped to the rim";
  j.pointerMove({500.0f + r * 0.02f, 100.0f});
  EXPECT_EQ(j.axes(), glm::vec2(0.0f)) << "dead zone";
  j.pointerUp();
  // Axes from elsewhere take effect here because the pointer has been released.
  j.setExternalAxes({-1.0f, 0.0f});
  EXPECT_FLOAT_EQ(j.horizontal(), -1.0f);
  // Switching the stick off reads as zero even though the external axes are still set.
  j.enabled = false;
  EXPECT_EQ(j.axes(), glm::vec2(0.0f));
}

TEST(InputSystem, KeysSteerDiagonallyNormalisedAndTextFieldsTakeTheTyping) {
  InputSystem in(false);
  in.injectKey(Key::W, true);
  in.injectKey(Key::D, true);
  // Up and right together would be (1, 1) with length 1.41, faster than a straight course. Scaled
  // to length 1, each part is 0.7071.
  EXPECT_NEAR(in.joystick().horizontal(), 0.70710677f, 1e-5f);
  EXPECT_NEAR(in.joystick().vertical(), 0.70710677f, 1e-5f);
  in.injectKey(Key::W, false);
  in.injectKey(Key::D, false);
  EXPECT_EQ(in.joystick().axes(), glm::vec2(0.0f));
  in.injectKey(Key::Escape, true);
  EXPECT_TRUE(in.state().quitRequested);
}

// A canvas of 1000 x 1000 pixels with a button at the centre under a hidden panel.
struct Screen {
  // The members below are built in this order, and each child needs its parent to exist already.
  // The click handler stores `this`, so a `Screen` must stay where it was created.
  ui::Canvas canvas{{1000.0f, 1000.0f}, ui::CanvasScaler{false, {1000.0f, 1000.0f}, 0.0f, 1.0f}};
  ui::Widget& panel = canvas.root().addChild("Panel");
  ui::Widget& button = panel.addChild("Button");
  ui::Widget& field;
  int clicks = 0;
  Screen() : field(canvas.root().addChild("Field")) {
    // Anchors at opposite corners with no extra size make the panel cover the whole canvas, so its
    // canvas group decides about presses on the button inside it.
    panel.rect.anchorMin = {0.0f, 0.0f};
    panel.rect.anchorMax = {1.0f, 1.0f};
    panel.rect.sizeDelta = {0.0f, 0.0f};
    button.rect.sizeDelta = {200.0f, 100.0f};
    button.addImage();
    button.addButton().onClick = [this] { ++clicks; };
    // The offset counts from the centre, which puts the field at (500, 800), where a later test
    // clicks.
    field.rect.anchoredPosition = {0.0f, 300.0f};
    field.rect.sizeDelta = {300.0f, 80.0f};
    field.addImage();
    field.addInputField();
  }
};

// The panel's group is changed step by step while the click count carries over, so a count that
// stays at 1 means the later presses did not reach the button.
TEST(UiPointer, ClicksRespectCanvasGroupsAndPressesOffWidgetsGoToTheJoystick) {
  Screen s;
  InputSystem in(false);
  in.setScreenSize({1000.0f, 1000.0f});
  ui::Canvas* canvases[] = {&s.canvas};
  in.ui().setCanvases(canvases);
  in.injectPointerDown({500.0f, 500.0f});
  in.injectPointerUp({500.0f, 500.0f});
  EXPECT_EQ(s.clicks, 1);

  ui::CanvasGroup& group = s.panel.addCanvasGroup();
  group.blocksRaycasts = false;  // a hidden window lets the pointer through
  in.injectPointerDown({500.0f, 500.0f});
  in.injectPointerUp({500.0f, 500.0f});
  EXPECT_EQ(s.clicks, 1);

  group.blocksRaycasts = true;
  group.interactable = false;  // seen but not pressable: the press is taken, nothing is clicked
  in.injectPointerDown({500.0f, 500.0f});
  // A blocking but inactive window still uses up the press. If it did not, pressing a greyed-out
  // button would start steering the game.
  EXPECT_FALSE(in.joystick().held());
  in.injectPointerUp({500.0f, 500.0f});
  EXPECT_EQ(s.clicks, 1);

  in.injectPointerDown({100.0f, 100.0f});  // open sea, lower part: the joystick
  EXPECT_TRUE(in.joystick().held());
  in.injectPointerUp({100.0f, 100.0f});
}

TEST(UiPointer, AClickFocusesAnInputFieldThatThenTakesTypedText) {
  Screen s;
  InputSystem in(false);
  ui::Canvas* canvases[] = {&s.canvas};
  in.ui().setCanvases(canvases);
  in.injectPointerDown({500.0f, 800.0f});
  in.injectPointerUp({500.0f, 800.0f});
  ASSERT_EQ(in.ui().focused(), s.field.inputField());
  // Typed text goes to the focused field, and Backspace removes the last letter: "Ahoy" becomes
  // "Aho".
  in.injectText("Ahoy");
  in.injectKey(Key::Backspace, true);
  in.injectKey(Key::Backspace, false);
  in.injectKey(Key::W, true);
  EXPECT_EQ(in.joystick().axes(), glm::vec2(0.0f)) << "typing does not steer";
  // Enter gives up the focus and keeps the text, after which the keys are free to steer again.
  in.injectKey(Key::Enter, true);
  EXPECT_EQ(s.field.inputField()->text(), "Aho");
  EXPECT_EQ(in.ui().focused(), nullptr);
}

// The view is 400 high and its content 1200, which leaves 800 pixels of travel. The pointer moves
// up by 200, so the position falls from 1, the top, to 1 - 200/800 = 0.75. The row fills the
// content and is a button, so it would be clicked if the drag were not recognised.
TEST(UiPointer, DraggingAScrollViewScrollsItWithoutClickingTheRowUnderThePointer) {
  ui::Canvas canvas{{1000.0f, 1000.0f}, ui::CanvasScaler{false, {1000.0f, 1000.0f}, 0.0f, 1.0f}};
  ui::Widget& view = canvas.root().addChild("View");
  view.rect.sizeDelta = {400.0f, 400.0f};
  view.addImage();
  ui::ScrollRect& scroll = view.addScrollRect();
  scroll.horizontal = false;
  scroll.contentSize = {400.0f, 1200.0f};
  ui::Widget& content = view.addChild("Content");
  ui::Widget& row = content.addChild("Row");
  row.rect.anchorMin = {0.0f, 0.0f};
  row.rect.anchorMax = {1.0f, 1.0f};
  row.rect.sizeDelta = {0.0f, 0.0f};
  row.addImage();
  int clicks = 0;
  row.addButton().onClick = [&] { ++clicks; };
  UiPointer::layoutScrollViews(canvas);
  EXPECT_FLOAT_EQ(content.screenRect().max.y, view.screenRect().max.y) << "starts at the top";
  UiPointer p;
  ui::Canvas* canvases[] = {&canvas};
  p.setCanvases(canvases);
  ASSERT_TRUE(p.pointerDown({500.0f, 500.0f}));
  p.pointerMove({500.0f, 600.0f});
  p.pointerMove({500.0f, 700.0f});
  // `pointerUp` returns the widget that was clicked, and a drag ends without one.
  EXPECT_EQ(p.pointerUp({500.0f, 700.0f}), nullptr);
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1.0f - 200.0f / 800.0f, 1e-4f);
  // Laid out again so that the content's rectangle follows the new position: its top is now 200
  // pixels above the top of the view.
  UiPointer::layoutScrollViews(canvas);
  EXPECT_FLOAT_EQ(content.screenRect().max.y, view.screenRect().max.y + 200.0f);
}

// The same `UiPointer` is kept for the whole test. Whatever it remembers from one layout must be
// brought up to date when views or contents are added, scrolled, removed or replaced.
TEST(UiPointer, LaysOutScrollViewsMadeOrRefilledAfterItsFirstLayout) {
  ui::Canvas canvas{{1000.0f, 1000.0f}, ui::CanvasScaler{false, {1000.0f, 1000.0f}, 0.0f, 1.0f}};
  // The return type is spelled out because a plain `auto` return would drop the reference and
  // return a widget by value.
  auto addView = [&canvas](const char* name, glm::vec2 at) -> ui::Widget& {
    ui::Widget& view = canvas.root().addChild(name);
    view.rect.anchorMin = view.rect.anchorMax = {0.0f, 0.0f};
    view.rect.anchoredPosition = at;
    view.rect.sizeDelta = {200.0f, 200.0f};
    ui::ScrollRect& scroll = view.addScrollRect();
    scroll.horizontal = false;
    scroll.contentSize = {200.0f, 600.0f};
    return view;
  };
  // The content shows its top (the starting position) and has the scroll view's content size.
  auto showsTop = [](ui::Widget& view, ui::Widget& content) {
    // The contents are created without a size, so a size equal to `contentSize` shows that the
    // layout really reached them.
    return content.rect.sizeDelta == view.scrollRect()->contentSize &&
           content.screenRect().max.y == view.screenRect().max.y;
  };
  ui::Widget& first = addView("First", {200.0f, 500.0f});
  // A pointer, not a reference, because the content is destroyed and replaced further down.
  ui::Widget* firstContent = &first.addChild("Content");
  UiPointer p;
  ui::Canvas* canvases[] = {&canvas};
  p.setCanvases(canvases);
  p.layoutScrollViews();
  EXPECT_TRUE(showsTop(first, *firstContent));

  // Scrolled without any change to the tree: placed again from the new position.
  first.scrollRect()->setVerticalNormalizedPosition(0.0f);
  p.layoutScrollViews();
  EXPECT_FLOAT_EQ(firstContent->screenRect().min.y, first.screenRect().min.y) << "shows the bottom";

  // A view made after the first layout, its content added after the next one.
  ui::Widget& second = addView("Second", {700.0f, 500.0f});
  // Lays out the second view while it has no content, so the child added next must be found by a
  // later layout.
  p.layoutScrollViews();
  ui::Widget& secondContent = second.addChild("Content");
  p.layoutScrollViews();
  EXPECT_TRUE(showsTop(second, secondContent));

  // The first view's content destroyed, laid out without it (holding on to it would read freed
  // memory), then replaced.
  first.destroyChild(*firstContent);
  p.layoutScrollViews();
  // The position was left at 0 by the scroll above. It goes back to 1 so that `showsTop` holds for
  // the new content.
  first.scrollRect()->setVerticalNormalizedPosition(1.0f);
  firstContent = &first.addChild("Content");
  p.layoutScrollViews();
  EXPECT_TRUE(showsTop(first, *firstContent));
}

// The widgets the pointer holds (pressed, hovered, focused, the slider or scroll view being
// dragged) may be destroyed between any two events: a popup closed by its own button, a screen
// taken down at the end of the frame, a scene unloaded. Nothing the pointer does afterwards may
// touch them (under ASan a stale pointer is a use after free).
struct Popup {
  // Held through a pointer so that a test can destroy the canvas while the rest of the struct
  // lives on. The widget pointers below belong to the canvas and must not be used once it or the
  // popup is gone.
  std::unique_ptr<ui::Canvas> canvas = std::make_unique<ui::Canvas>(
      glm::vec2{1000.0f, 1000.0f}, ui::CanvasScaler{false, {1000.0f, 1000.0f}, 0.0f, 1.0f});
  ui::Widget* popup = &canvas->root().addChild("Popup");
  ui::Widget* button = &popup->addChild("Close");
  ui::Widget* field = &popup->addChild("Name");
  ui::Widget* slider = &popup->addChild("Volume");
  ui::Widget* view = &popup->addChild("List");
  Popup() {
    popup->rect.anchorMin = {0.0f, 0.0f};
    popup->rect.anchorMax = {1.0f, 1.0f};
    popup->rect.sizeDelta = {0.0f, 0.0f};
    // With the anchors in the bottom left corner, the position is the widget's centre in pixels.
    // The four places do not overlap, so a press at one centre reaches just that widget.
    auto place = [](ui::Widget* w, glm::vec2 at) {
      w->rect.anchorMin = w->rect.anchorMax = {0.0f, 0.0f};
      w->rect.anchoredPosition = at;  // the centre, pixels from the bottom left
      w->rect.sizeDelta = {200.0f, 100.0f};
      w->addImage();
    };
    place(button, {500.0f, 500.0f});
    button->addButton();
    place(field, {500.0f, 800.0f});
    field->addInputField();
    place(slider, {500.0f, 200.0f});
    slider->addSlider();
    place(view, {200.0f, 500.0f});
    // The content is 1000 high in a view of 100, so there is something to scroll when the list is
    // dragged.
    view->addScrollRect().contentSize = {200.0f, 1000.0f};
    view->addChild("Content");
    UiPointer::layoutScrollViews(*canvas);
  }
  // Destroying the popup takes its children along, so this works once per object.
  void close() { canvas->root().destroyChild(*popup); }
};

// Each row brings the pointer into one state, then the popup or the whole canvas goes away. From
// then on the pointer must report nothing held, and further events must run without reaching the
// dead widgets.
TEST(UiPointer, ForgetsWidgetsAndCanvasesDestroyedUnderIt) {
  struct Case {
    const char* what;
    // An ASSERT inside these functions leaves just the function, not the test, so the steps after
    // the call still run.
    std::function<void(Popup&, UiPointer&)> before;  // gets the pointer holding a widget
    bool dropCanvas;                                 // unload the whole canvas, not just the popup
  };
  const Case cases[] = {
      {"a focused field",
       [](Popup&, UiPointer& p) {
         ASSERT_TRUE(p.pointerDown({500.0f, 800.0f}));
         (void)p.pointerUp({500.0f, 800.0f});
         ASSERT_NE(p.focused(), nullptr);
       },
       false},
      {"a hovered button",
       [](Popup& s, UiPointer& p) {
         p.pointerMove({500.0f, 500.0f});
         ASSERT_EQ(p.hovered(), s.button);
       },
       false},
      {"a slider being dragged",
       [](Popup& s, UiPointer& p) {
         ASSERT_TRUE(p.pointerDown({500.0f, 200.0f}));
         ASSERT_EQ(p.pressed(), s.slider);
       },
       false},
      {"a scroll view being dragged",
       [](Popup&, UiPointer& p) {
         ASSERT_TRUE(p.pointerDown({200.0f, 500.0f}));
         p.pointerMove({200.0f, 600.0f});
       },
       false},
      {"a pressed button, canvas unloaded",
       [](Popup& s, UiPointer& p) {
         ASSERT_TRUE(p.pointerDown({500.0f, 500.0f}));
         ASSERT_EQ(p.pressed(), s.button);
       },
       true},
      {"a focused field, canvas unloaded",
       [](Popup&, UiPointer& p) {
         ASSERT_TRUE(p.pointerDown({500.0f, 800.0f}));
         (void)p.pointerUp({500.0f, 800.0f});
         ASSERT_NE(p.focused(), nullptr);
       },
       true},
  };
  for (const Case& c : cases) {
    // Adds the row's name to failures, including those raised inside `before`.
    SCOPED_TRACE(c.what);
    Popup s;
    UiPointer p;
    ui::Canvas* canvases[] = {s.canvas.get()};
    p.setCanvases(canvases);
    c.before(s, p);
    if (c.dropCanvas)
      s.canvas.reset();
    else
      s.close();
    // Asked before further events are sent, so the pointer must notice the loss by itself and not
    // on the next move.
    EXPECT_EQ(p.pressed(), nullptr);
    EXPECT_EQ(p.hovered(), nullptr);
    EXPECT_EQ(p.focused(), nullptr);
    // Everything the window might send next, touching none of the dead widgets.
    p.typed("x");
    p.backspace();
    p.pointerMove({520.0f, 650.0f});
    EXPECT_EQ(p.pointerUp({520.0f, 650.0f}), nullptr);
    // The Close button stood at this spot; a press that is still taken would mean it is being
    // found.
    EXPECT_FALSE(p.pointerDown({500.0f, 500.0f})) << "nothing left to press";
    p.enter();
    (void)p.pointerUp({500.0f, 500.0f});
  }
}

// The handler runs inside `pointerUp`, so the button disappears in the middle of that call. The
// return value must therefore be settled after the handler has run, or the caller would receive a
// dead widget.
TEST(UiPointer, AButtonThatClosesItsOwnPopupIsNotHandedBack) {
  Popup s;
  int clicks = 0;
  s.button->button()->onClick = [&] {
    ++clicks;
    s.close();
  };
  UiPointer p;
  ui::Canvas* canvases[] = {s.canvas.get()};
  p.setCanvases(canvases);
  // Moving there first makes the button hovered as well as pressed, so both references have to be
  // dropped.
  p.pointerMove({500.0f, 500.0f});
  ASSERT_TRUE(p.pointerDown({500.0f, 500.0f}));
  EXPECT_EQ(p.pointerUp({500.0f, 500.0f}), nullptr) << "the widget clicked is gone";
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(p.hovered(), nullptr);
  EXPECT_EQ(p.pressed(), nullptr);
  // A pointer outliving its canvases, and canvases outliving the pointer, are both fine.
  auto other = std::make_unique<UiPointer>();
  other->setCanvases(canvases);
  other.reset();
}

// Lines may stand in mixed frame order. Actions for the same frame keep the order in which they
// were written, as the two clicks at frame 10 show.
TEST(InputScript, ReadsEveryCommandInFrameOrder) {
  InputScript s = InputScript::parse(R"(# demo
at 20 axes 1 -0.5
at 10 click Counter/Button   # a widget
at 10 click 640 360
at 1.5s key space
at 30 type "hello there"
at 31 down 1 2
at 31 move 3 4
at 32 up 5 6
at 33 axes off
at 40 screenshot out.png
at 50 quit
)");
  using K = ScriptAction::Kind;
  ASSERT_EQ(s.actions().size(), 11u);
  auto at10 = s.due(10);
  ASSERT_EQ(at10.size(), 2u);
  EXPECT_EQ(at10[0].kind, K::ClickWidget);
  EXPECT_EQ(at10[0].text, "Counter/Button");
  // Two numbers after `click` mean a point on the screen; other words are read as a widget path.
  EXPECT_EQ(at10[1].kind, K::ClickPoint);
  EXPECT_EQ(at10[1].point, glm::vec2(640.0f, 360.0f));
  auto at20 = s.due(20);
  ASSERT_EQ(at20.size(), 1u);
  EXPECT_EQ(at20[0].point, glm::vec2(1.0f, -0.5f));
  auto at30 = s.due(30);
  ASSERT_EQ(at30.size(), 1u);
  EXPECT_EQ(at30[0].text, "hello there");
  EXPECT_EQ(s.due(31).size(), 2u);
  // The last frame is the highest one, not that of the last line: `quit` is at 50, but 1.5 s is
  // 1.5 * 60 = 90.
  EXPECT_EQ(s.lastFrame(), 90) << "1.5 s is frame 90";
}

TEST(InputScript, ABadLineNamesTheFileAndLine) {
  const char* bad[] = {"at x click 1 2", "click 1 2", "at 3 fly", "at 3 axes 2 0", "at 3 key hyper",
                       "at 3 down 1",
                       // not numbers, or numbers no run can use
                       "at 3 axes nan 0", "at 3 axes 0.5x 0", "at 3 axes 0 inf", "at nans quit",
                       "at infs quit", "at 3 move 1 nan", "at 3 down 1 2x",
                       // words left over after a command's arguments
                       "at 3 down 1 2 3", "at 3 quit now", "at 3 key space enter", "at 3 axes off 1"};
  for (const char* line : bad) {
    try {
      (void)InputScript::parse(std::string("# ok\n") + line, "demo.txt");
      ADD_FAILURE() << "accepted: " << line;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("demo.txt:2: ", 0), 0u) << e.what();
    }
  }
}

// A hash starts a comment outside quotes alone. `1x` is not a number, so `1x 2` is taken whole as
// a widget name with a space in it.
TEST(InputScript, AHashInsideQuotesIsTextAndAClickOnNumbersLikeNamesIsAWidget) {
  InputScript s =
      InputScript::parse("at 5 type \"sail #3\"  # the boat's name\nat 6 click 1x 2\n", "demo.txt");
  ASSERT_EQ(s.actions().size(), 2u);
  EXPECT_EQ(s.actions()[0].text, "sail #3");
  EXPECT_EQ(s.actions()[1].kind, ScriptAction::Kind::ClickWidget) << "'1x 2' is no point";
  EXPECT_EQ(s.actions()[1].text, "1x 2");
}

}  // namespace
}  // namespace dh::input

namespace dh::input {
namespace {

TEST(InputSystem, PublishingGivesTheGameThisFramesAxesAndKeys) {
  // The published input is shared by the whole program, so it is cleared first in case an earlier
  // test published something, and again at the end.
  resetCurrent();
  EXPECT_EQ(current().axes, glm::vec2(0.0f)) << "nothing before the first publish (headless)";
  InputSystem input(false);
  input.beginFrame();
  // These axes have length 1 (0.36 + 0.64), so limiting them to the unit circle would leave them
  // unchanged.
  input.setScriptedAxes({0.6f, -0.8f}, true);
  input.injectKey(Key::Space, true);
  input.publish();
  EXPECT_NEAR(current().axes.x, 0.6f, 1e-4f);
  EXPECT_NEAR(current().axes.y, -0.8f, 1e-4f);
  EXPECT_TRUE(current().wasPressed(Key::Space));
  // Space is not released between the frames, so it is the new frame that ends `wasPressed`, not a
  // key-up event.
  input.beginFrame();
  // Passing false ends the scripted steering, and the next publish must carry zero axes, not the
  // old ones.
  input.setScriptedAxes({0.0f, 0.0f}, false);
  input.publish();
  EXPECT_EQ(current().axes, glm::vec2(0.0f));
  EXPECT_FALSE(current().wasPressed(Key::Space)) << "a press lasts one frame";
  resetCurrent();
}

}  // namespace
}  // namespace dh::input
