/*
 * Follows an analytics event from its text forms to the providers that receive it. Reporting
 * creates an entity that carries the event and the provider keys. At the end of the frame the
 * routing system splits the keys, hands the event to each registered provider named and removes
 * the entity. Recorders that write to one shared list make the order of sending visible, while a
 * fake statistics service shows what its provider passes on. Providers are registered before the
 * first update that should use them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/analytics/game_analytics_service.hpp"
#include "game/analytics/redesigned_analytics_system.hpp"

namespace dh::game {
namespace {

TEST(AnalyticsEventText, TextFormsOfCustomData) {
  struct Case {
    const char* what;
    AnalyticsEventComponent event;
    std::string text;
  };
  // Custom data adds a space after the name and then "key=value" with a line break for each entry.
  // The space depends on data being present, not on its having entries. For the nested case,
  // "inner" leaves only '>' in the text, followed directly by "y=2" and "z=3".
  const std::vector<Case> cases = {
      {"no data", {"", "NotReadyInterstitial", std::nullopt}, "NotReadyInterstitial"},
      {"unset name, no data", {"", "", std::nullopt}, ""},
      {"empty data still writes the space", {"", "E", AnalyticsCustomData{}}, "E "},
      {"one text entry", {"", "ChestAppear", AnalyticsCustomData{{"ResourceType", "Money"}}},
       "ChestAppear ResourceType=Money\n"},
      {"entries in the order set, numbers invariant",
       {"", "Upgrade", AnalyticsCustomData{{"b", 3}, {"a", 2.5}, {"c", std::int64_t{-7}}}},
       "Upgrade b=3\na=2.5\nc=-7\n"},
      {"a dictionary value writes '>' and its own entries, not its key",
       {"", "E", AnalyticsCustomData{{"x", "1"}, {"inner", AnalyticsCustomData{{"y", "2"}, {"z", "3"}}}, {"w", "4"}}},
       "E x=1\n>y=2\nz=3\nw=4\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(toText(c.event), c.text) << c.what;
}

TEST(AnalyticsEventText, SettingAKeyAgainKeepsItsPlace) {
  // The entries keep the order of first setting, so a new value for "a" stays in front of "b" and
  // does not move to the end.
  AnalyticsCustomData data{{"a", 1}, {"b", 2}};
  data.set("a", 5);
  EXPECT_EQ(toText({"", "E", data}), "E a=5\nb=2\n");
}

TEST(AnalyticsEventText, StatsFormatTurnsMarksIntoColons) {
  // The statistics form is the event name, a colon and the ordinary text with each '=' and '>'
  // turned into a colon.
  EXPECT_EQ(ToStatsFormat({"", "ChestAppear", AnalyticsCustomData{{"ResourceType", "Money"}}}),
            "ChestAppear:ChestAppear ResourceType:Money\n");
  // The marks are replaced in the values too: "E >a=b=c" becomes "E :a:b:c", so a value that
  // contains '=' can no longer be told from its key.
  EXPECT_EQ(ToStatsFormat({"", "E", AnalyticsCustomData{{"k", AnalyticsCustomData{{"a", "b=c"}}}}}),
            "E:E :a:b:c\n");
  EXPECT_EQ(ToStatsFormat({"", "Plain", std::nullopt}), "Plain:Plain");
}

// A provider that records what reached it, under its key, in one shared list.
struct Recorder : AnalyticsProvider {
  // Only a pointer to the list is held, so several recorders can share one, and the list must
  // outlive them.
  Recorder(std::string inKey, std::vector<std::string>& inLog) : key(std::move(inKey)), log(&inLog) {}
  void SendEvent(const AnalyticsEventComponent& event) override { log->push_back(key + ":" + event.eventName); }
  std::string key;
  std::vector<std::string>* log;
};

// A game statistics service that keeps its identifiers.
struct StatsService : GameAnalyticsService {
  void addCustomEvent(std::string_view identifier, std::optional<float>) override {
    identifiers.emplace_back(identifier);
  }
  void setEnabledEventSubmission(bool) override {}
  [[nodiscard]] bool isRemoteConfigsReady() const override { return false; }
  [[nodiscard]] std::string getRemoteConfigsValueAsString(std::string_view, std::string_view d) const override {
    return std::string(d);
  }
  std::vector<std::string> identifiers;
};

class AnalyticsRoutingTest : public ::testing::Test {
 protected:
  // The main provider is registered before the world starts, so it is in place for the first
  // event.
  void SetUp() override {
    setStore(&store);
    GameAnalyticsService::setCurrent(&stats);
    routing = &world.addLateSystem<RedesignedAnalyticsSystem>();
    routing->registerProvider(kMainProviderKey, main);
    world.start();
  }
  void TearDown() override {
    GameAnalyticsService::setCurrent(nullptr);
    setStore(nullptr);
  }
  [[nodiscard]] std::size_t events() {
    return world.filter().with<AnalyticsEventComponent>().build().size();
  }

  MemoryStore store;
  StatsService stats;
  std::vector<std::string> sent;
  Recorder main{"main", sent};
  ecs::World world;
  RedesignedAnalyticsSystem* routing = nullptr;
};

TEST_F(AnalyticsRoutingTest, ProvidersInTheirOrderAfterTheMainOne) {
  // Only the main provider was registered by the fixture; the other two come from the routing
  // system itself. The size is asserted first because the lines below index the list.
  ASSERT_EQ(routing->providers().size(), 3u);
  EXPECT_EQ(routing->providers()[0].first, kMainProviderKey);
  EXPECT_EQ(routing->providers()[1].first, kSocialNetworkProviderKey);
  EXPECT_EQ(routing->providers()[2].first, kGameStatsProviderKey);
}

TEST_F(AnalyticsRoutingTest, TheGameHelperReachesTheMainProviderAndTheEntityGoes) {
  const ecs::Entity e = reportAnalyticsEvent(world, "ChestAppear", "ResourceType", "Money");
  // The helper without a provider argument addresses the main key. The entity can still be read
  // here because nothing removes it before the update.
  EXPECT_EQ(world.get<AnalyticsEventComponent>(e).providerName, kMainProviderKey);
  world.update(1.0f / 60.0f);
  EXPECT_EQ(sent, (std::vector<std::string>{"main:ChestAppear"}));
  EXPECT_FALSE(world.isAlive(e));
  EXPECT_EQ(events(), 0u);
  EXPECT_TRUE(stats.identifiers.empty()) << "the main key alone does not reach the statistics service";
}

TEST_F(AnalyticsRoutingTest, JoinedKeysReachEachInTheirOrder) {
  // The keys are joined with ';', the statistics key first, which is the reverse of the
  // registration order.
  const std::string both = std::string(kGameStatsProviderKey) + ";" + std::string(kMainProviderKey);
  reportAnalyticsEventTo(world, both, "ChestAppear", AnalyticsCustomData{{"ResourceType", "Money"}});
  // The capture begins after the report, so its two lines belong to the sending, one for each
  // provider reached. The log shows the ordinary text, while the service received the form with
  // colons.
  log::Capture capture;
  world.update(1.0f / 60.0f);
  ASSERT_EQ(stats.identifiers, (std::vector<std::string>{"ChestAppear:ChestAppear ResourceType:Money\n"}));
  EXPECT_EQ(sent, (std::vector<std::string>{"main:ChestAppear"}));
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].text, "[AnalyticsSystem] Provider: GameStats ChestAppear ResourceType=Money\n");
  EXPECT_NE(capture.lines()[1].text.find("Provider: DeepHaulLog ChestAppear"), std::string::npos);
}

TEST_F(AnalyticsRoutingTest, KeysSentInTheOrderTheEventNamesThem) {
  // Reverse of registration order: the event's order counts.
  std::vector<std::string> order;
  Recorder social{"social", order};
  Recorder second{"second", order};
  // A separate world holds just these two recorders of interest, and both write into one list so
  // that their relative order can be compared.
  ecs::World w;
  auto& r = w.addLateSystem<RedesignedAnalyticsSystem>();
  r.registerProvider("A", social);
  r.registerProvider("B", second);
  reportAnalyticsEventTo(w, "B;A", "E");
  // A frame of zero length still routes the events, so sending does not depend on elapsed time.
  w.update(0.0f);
  EXPECT_EQ(order, (std::vector<std::string>{"second:E", "social:E"}));
}

TEST_F(AnalyticsRoutingTest, UnregisteredKeysAreDroppedWithoutALog) {
  // One event names no registered key and the other names one besides an unknown key. An unknown
  // key must neither hold back the known one nor keep the entity alive.
  const ecs::Entity e = reportAnalyticsEventTo(world, "Nobody;Nor Me", "E");
  const ecs::Entity partly = reportAnalyticsEventTo(world, "Nobody;" + std::string(kMainProviderKey), "F");
  log::Capture capture;
  world.update(1.0f / 60.0f);
  EXPECT_EQ(sent, (std::vector<std::string>{"main:F"}));
  // The single line comes from the main provider's "F"; the three unknown keys add none.
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_FALSE(world.isAlive(e));
  EXPECT_FALSE(world.isAlive(partly));
}

TEST_F(AnalyticsRoutingTest, BlankKeysReachEveryProvider) {
  // Blank text counts as no choice of provider, unlike an unknown key, which reaches nobody. Both
  // lists are cleared for each case so that an earlier one cannot make it pass.
  for (const char* blank : {"", "  ", "\t"}) {
    sent.clear();
    stats.identifiers.clear();
    reportAnalyticsEventTo(world, blank, "E");
    world.update(1.0f / 60.0f);
    EXPECT_EQ(sent, (std::vector<std::string>{"main:E"})) << "'" << blank << "'";
    EXPECT_EQ(stats.identifiers, (std::vector<std::string>{"E:E"})) << "'" << blank << "'";
  }
}

TEST_F(AnalyticsRoutingTest, EventsGoOutInTheOrderTheyWereReportedAlsoOnReusedEntities) {
  // The second frame's events take the entities the first frame's left, last removed first.
  for (int frame = 0; frame < 3; ++frame) {
    sent.clear();
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
      const std::string name = "F" + std::to_string(frame) + "E" + std::to_string(i);
      reportAnalyticsEvent(world, name);
      expected.push_back("main:" + name);
    }
    world.update(1.0f / 60.0f);
    EXPECT_EQ(sent, expected) << "frame " << frame;
  }
}

TEST(AnalyticsRouting, EventsGoAtTheEndOfTheFrameWithNoProviderAtAll) {
  ecs::World world;
  world.addLateSystem<RedesignedAnalyticsSystem>();
  std::vector<ecs::Entity> made;
  // Nothing is registered by this test, and the entities must still go. Otherwise a game without
  // providers would pile up events frame after frame.
  for (int i = 0; i < 5; ++i) made.push_back(reportAnalyticsEvent(world, "E" + std::to_string(i)));
  world.update(1.0f / 60.0f);
  for (ecs::Entity e : made) EXPECT_FALSE(world.isAlive(e));
  EXPECT_TRUE(world.filter().with<AnalyticsEventComponent>().build().empty());
}

}  // namespace
}  // namespace dh::game
