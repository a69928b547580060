// The older analytics path (records on "analyticsEvent" to the statistics service), its queue, and
// the onboarding steps reported once per installation.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ecs/global_event.hpp"
#include "ecs/globals.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "game/analytics/analytics_data.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/analytics/game_analytics_service.hpp"
#include "game/analytics/redesigned_analytics_system.hpp"
#include "game/boat/main_scene_fixture.hpp"

namespace dh::game {
namespace {

// A record made from a name alone takes as its value the text after the last '>', or the whole
// name if there is none, and hasValue stays false. A value given separately sets hasValue even
// when it is empty, so the flag tells how the record was made and not whether there is text.
TEST(AnalyticsDataRecord, MadeFromANameOrFromANameAndAValue) {
  struct Case {
    AnalyticsData made;
    std::string value;
    bool hasValue;
    bool isAd;
  };
  const std::vector<Case> cases = {
      {AnalyticsData("Shop>Buy>speed"), "speed", false, false},
      {AnalyticsData("Plain"), "Plain", false, false},
      {AnalyticsData("Ends>"), "", false, false},
      {AnalyticsData("Reward", "12.5", true), "12.5", true, true},
      {AnalyticsData("Level", "", false), "", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.made.value, c.value) << c.made.name;
    EXPECT_EQ(c.made.hasValue, c.hasValue) << c.made.name;
    EXPECT_EQ(c.made.isAd, c.isAd) << c.made.name;
  }
  // The identifier keeps each part of the name and only turns the '>' marks into colons.
  EXPECT_EQ(AnalyticsData("Shop>Buy>speed").identifier(), "Shop:Buy:speed");
}

TEST(AnalyticsDataRecord, TheSavedFormIsTheObjectOfItsFourFields) {
  const AnalyticsData d("Chest>Open", "3", true);
  const std::string text = ecs::TextForm<AnalyticsData>::write(d);
  // The comparison is on the exact text, so the order of the fields and the lack of spaces are
  // part of the saved form.
  EXPECT_EQ(text, R"({"name":"Chest>Open","value":"3","hasValue":true,"isAd":true})");
  EXPECT_EQ(ecs::TextForm<AnalyticsData>::read(text), d);
  // The bad texts cover an empty input, a wrong outer type, a wrong type for a text field and for
  // a flag, and an object that is not closed. Each must throw and not give a half-filled record.
  for (const char* bad : {"", "[1]", R"({"name": 3})", R"({"hasValue": "yes"})", "{"})
    EXPECT_THROW(static_cast<void>(ecs::TextForm<AnalyticsData>::read(bad)), ecs::TextFormError) << bad;
}

// A statistics service that keeps what it was sent.
struct StatsService : GameAnalyticsService {
  void addCustomEvent(std::string_view identifier, std::optional<float> value) override {
    // The optional is kept as it came, so a test can tell a record sent without a value from one
    // sent with zero.
    sent.emplace_back(std::string(identifier), value);
  }
  void setEnabledEventSubmission(bool) override {}
  [[nodiscard]] bool isRemoteConfigsReady() const override { return false; }
  [[nodiscard]] std::string getRemoteConfigsValueAsString(std::string_view, std::string_view d) const override {
    return std::string(d);
  }
  std::vector<std::pair<std::string, std::optional<float>>> sent;
};

class OlderPath : public ::testing::Test {
 protected:
  // No service is set here. A test that leaves it so sees what happens to records while there is
  // none, and the others set it themselves.
  void SetUp() override {
    setStore(&store);
    event = &world.globals().create<AnalyticsEvent>("analyticsEvent", "5b0e6a1c2d3f40718293a4b5c6d7e8f9");
    world.addSystem<AnalyticsReportSystem>();
    world.addLateSystem<AnalyticsSystem>();
  }
  // This runs before the members are destroyed, so the process-wide pointers never point at a dead
  // store or service.
  void TearDown() override {
    GameAnalyticsService::setCurrent(nullptr);
    setStore(nullptr);
  }
  MemoryStore store;
  StatsService stats;
  ecs::World world;
  AnalyticsEvent* event = nullptr;
};

TEST_F(OlderPath, APublishedRecordIsSentWithItsValueWhenItIsANumber) {
  GameAnalyticsService::setCurrent(&stats);
  struct Case {
    AnalyticsData data;
    std::optional<float> value;
  };
  // The value goes along only if the whole text is one finite number, with blanks around it
  // allowed. "2x" fails for its tail, "1e999" for overflow, and "nan" and "inf" for not being
  // finite. The record itself is still sent in each of these cases, just without a value.
  const std::vector<Case> cases = {
      {AnalyticsData("Gift>Money", "12.5", false), 12.5f},
      {AnalyticsData("Gift>Money", "-3", true), -3.0f},
      {AnalyticsData("Gift>Money", " 7 ", false), 7.0f},
      {AnalyticsData("Gift>Money", "many", false), std::nullopt},
      {AnalyticsData("Gift>Money", "", false), std::nullopt},
      {AnalyticsData("Gift>Money", "1e999", false), std::nullopt},
      {AnalyticsData("Gift>Money", "nan", false), std::nullopt},
      {AnalyticsData("Gift>Money", "inf", false), std::nullopt},
      {AnalyticsData("Gift>Money", "2x", false), std::nullopt},
      {AnalyticsData("Gift>5"), std::nullopt},  // a value from the name alone is no value to send
  };
  world.start();
  // All the records are published before a single frame, so the check by index below also proves
  // that they leave in the order of publishing.
  for (const Case& c : cases) event->publish(c.data);
  world.update(1.0f / 60.0f);
  ASSERT_EQ(stats.sent.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(stats.sent[i].first, cases[i].data.identifier()) << i;
    EXPECT_EQ(stats.sent[i].second, cases[i].value) << cases[i].data.value;
  }
  world.update(1.0f / 60.0f);
  EXPECT_EQ(stats.sent.size(), cases.size()) << "a record goes once";
}

TEST_F(OlderPath, QueuedRecordsWaitForTheServiceAndGoInTheirOrder) {
  world.start();
  // There is no current service during these two frames, so the records must stay queued and not
  // be dropped.
  queueAnalyticsData(world, AnalyticsData("First", "1", false));
  queueAnalyticsData(world, AnalyticsData("Second", "2", false));
  world.update(1.0f / 60.0f);
  // The third record comes when a queue already exists and must join it, hence the count of one
  // queue entity below.
  queueAnalyticsData(world, AnalyticsData("Third"));
  world.update(1.0f / 60.0f);
  EXPECT_TRUE(stats.sent.empty());
  EXPECT_EQ(world.filter().with<AnalyticsQueueComponent>().build().size(), 1u) << "one queue in the world";

  GameAnalyticsService::setCurrent(&stats);
  // The first frame with a service empties the whole backlog, not one record a frame.
  world.update(1.0f / 60.0f);
  ASSERT_EQ(stats.sent.size(), 3u);
  EXPECT_EQ(stats.sent[0], (std::pair<std::string, std::optional<float>>{"First", 1.0f}));
  EXPECT_EQ(stats.sent[1], (std::pair<std::string, std::optional<float>>{"Second", 2.0f}));
  EXPECT_EQ(stats.sent[2].first, "Third");
  const ecs::Entity queue = world.filter().with<AnalyticsQueueComponent>().build().first();
  // The queue entity outlives its records; only its list is emptied.
  EXPECT_TRUE(world.get<AnalyticsQueueComponent>(queue).EventsQueue.empty());
}

TEST_F(OlderPath, RecordsQueuedBeforeTheQueueSystemWokeKeepTheirQueue) {
  GameAnalyticsService::setCurrent(&stats);
  // Queuing happens before the first frame, so the queue exists before the system first runs. A
  // second queue made at that point would show in the count, and a lost one as a missing record.
  queueAnalyticsData(world, AnalyticsData("Early", "1", false));
  world.update(1.0f / 60.0f);
  world.update(1.0f / 60.0f);
  EXPECT_EQ(world.filter().with<AnalyticsQueueComponent>().build().size(), 1u);
  ASSERT_EQ(stats.sent.size(), 1u);
  EXPECT_EQ(stats.sent[0].first, "Early");
}

// The real content, with a recording provider under the main key.
struct Recorder : AnalyticsProvider {
  void SendEvent(const AnalyticsEventComponent& event) override { texts.push_back(toText(event)); }
  std::vector<std::string> texts;
};
struct RecordingService : StatsService {
  // Giving out the recorder as the main provider lets the real scene's events be read as text,
  // with no log file involved.
  AnalyticsProvider* mainProvider() override { return &recorder; }
  Recorder recorder;
};

struct Onboarding : MainScene {
  RecordingService service;
  void SetUp() override {
    // The service is set before the scene is built, since the first onboarding steps belong to the
    // start itself. TearDown goes the other way round, so the scene ends while its service is
    // still set.
    GameAnalyticsService::setCurrent(&service);
    MainScene::SetUp();
  }
  void TearDown() override {
    MainScene::TearDown();
    GameAnalyticsService::setCurrent(nullptr);
  }
  // Until the loading screen has finished (the game screen's step).
  void untilTheGameScreen() {
    // The limit of 600 frames turns a scene that never gets there into a failed check instead of
    // an endless loop.
    for (int i = 0; i < 600 && store.getInt("onboarding.GameScreen") != 1; ++i) frames(1);
    // These frames let the step's event travel to the provider after its key has been stored.
    frames(2);
  }
  [[nodiscard]] std::vector<std::string> steps() const {
    std::vector<std::string> out;
    // The prefix with its space is 11 characters long, so "Onboarding onboarding.GameScreen=\n"
    // becomes "onboarding.GameScreen=\n". Other events of the scene are left out.
    for (const std::string& t : service.recorder.texts)
      if (t.rfind("Onboarding ", 0) == 0) out.push_back(t.substr(11));
    return out;
  }
};

TEST_F(Onboarding, TheFirstStepsAreReportedInTheirOrderOncePerInstallation) {
  untilTheGameScreen();
  EXPECT_EQ(steps(), (std::vector<std::string>{"onboarding.ApplicationStart=\n", "onboarding.SplashScreen=\n",
                                               "onboarding.GameScreen=\n"}));
  for (const char* key : {"onboarding.ApplicationStart", "onboarding.SplashScreen", "onboarding.GameScreen"})
    EXPECT_EQ(store.getInt(key), 1) << key;

  // The first sale is a step of its own, reported once.
  global<ecs::GlobalSignal>("sell").publish();
  frames(2);
  global<ecs::GlobalSignal>("sell").publish();
  frames(2);
  // Three first steps and one sale make four; the second sale signal adds nothing.
  EXPECT_EQ(steps().size(), 4u);
  EXPECT_EQ(steps().back(), "onboarding.FirstSale=\n");

  service.recorder.texts.clear();
  restart();
  // untilTheGameScreen() would not wait here: the key is already 1 from the first start, so its
  // loop would end at once. A fixed number of frames is used instead.
  frames(180);  // past the loading screen's end, which the first start took to reach the game screen
  global<ecs::GlobalSignal>("sell").publish();
  frames(2);
  EXPECT_TRUE(steps().empty()) << "a second start of the installation reports no step again";
}

TEST_F(Onboarding, AStepKeyThatHoldsSomethingElseIsKeptAsideAndTheStepReported) {
  // The fixture has already started the scene, so it is stopped before the store is emptied and
  // prepared for a new start.
  stop();
  store.deleteAll();
  // The two prepared keys differ in kind. A text is the wrong type and must be moved to the ".bad"
  // key, while a stored 0 is a valid number that means the step is not yet reported.
  store.setString("onboarding.GameScreen", "yes");
  store.setInt("onboarding.SplashScreen", 0);
  service.recorder.texts.clear();
  log::Capture capture;
  start();
  // The wait is for the ".bad" key, which appears when the step's own key is examined, under the
  // same limit of frames.
  for (int i = 0; i < 600 && !store.hasKey("onboarding.GameScreen.bad"); ++i) frames(1);
  frames(2);
  EXPECT_EQ(steps(), (std::vector<std::string>{"onboarding.ApplicationStart=\n", "onboarding.SplashScreen=\n",
                                               "onboarding.GameScreen=\n"}));
  EXPECT_EQ(store.getString("onboarding.GameScreen.bad"), "yes");
  EXPECT_EQ(store.getInt("onboarding.GameScreen"), 1);
  EXPECT_TRUE(capture.contains(log::Level::error, "onboarding.GameScreen"));
}

}  // namespace
}  // namespace dh::game
