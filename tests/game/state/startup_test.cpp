/*
 * Runs the start-up sequence frame by frame: BootLoader holds the scene load operations,
 * LoadingScreen turns their progress into a bar, and an event announces the main scene. Startup
 * builds and connects these objects. A test calls start once, then frame repeatedly, and judges
 * the recorded bar values and the frames in which EventProbe saw the event. The operations are
 * made by hand except in the last test, which loads scenes from temporary files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "ecs/global_event.hpp"
#include "ecs/system.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "game/state/boot_loader.hpp"
#include "game/state/loading_screen.hpp"

namespace dh::game {
namespace {

// Records the frames in which a system saw the event published.
class EventProbe : public ecs::System {
 public:
  explicit EventProbe(ecs::GlobalSignal& event) : event_(&event) {}
  void onUpdate(float) override {
    // An event that stayed published would be recorded again in the next frame, so a single entry
    // shows both that it was raised once and that it lasted one frame.
    if (event_->isPublished()) seenAt.push_back(time().frameCount);
  }
  std::vector<std::int64_t> seenAt;

 private:
  ecs::GlobalSignal* event_;
};

// The raw pointers refer to objects held by runtime and canvas, which are declared first and so
// outlive them.
struct Startup {
  Runtime runtime;
  ui::Canvas canvas;
  ui::Slider* bar;
  ecs::GlobalSignal* event;
  BootLoader* boot;
  LoadingScreen* screen;
  EventProbe* probe;
  std::vector<float> bars;  // the bar's value after each frame

  Startup() {
    setSplashScreenFinished(true);
    bar = &canvas.root().addChild("bar").addSlider();
    event = &runtime.world().globals().create<ecs::GlobalSignal>("OnLoadMainScene",
                                                                 "0f0e0d0c0b0a09080706050403020100");
    probe = &runtime.world().addSystem<EventProbe>(*event);
    SceneObject& b = runtime.graph().create("BootLoader");
    boot = &b.addBehaviour<BootLoader>();
    SceneObject& s = runtime.graph().create("LoadingScreen");
    screen = &s.addBehaviour<LoadingScreen>();
    screen->Slider = bar;
    screen->OnLoadMainScene = event;
    screen->boot = boot;
  }
  // The first frame starts both; then the operations under test take the slots.
  void start(std::vector<std::shared_ptr<SceneLoadOperation>> ops) {
    // BootLoader sets up its own list when it starts, so operations assigned before this frame
    // could be lost.
    frame();
    boot->operations = std::move(ops);
  }
  void frame() {
    runtime.step();
    bars.push_back(bar->value());
  }
  static std::shared_ptr<SceneLoadOperation> op(float progress, bool done) {
    auto o = std::make_shared<SceneLoadOperation>();
    o->report(progress, done);
    return o;
  }
};

TEST(Startup, WithLoadsDoneAtOnceTheBarStillRisesOverOneSecond) {
  Startup s;
  s.start({Startup::op(1.0f, true), Startup::op(1.0f, true)});
  for (int i = 0; i < 90; ++i) s.frame();
  // Half a second in, the bar shows p / 0.9 x 0.5 (p = 1); it is full only near the end of the second.
  EXPECT_NEAR(s.bars[30], 0.5f / 0.9f, 0.02f);
  // At 60 frames a second, index 50 is about 0.83 seconds in. 0.83 / 0.9 is roughly 0.93, so the
  // bar is not yet full although the loads are.
  EXPECT_LT(s.bars[50], 1.0f);
  EXPECT_TRUE(std::is_sorted(s.bars.begin(), s.bars.end()));
  EXPECT_FLOAT_EQ(s.bars.back(), 1.0f);
  ASSERT_EQ(s.probe->seenAt.size(), 1u);
  EXPECT_GE(s.probe->seenAt[0], 61) << "not before one second";
  EXPECT_LE(s.probe->seenAt[0], 64);
}

TEST(Startup, TheSecondOfTheBarStartsWhenTheSplashScreenEnds) {
  Startup s;
  // The splash flag is global. The destructor restores it even when a failed ASSERT leaves the
  // test early.
  struct SplashUp {
    SplashUp() { setSplashScreenFinished(false); }
    ~SplashUp() { setSplashScreenFinished(true); }
  };
  std::optional<SplashUp> splash;
  // emplace builds the guard in place; assigning a temporary would run its destructor and end the
  // splash at once. The optional lets reset end it halfway through the test.
  splash.emplace();
  s.start({Startup::op(1.0f, true)});
  for (int i = 0; i < 120; ++i) s.frame();  // two seconds of splash screen, loads long done
  EXPECT_EQ(*std::max_element(s.bars.begin(), s.bars.end()), 0.0f) << "nothing shows under the splash";
  EXPECT_TRUE(s.probe->seenAt.empty());
  splash.reset();
  const std::int64_t splashEnd = time().frameCount;
  const std::size_t first = s.bars.size();
  for (int i = 0; i < 90; ++i) s.frame();
  // Half a second after the splash, the bar is where it would be half a second after the start.
  EXPECT_NEAR(s.bars[first + 30], 0.5f / 0.9f, 0.03f);
  EXPECT_FLOAT_EQ(s.bars.back(), 1.0f);
  ASSERT_EQ(s.probe->seenAt.size(), 1u);
  EXPECT_GE(s.probe->seenAt[0], splashEnd + 61) << "a full second after the splash, not before";
  EXPECT_LE(s.probe->seenAt[0], splashEnd + 65);
}

TEST(Startup, AfterOneSecondWithLoadsAtFortyFivePercentTheBarShowsHalf) {
  Startup s;
  auto a = Startup::op(0.45f, false);
  auto b = Startup::op(0.45f, false);
  s.start({a, b});
  for (int i = 0; i < 120; ++i) s.frame();
  // Two seconds in, time no longer holds the bar back, so it shows 0.45 / 0.9 = 0.5.
  EXPECT_FLOAT_EQ(s.bars.back(), 0.5f);
  EXPECT_TRUE(s.probe->seenAt.empty());
}

TEST(Startup, TheBarNeverExceedsOne) {
  Startup s;
  // 0.95 of 0.9 would be above 1 without the clamp.
  s.start({Startup::op(1.0f, true), nullptr, Startup::op(0.9f, true)});
  for (int i = 0; i < 120; ++i) s.frame();
  EXPECT_LE(*std::max_element(s.bars.begin(), s.bars.end()), 1.0f);
  // The empty slot is left out of the average: (1.0 + 0.9) / 2 = 0.95. Counted as zero it would
  // give 0.63, and the bar would stop at about 0.7.
  EXPECT_FLOAT_EQ(s.bars.back(), 1.0f);
}

TEST(Startup, OnLoadMainSceneIsPublishedForTheFrameAfterTheLastLoadIsDone) {
  Startup s;
  auto a = Startup::op(1.0f, true);
  auto b = Startup::op(0.9f, false);  // loaded, not yet activated
  s.start({a, b});
  // These frames go well past the minimum second, so only the unfinished operation can be holding
  // the event back.
  for (int i = 0; i < 100; ++i) s.frame();
  EXPECT_TRUE(s.probe->seenAt.empty()) << "waits for every operation to be done";
  EXPECT_TRUE(s.screen->object().activeSelf());
  b->report(1.0f, true);
  s.frame();  // the routine sees it done and publishes for the next frame
  std::int64_t doneFrame = time().frameCount;
  EXPECT_TRUE(s.probe->seenAt.empty());
  s.frame();
  ASSERT_EQ(s.probe->seenAt.size(), 1u);
  EXPECT_EQ(s.probe->seenAt[0], doneFrame + 1);
  EXPECT_FALSE(s.screen->object().activeSelf()) << "the loading screen hides";
  for (int i = 0; i < 10; ++i) s.frame();
  EXPECT_EQ(s.probe->seenAt.size(), 1u) << "announced once";
}

TEST(Startup, BootLoaderLoadsTheOtherScenesAndSkipsTheActiveOne) {
  auto dir = std::filesystem::temp_directory_path() / "dh_startup_test";
  std::filesystem::create_directories(dir);
  {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // runtime reads it.
    std::ofstream(dir / "boot.json") << R"({"objects": [{"name": "BootLoader", "components": [
        {"type": "BootLoader", "sceneSetup": [{"scenePath": "boot"}, {"scenePath": "main"}]}]}]})";
    std::ofstream(dir / "main.json") << R"({"objects": [{"name": "Sea"}, {"name": "Boat"}]})";
  }
  // The component types must be known before loadScene meets "BootLoader" in the file.
  registerStartupTypes(SceneTypes::shared());
  RuntimeOptions options;
  options.contentDirectory = dir;
  Runtime runtime(options);
  runtime.scenes().loadScene("boot");
  runtime.step();
  auto* boot = runtime.graph().find("BootLoader")->behaviour<BootLoader>();
  ASSERT_EQ(boot->operations.size(), 2u);
  // The slot stays, so operations keep the same indexes as sceneSetup.
  EXPECT_EQ(boot->operations[0], nullptr) << "the active scene gets no operation";
  ASSERT_NE(boot->operations[1], nullptr);
  // The bound makes a load that never finishes fail the test instead of hanging it.
  for (int i = 0; i < 5 && !boot->operations[1]->isDone(); ++i) runtime.step();
  EXPECT_TRUE(boot->operations[1]->isDone());
  EXPECT_FALSE(boot->operations[1]->failed());
  EXPECT_NE(runtime.graph().find("Boat"), nullptr);
  EXPECT_NE(runtime.scenes().scene("main"), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dh::game
