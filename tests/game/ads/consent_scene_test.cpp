// The consent dialog in the game's own scenes: over every screen at the first start until its
// Accept button is pressed, nothing of the analytics written before, and never again after.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/memory_store.hpp"
#include "engine/input/ui_pointer.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/widget.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/analytics/consent_dialog.hpp"
#include "game/analytics/local_analytics.hpp"
#include "game/game_run.hpp"

namespace dh::game {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> eventsIn(const fs::path& file) {
  std::vector<std::string> events;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) events.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
  return events;
}

struct ConsentScene : ::testing::Test {
  MemoryStore store;
  fs::path folder = fs::temp_directory_path() /
                    ("deephaul_consent_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::unique_ptr<LocalAnalytics> analytics;
  std::unique_ptr<Runtime> runtime;

  void SetUp() override { fs::remove_all(folder); }
  void TearDown() override {
    stop();
    fs::remove_all(folder);
  }
  // The game as `play` runs it: the local log in the data folder, the game's own remote values.
  void start() {
    analytics = std::make_unique<LocalAnalytics>(folder / "analytics", DEEPHAUL_SOURCE_DIR "/content/remote_config.json");
    GameAnalyticsService::setCurrent(analytics.get());
    runtime = test::startGame(
        store, [](Runtime& r) { return r.graph().find("SettingsHud/SettingsButton") != nullptr; }, test::Consent::leave);
    runtime->onCommit = [a = analytics.get()] { a->flush(); };
  }
  void stop() {
    if (runtime) runtime->onCommit = nullptr;
    test::stopGame(runtime);
    GameAnalyticsService::setCurrent(nullptr);
    analytics.reset();
  }
  ConsentDialogWindow& dialog() { return *test::consentDialog(*runtime); }
  // The widget a tap on the settings button reaches through the screen's canvases, topmost first
  // (nullptr when something over it takes the tap without a button).
  ui::Widget* tapOnSettings() {
    ui::Widget* w = runtime->graph().find("SettingsHud/SettingsButton")->part<WidgetPart>()->widget();
    ui::Canvas* const canvases[] = {&runtime->graph().find("ConsentCanvas")->part<CanvasPart>()->canvas(), w->canvas()};
    input::UiPointer pointer;
    pointer.setCanvases(canvases);
    const glm::vec2 at = w->screenRect().center();
    pointer.pointerDown(at);
    return pointer.pointerUp(at);
  }
  ui::Widget* settingsButton() {
    return runtime->graph().find("SettingsHud/SettingsButton")->part<WidgetPart>()->widget();
  }
  fs::path log() const { return folder / "analytics" / "events.jsonl"; }
};

TEST_F(ConsentScene, TheFirstStartShowsItOverEverythingAndHoldsTheEventsUntilAccepted) {
  start();
  ASSERT_NE(test::consentDialog(*runtime), nullptr) << "the boot loader brings the consent scene in";
  ASSERT_TRUE(dialog().isShown());
  EXPECT_TRUE(dialog().isWindowShownInThisSession);
  EXPECT_NE(tapOnSettings(), settingsButton()) << "the dialog takes the tap meant for the settings button";
  reportAnalyticsEvent(runtime->world(), "HeldBeforeConsent");
  test::stepFrames(*runtime, 120);
  EXPECT_FALSE(fs::exists(log())) << "nothing written before the consent";

  ASSERT_TRUE(test::acceptConsent(*runtime));
  test::stepFrames(*runtime, 2);
  EXPECT_FALSE(dialog().isShown());
  EXPECT_TRUE(ConsentDialogWindow::accepted()) << "saved";
  const std::vector<std::string> events = eventsIn(log());
  const auto held = std::find(events.begin(), events.end(), "HeldBeforeConsent");
  const auto accepted = std::find(events.begin(), events.end(), "AcceptGDPR");
  ASSERT_NE(held, events.end()) << "the event raised before the consent is written on it";
  ASSERT_NE(accepted, events.end());
  EXPECT_LT(held, accepted) << "held events come first, in the order they were raised";
  EXPECT_EQ(tapOnSettings(), settingsButton()) << "once accepted the settings button takes its tap";
}

TEST_F(ConsentScene, OnceAcceptedItNeverShowsAgain) {
  start();
  ASSERT_TRUE(test::acceptConsent(*runtime));
  stop();
  start();
  for (int i = 0; i < 60; ++i) {
    ASSERT_FALSE(dialog().isShown()) << "frame " << i;
    test::stepFrames(*runtime, 1);
  }
  EXPECT_FALSE(dialog().isWindowShownInThisSession);
  reportAnalyticsEvent(runtime->world(), "HeldBeforeConsent");
  test::stepFrames(*runtime, 2);
  const std::vector<std::string> events = eventsIn(log());
  EXPECT_EQ(std::count(events.begin(), events.end(), "AcceptGDPR"), 1) << "accepted once";
  EXPECT_EQ(std::count(events.begin(), events.end(), "HeldBeforeConsent"), 1) << "written at once on a later start";
}

// The game's own remote values put the player in the cohorts the desktop ads are made for.
TEST_F(ConsentScene, TheGamesOwnRemoteValuesGiveTheDesktopCohorts) {
  start();
  ASSERT_TRUE(test::acceptConsent(*runtime));
  test::stepFrames(*runtime, 5 * 60);
  EXPECT_EQ(store.getInt("isTestInitialized", 0), 1);
  struct Case {
    const char* test;
    int cohort;
  };
  for (const Case& c : {Case{"TInter", 1}, Case{"TInterMany", 1}, Case{"TBonusHas", 1}, Case{"TBanner", 0},
                        Case{"TUpgrInter", 0}, Case{"TRewardCD", 0}, Case{"TRewValue", 0}})
    EXPECT_EQ(store.getInt(std::string("ABTest_") + c.test + "_CurrentCohort", -1), c.cohort) << c.test;
}

}  // namespace
}  // namespace dh::game
