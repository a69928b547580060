// Windows opened and closed by their events, modal windows one at a time with their queue and the
// force-close, the events published on show, and the game's named windows.
#include "game/framework/windows.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ecs/global_event.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/framework/framework_fixture.hpp"
#include "game/framework/lose_window.hpp"

namespace dh::game {
namespace {

using test::FrameworkScene;
using Signal = ecs::GlobalSignal;

// Checks two ways of showing windows: by open and close events through the window system, with a
// queue for modals, and by name. An event published with nextFrame turns visible at the end of one
// frame and is handled in the following one, so most steps publish and then run two frames. The
// fixture adds the window system itself, then a probe after it, and the tests read the canvas
// groups, the open marker and the queue. The named windows and the lose window have scenes of
// their own and don't use the fixture.
constexpr const char* kScene = R"({
  "scene": "windows",
  "globals": [
    {"name": "openHelp", "id": "1a000000000000000000000000000001", "type": "event"},
    {"name": "closeHelp", "id": "1a000000000000000000000000000002", "type": "event"},
    {"name": "openA", "id": "1a000000000000000000000000000003", "type": "event"},
    {"name": "closeA", "id": "1a000000000000000000000000000004", "type": "event"},
    {"name": "openB", "id": "1a000000000000000000000000000005", "type": "event"},
    {"name": "closeB", "id": "1a000000000000000000000000000006", "type": "event"},
    {"name": "openForce", "id": "1a000000000000000000000000000007", "type": "event"},
    {"name": "closeForce", "id": "1a000000000000000000000000000008", "type": "event"},
    {"name": "shownA", "id": "1a000000000000000000000000000009", "type": "event"}
  ],
  "objects": [
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Help", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
                                      {"type": "Window", "openEvent": "openHelp", "closeEvent": "closeHelp"}]},
      {"name": "A", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
                                   {"type": "Window", "openEvent": "openA", "closeEvent": "closeA"},
                                   {"type": "ModalWindow"},
                                   {"type": "EventsToPublishOnWindowShow", "events": ["shownA"]}]},
      {"name": "B", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
                                   {"type": "Window", "openEvent": "openB", "closeEvent": "closeB"},
                                   {"type": "ModalWindow"}]},
      {"name": "Force", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
                                       {"type": "Window", "openEvent": "openForce", "closeEvent": "closeForce"},
                                       {"type": "ModalWindow"}, {"type": "ForceCloseOthersModals"}]}
    ]}
  ]
})";

// Counts the frames in which an event was published, as the systems after the window system see it.
class Probe : public ecs::System {
 public:
  explicit Probe(Signal& event) : event_(&event) {}
  // Counts frames, not publications: two in the same frame still add 1.
  void onUpdate(float) override { seen += event_->isPublished() ? 1 : 0; }
  int seen = 0;

 private:
  Signal* event_;
};

struct Windows : ::testing::Test {
  FrameworkScene s;
  framework::WindowSystem* windows = nullptr;
  Probe* shownA = nullptr;
  // The scene lists no systems, so they are added here, the probe last so that it runs after the
  // window system. The frame at the end lets the transparent panels be closed before a test
  // begins.
  void SetUp() override {
    s.load(kScene);
    windows = &s.world().addSystem<framework::WindowSystem>();
    shownA = &s.world().addSystem<Probe>(s.global<Signal>("shownA"));
    s.frame();
  }
  // Publishes the events for the next frame and runs it.
  void frameWith(std::initializer_list<const char*> events) {
    // All the events go out for the same frame, which is how a test makes an open and a close
    // meet.
    for (const char* e : events) s.global<Signal>(e).nextFrame();
    s.frame();  // the events turn visible at the end of this frame
    s.frame();  // and the window system sees them
  }
  ui::CanvasGroup& group(const char* path) { return *s.widget(path).canvasGroup(); }
  // A mismatch is reported as a failure, but the answer is still returned. A panel that is only
  // partly opaque counts as not shown.
  bool shown(const char* path) {
    const ui::CanvasGroup& g = group(path);
    // Shown means all three together; a half-shown panel is a fault too.
    EXPECT_EQ(g.alpha > 0.0f, g.interactable) << path;
    EXPECT_EQ(g.interactable, g.blocksRaycasts) << path;
    return g.alpha >= 1.0f && g.interactable && g.blocksRaycasts;
  }
  // The marker is on a modal's entity while it is the one on screen, so it is checked beside the
  // visible state.
  bool markedOpen(const char* path) {
    return s.world().has<framework::OpenedModalWindowMarker>(s.object(path).entity());
  }
  const framework::WindowSystem& system() { return *windows; }
};

TEST_F(Windows, APanelThatStartsTransparentStartsClosedAndTakesNoClicks) {
  // None of these panels has had an event yet; an alpha of 0 in the scene is enough to close them
  // and take away their clicks.
  for (const char* w : {"Ui/Help", "Ui/A", "Ui/B", "Ui/Force"}) {
    EXPECT_FALSE(shown(w)) << w;
    EXPECT_FALSE(group(w).blocksRaycasts) << w;
  }
}

TEST_F(Windows, AWindowOpensOnItsOpenEventAndClosesOnItsCloseEvent) {
  frameWith({"openHelp"});
  EXPECT_TRUE(shown("Ui/Help"));
  s.frames(3);
  EXPECT_TRUE(shown("Ui/Help")) << "a window stays as it is until an event concerns it";
  frameWith({"closeHelp"});
  EXPECT_FALSE(shown("Ui/Help"));
  frameWith({"openHelp", "closeHelp"});
  EXPECT_TRUE(shown("Ui/Help")) << "open wins when both are published in one frame";
}

TEST_F(Windows, ASecondModalWaitsInTheQueueUntilTheFirstCloses) {
  frameWith({"openA"});
  EXPECT_TRUE(shown("Ui/A"));
  EXPECT_TRUE(markedOpen("Ui/A"));
  frameWith({"openB"});
  EXPECT_FALSE(shown("Ui/B"));
  // B's event was used up in that frame, so the queue entry is all that remembers the request.
  ASSERT_EQ(system().queue().size(), 1u);
  // A closes and B opens in the same update: frameWith leaves the window system one frame in which
  // the event is visible, and there is no extra frame for B.
  frameWith({"closeA"});
  EXPECT_FALSE(shown("Ui/A"));
  EXPECT_FALSE(markedOpen("Ui/A"));
  EXPECT_TRUE(shown("Ui/B"));
  EXPECT_TRUE(markedOpen("Ui/B"));
  EXPECT_TRUE(system().queue().empty());
  frameWith({"closeB"});
  EXPECT_FALSE(shown("Ui/B"));
}

TEST_F(Windows, AModalOpenedTwiceInOneFrameOpensOnce) {
  // Published by hand twice instead of through frameWith, so that both fall into one frame.
  s.global<Signal>("openA").nextFrame();
  s.global<Signal>("openA").nextFrame();
  s.frames(2);
  EXPECT_TRUE(shown("Ui/A"));
  EXPECT_TRUE(system().queue().empty()) << "the second publication of the frame must not queue it again";
  frameWith({"openB"});
  s.global<Signal>("openB").nextFrame();
  s.global<Signal>("openB").nextFrame();
  s.frames(2);
  // A is still on screen. The first frame with openB put one entry in the queue, and the frame
  // with two publications added just one more.
  EXPECT_EQ(system().queue().size(), 2u) << "one entry per frame in which it was opened";
}

TEST_F(Windows, AForcingModalReplacesTheOneOnScreenWhichDoesNotComeBack) {
  frameWith({"openA"});
  frameWith({"openForce"});
  EXPECT_FALSE(shown("Ui/A"));
  EXPECT_FALSE(markedOpen("Ui/A"));
  EXPECT_TRUE(shown("Ui/Force"));
  EXPECT_TRUE(markedOpen("Ui/Force"));
  // The queue is empty here. Had A been put back in it when it was replaced, it would show now.
  frameWith({"closeForce"});
  EXPECT_FALSE(shown("Ui/Force"));
  EXPECT_FALSE(shown("Ui/A"));
}

// A is on screen, B waits, and Force takes A's place without touching the queue. When Force
// closes, B is next and A is gone for good.
TEST_F(Windows, AQueuedModalShowsAfterAForcingOneCloses) {
  frameWith({"openA"});
  frameWith({"openB"});
  frameWith({"openForce"});
  EXPECT_TRUE(shown("Ui/Force"));
  EXPECT_FALSE(shown("Ui/A"));
  frameWith({"closeForce"});
  EXPECT_TRUE(shown("Ui/B")) << "the queue is kept when a forcing modal replaces the one on screen";
}

TEST_F(Windows, ShowingAModalPublishesItsEventsForTheNextFrame) {
  // Stepped by single frames, because frameWith would skip the moment between the opening and its
  // event. Frame 1 makes openA visible, frame 2 shows A and schedules shownA, and in frame 3 the
  // probe sees it.
  s.global<Signal>("openA").nextFrame();
  s.frame();
  EXPECT_EQ(shownA->seen, 0);
  s.frame();  // the window system shows A
  EXPECT_TRUE(shown("Ui/A"));
  EXPECT_EQ(shownA->seen, 0) << "published for the next frame, not at once";
  s.frame();
  EXPECT_EQ(shownA->seen, 1);
  s.frames(3);
  EXPECT_EQ(shownA->seen, 1) << "once per showing";
  frameWith({"openB"});   // queued behind A: not shown, publishes nothing
  frameWith({"closeA"});  // B shows; A's events stay quiet
  s.frame();
  EXPECT_EQ(shownA->seen, 1);
}

TEST_F(Windows, WhileModalsAreDeniedOpenedOnesQueueOnceAndTheFirstShowsAfterwards) {
  const ecs::Entity denier = s.world().create();
  // The component on any entity is enough to hold modals back; this one has nothing else.
  s.world().add<framework::DenyShowModalWindowsComponent>(denier);
  frameWith({"openA"});
  frameWith({"openA"});
  frameWith({"openB"});
  EXPECT_FALSE(shown("Ui/A"));
  // Three requests give two entries: under a denial a modal already waiting isn't queued again,
  // unlike one waiting behind an open modal, which gets an entry for each frame.
  EXPECT_EQ(system().queue().size(), 2u);
  // Removing the denier is the only signal; no open event is sent again. The queue then gives out
  // A, the first to ask, and B goes on waiting.
  s.world().destroy(denier);
  s.frames(2);
  EXPECT_TRUE(shown("Ui/A"));
  EXPECT_FALSE(shown("Ui/B"));
  frameWith({"closeA"});
  EXPECT_TRUE(shown("Ui/B"));
}

// The game's named windows: one shows at a time; a name matching none closes them all.
TEST(NamedWindows, ANameShowsThatWindowOnlyAndAnUnknownNameClosesAll) {
  FrameworkScene s;
  s.load(R"({"scene": "named", "objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "Shop", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
                                    {"type": "WindowProvider", "windowName": "shop"}]},
    {"name": "Map", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
                                   {"type": "WindowProvider", "windowName": "map"}]}]}]})");
  s.frame();
  ecs::Filter windows = s.world().filter().with<WindowComponent>().build();
  const auto alpha = [&](const char* path) { return s.widget(path).canvasGroup()->alpha; };
  // Called directly, so the groups change at once and no frame is needed between the checks.
  switchNamedWindows(s.world(), windows, "shop");
  EXPECT_EQ(alpha("Ui/Shop"), 1.0f);
  EXPECT_EQ(alpha("Ui/Map"), 0.0f);
  switchNamedWindows(s.world(), windows, "map");
  EXPECT_EQ(alpha("Ui/Shop"), 0.0f);
  EXPECT_EQ(alpha("Ui/Map"), 1.0f);
  // A repeated name must not act as a toggle.
  switchNamedWindows(s.world(), windows, "map");
  EXPECT_EQ(alpha("Ui/Map"), 1.0f) << "the same name again keeps it open";
  switchNamedWindows(s.world(), windows, "");
  EXPECT_EQ(alpha("Ui/Shop"), 0.0f);
  EXPECT_EQ(alpha("Ui/Map"), 0.0f);
  // A closed window must also stop taking clicks, not just become invisible.
  EXPECT_FALSE(s.widget("Ui/Map").canvasGroup()->blocksRaycasts);
}

}  // namespace
}  // namespace dh::game

namespace dh::game {
namespace {

// The lose window: the last name of the frame counts, its choice publishes revive and closes it.
TEST(LoseWindow, OpensOnItsNameClosesOnAnotherAndItsChoicePublishesRevive) {
  test::FrameworkScene s;
  // The button's path starts at the window's own object, so "./Again" is its child.
  s.load(R"({"scene": "lose",
    "globals": [{"name": "windowOpen", "id": "1b000000000000000000000000000001", "type": "textEvent"},
                {"name": "revive", "id": "1b000000000000000000000000000002", "type": "event"}],
    "objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Lose", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
        {"type": "WindowProvider", "windowName": "lose"},
        {"type": "UILoseWindow", "windowOpen": "windowOpen", "revive": "revive", "reviveButton": "./Again"}],
       "children": [{"name": "Again", "components": [{"type": "Widget", "kinds": ["image", "button"]}]}]}]}]})");
  int revives = 0;
  auto& revive = s.global<ecs::GlobalSignal>("revive");
  auto sub = revive.subscribe([&](auto batch) { revives += static_cast<int>(batch.size()); });
  auto& windowOpen = s.global<ecs::GlobalEvent<std::string>>("windowOpen");
  s.frame();
  auto* lose = s.object("Ui/Lose").behaviour<UILoseWindow>();
  ui::Button& again = *s.widget("Ui/Lose/Again").button();
  EXPECT_FALSE(lose->isOpen());
  // Invoked directly, past the canvas group that would keep a real click away, so the window's own
  // check is what is tested.
  again.onClick.invoke();
  s.frame();
  EXPECT_EQ(revives, 0) << "a closed window's button does nothing";

  // Both names arrive in one batch. The first pair ends with "lose" and opens the window; the pair
  // below has the order reversed and closes it, so position decides and not mere presence.
  windowOpen.nextFrame("shop");
  windowOpen.nextFrame("lose");
  s.frames(2);
  EXPECT_TRUE(lose->isOpen()) << "the last name of the frame counts";
  EXPECT_TRUE(s.widget("Ui/Lose").canvasGroup()->blocksRaycasts);
  windowOpen.nextFrame("lose");
  windowOpen.nextFrame("shop");
  s.frames(2);
  EXPECT_FALSE(lose->isOpen()) << "another window's name closes it";

  windowOpen.nextFrame("lose");
  s.frames(2);
  again.onClick.invoke();
  // The click closes the window at once, whereas the revive event needs the frame that follows.
  EXPECT_FALSE(lose->isOpen());
  s.frame();
  EXPECT_EQ(revives, 1);
  // The window closed itself on the first click, so a fast second one can't publish another
  // revive.
  again.onClick.invoke();
  s.frame();
  EXPECT_EQ(revives, 1) << "once per opening";
}

}  // namespace
}  // namespace dh::game
