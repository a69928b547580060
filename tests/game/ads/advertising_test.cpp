// The ads' request flow and the interstitial pacer on a small scene: one rewarded ad button, the
// advertising systems, and the ad service the test puts in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_error.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widget.hpp"
#include "game/ads/ads_components.hpp"
#include "game/ads/ads_globals.hpp"
#include "game/ads/ads_links.hpp"
#include "game/ads/ads_requests.hpp"
#include "game/ads/interstitial_system.hpp"

namespace dh::game {
namespace {

constexpr const char* kScene = R"({
  "scene": "ads",
  "systems": ["ABTestingSystem", "AdvertisingDataSystem", "AdvertisingRewardedHandlerSystem", "InterstitialSystem", "BannerAdExpandViewSystem"],
  "lateSystems": ["AdvertisingSystem"],
  "objects": [
    {"name": "Settings", "components": [{"type": "AdvertisingSettingsProvider", "requestCoolDown": 10}]},
    {"name": "Hud", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}], "children": [
      {"name": "Watch", "components": [
        {"type": "Widget", "sizeDelta": [200, 80], "kinds": ["image", "button"]},
        {"type": "AdButtonProvider", "Placement": "chest", "Rewarded": true}]},
      {"name": "Blank", "components": [
        {"type": "Widget", "sizeDelta": [200, 80], "kinds": ["image", "button"]},
        {"type": "AdButtonProvider", "Placement": "", "Rewarded": true}]},
      {"name": "Banner", "components": [
        {"type": "Widget", "sizeDelta": [1920, 120]},
        {"type": "BannerAdProvider", "bannerHeightInReferenceResolution": 110}]},
      {"name": "Bottom", "components": [
        {"type": "Widget", "anchoredPosition": [40, 300], "sizeDelta": [200, 80]},
        {"type": "BannerAdAffectedProvider"}]},
      {"name": "OverBanner", "components": [
        {"type": "Widget", "anchoredPosition": [0, 50], "sizeDelta": [200, 80]},
        {"type": "ElemUnderBannerProvider"}]}
    ]}
  ]
})";

struct Advertising : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  int successes = 0;

  // Puts the player in `cohort` of the experiment `test`, as the experiments store it.
  void cohort(const std::string& test, int cohort) { store.setInt("ABTest_" + test + "_CurrentCohort", cohort); }
  void start(std::unique_ptr<ads::AdService> service) {
    ads::setAdService(std::move(service));
    setAdsPlayTime(0.0);
    static_cast<void>(takeAdsEvents());
    setStore(&store);
    app::registerContentTypes();
    runtime = std::make_unique<Runtime>();
    static_cast<void>(runtime->scenes().loadSceneFromText("ads.json", kScene));
    frames(2);
  }
  void TearDown() override {
    if (runtime) runtime->quit();
    tween::tweens().killAll();
    runtime.reset();
    setStore(nullptr);
    ads::setAdService(nullptr);
    time().timeScale = 1.0f;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime->step();
  }
  ecs::World& world() { return runtime->world(); }
  AdGlobals globals() { return adGlobals(world()); }
  ui::Widget& widget(const char* path) { return *runtime->graph().find(path)->part<WidgetPart>()->widget(); }
  ecs::Entity entityOf(const char* path) { return runtime->graph().find(path)->entity(); }
  void click(const char* path) { widget(path).button()->onClick.invoke(); }
  void countSuccesses() {
    world().get<AdvertisingButtonComponent>(entityOf("Hud/Watch")).OnSuccess.push_back([this] { ++successes; });
  }
  static int countEvents(const std::string& name) {
    int n = 0;
    for (const auto& [event, data] : takeAdsEvents()) n += event == name ? 1 : 0;
    return n;
  }
};

TEST_F(Advertising, FirstInterstitialWaitsForTheProfilesPlayTime) {
  start(ads::makeNoAdService());
  struct Case {
    int profile;
    double playTime;
    bool allowed;
  };
  const Case cases[] = {{1, 299.0, false}, {1, 300.0, false}, {1, 301.0, true},  {0, 301.0, false},
                        {0, 600.0, false}, {0, 601.0, true},  {2, 599.0, false}, {2, 601.0, true},
                        {3, 599.0, false}, {3, 601.0, true}};
  InterstitialSystem& pacer = *InterstitialSystem::intstance;
  for (const Case& c : cases) {
    cohort("TInter", 1);
    cohort("TInterMany", c.profile);
    setAdsPlayTime(c.playTime);
    pacer.remainingTime = 0.0f;
    EXPECT_EQ(pacer.CanShowInterstitial(), c.allowed) << "profile " << c.profile << " at " << c.playTime;
  }
  cohort("TInter", 0);
  EXPECT_FALSE(pacer.CanShowInterstitial()) << "the experiment's cohort 0 switches them off";
}

TEST_F(Advertising, PausesFollowTheProfileTable) {
  start(ads::makeNoAdService());
  InterstitialSystem& pacer = *InterstitialSystem::intstance;
  struct Case {
    int profile;
    float afterInter, afterReward;
  };
  for (const Case& c : {Case{0, 90, 90}, Case{1, 90, 90}, Case{2, 150, 150}, Case{3, 60, 180}}) {
    cohort("TInterMany", c.profile);
    pacer.ResetTime(false);
    EXPECT_EQ(pacer.remainingTime, c.afterInter) << c.profile;
    resetInterstitialPause(true);
    EXPECT_EQ(pacer.remainingTime, c.afterReward) << c.profile;
  }
}

TEST_F(Advertising, TwoSalesTenSecondsApartRequestOnce) {
  start(ads::makeNoAdService());
  cohort("TInter", 1);
  cohort("TInterMany", 1);
  setAdsPlayTime(400.0);
  InterstitialSystem::intstance->remainingTime = 0.0f;
  log::Capture capture;
  EXPECT_FALSE(requestInterstitial()) << "no interstitial is ready without a service";
  EXPECT_EQ(countEvents("NotReadyInterstitial"), 1);
  // The pacer's tries are the rule's trace: at the debug level, out of the default log.
  for (const char* trace : {"TryStartInter", "NotReadyInter", "Request inter from inter  sysmetm2; remaning time: 0"}) {
    EXPECT_TRUE(capture.contains(log::Level::debug, trace)) << trace;
    EXPECT_FALSE(capture.contains(log::Level::message, trace) || capture.contains(log::Level::warning, trace)) << trace;
  }
  frames(600);  // 10 s
  EXPECT_NEAR(InterstitialSystem::intstance->remainingTime, 20.0f, 0.05f);
  EXPECT_FALSE(requestInterstitial());
  EXPECT_EQ(countEvents("NotReadyInterstitial"), 0) << "the second sale asks for nothing";
}

TEST_F(Advertising, LocalInterstitialShowsACardAndWaitsTheProfilesPause) {
  start(ads::makeLocalAdService({.interstitialSeconds = 2.0f}));
  cohort("TInter", 1);
  cohort("TInterMany", 3);
  setAdsPlayTime(700.0);
  InterstitialSystem::intstance->remainingTime = 0.0f;
  ASSERT_TRUE(requestInterstitial());
  EXPECT_EQ(InterstitialSystem::intstance->remainingTime, 60.0f) << "profile 3: 60 s after an interstitial";
  frames(1);
  ASSERT_NE(ads::adService().card(), nullptr);
  EXPECT_EQ(ads::adService().card()->format, ads::AdFormat::interstitial);
  EXPECT_EQ(time().timeScale, 0.0f) << "the game stands still under the card";
  EXPECT_EQ(countEvents("NotReadyInterstitial"), 0);
  frames(130);
  ASSERT_NE(ads::adService().card(), nullptr);
  EXPECT_TRUE(ads::adService().card()->closable);
  ads::adService().close();
  frames(1);
  EXPECT_EQ(ads::adService().card(), nullptr);
  EXPECT_EQ(time().timeScale, 1.0f);
  EXPECT_FALSE(requestInterstitial()) << "the pause after it holds the next one back";
}

// Each question of the experiments that the pacer asks flips its rule as soon as the cohort is stored.
TEST_F(Advertising, ACohortChangeFlipsThePacersRule) {
  start(ads::makeLocalAdService({.interstitialSeconds = 2.0f}));
  InterstitialSystem& pacer = *InterstitialSystem::intstance;
  setAdsPlayTime(700.0);
  const auto canShow = [&] { return pacer.CanShowInterstitial() ? 1.0 : 0.0; };
  const auto onUpgrade = [&] { return requestInterstitialOnUpgrade() ? 1.0 : 0.0; };
  const auto firstAfter = [&] { return static_cast<double>(pacer.GetCooldownAfterStart()); };
  const auto afterReward = [&] { return static_cast<double>(pacer.GetCooldownInterAfterReward()); };
  struct Case {
    const char* test;
    int cohort;
    std::function<double()> rule;
    double expected;
  };
  const Case cases[] = {
      {"TInter", 0, canShow, 0},      {"TInter", 1, canShow, 1},        {"TUpgrInter", 0, onUpgrade, 0},
      {"TUpgrInter", 1, onUpgrade, 1}, {"TInterMany", 0, firstAfter, 600}, {"TInterMany", 1, firstAfter, 300},
      {"TInterMany", 2, firstAfter, 600}, {"TInterMany", 3, afterReward, 180}, {"TInterMany", 2, afterReward, 150},
  };
  for (const Case& c : cases) {
    cohort("TInter", 1);
    cohort("TUpgrInter", 0);
    cohort("TInterMany", 1);
    cohort(c.test, c.cohort);
    pacer.remainingTime = 0.0f;
    EXPECT_EQ(c.rule(), c.expected) << c.test << " cohort " << c.cohort;
  }
}

TEST_F(Advertising, TheBannerCohortLiftsTheElementsUnderTheBannerAtTheStart) {
  cohort("TBanner", 1);
  start(ads::makeNoAdService());
  EXPECT_FLOAT_EQ(widget("Hud/OverBanner").rect.anchoredPosition.y, 50.0f + 110.0f);
  frames(30);
  EXPECT_FLOAT_EQ(widget("Hud/OverBanner").rect.anchoredPosition.y, 50.0f + 110.0f) << "once, not every frame";
}

TEST_F(Advertising, RewardedWithoutNetworkAnswersNoInternetNextFrame) {
  start(ads::makeLocalAdService());
  ads::setLocalNetworkAvailable(ads::adService(), false);
  countSuccesses();
  click("Hud/Watch");
  frames(1);
  // Between frames the globals show what the coming frame sees.
  ASSERT_TRUE(globals().NoInternet->isPublished()) << "heard in the frame after the request";
  EXPECT_EQ(globals().NoInternet->last(), adEntityId(entityOf("Hud/Watch")));
  frames(1);
  EXPECT_FALSE(globals().NoInternet->isPublished()) << "for one frame";
  EXPECT_EQ(ads::adService().card(), nullptr);
  EXPECT_EQ(successes, 0);
}

TEST_F(Advertising, LocalRewardedRunsTheButtonsSuccessOnce) {
  start(ads::makeLocalAdService({.rewardedSeconds = 1.0f}));
  countSuccesses();
  bool opened = false;
  auto sub = globals().RewardedOpened->subscribe([&](auto values) {
    opened = !values.empty() && values.back().placement == "chest";
  });
  click("Hud/Watch");
  frames(2);
  EXPECT_TRUE(opened);
  EXPECT_EQ(time().timeScale, 0.0f);
  click("Hud/Watch");  // a second tap on a running card asks for nothing more
  frames(70);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(time().timeScale, 1.0f);
  frames(10);
  EXPECT_EQ(successes, 1);
}

TEST_F(Advertising, WithoutAServiceRewardedRequestsFail) {
  start(ads::makeNoAdService());
  countSuccesses();
  click("Hud/Watch");
  frames(1);
  ASSERT_TRUE(globals().RewardedShowFailed->isPublished());
  frames(600);
  EXPECT_EQ(successes, 0);
}

TEST_F(Advertising, EmptyPlacementWarnsOnceAndNeverRequests) {
  log::Capture capture;
  start(ads::makeLocalAdService());
  frames(3);
  std::size_t warnings = 0;
  for (const auto& line : capture.lines())
    warnings += line.text.find("AdvertisingButtonComponent placement == null") != std::string::npos ? 1 : 0;
  EXPECT_EQ(warnings, 1u);
  EXPECT_TRUE(world().has<AdvertisingButtonInitializedMarker>(entityOf("Hud/Blank")));
  click("Hud/Blank");
  frames(1);
  EXPECT_EQ(ads::adService().card(), nullptr);
  EXPECT_FALSE(globals().RewardedShowFailed->isPublished());
}

TEST_F(Advertising, BannerLayoutDropsElementsWhileNoBannerShows) {
  start(ads::makeNoAdService());
  EXPECT_FLOAT_EQ(widget("Hud/Bottom").rect.anchoredPosition.y, 300.0f - 110.0f);
  EXPECT_FLOAT_EQ(widget("Hud/OverBanner").rect.anchoredPosition.y, 50.0f) << "no banner cohort: nothing lifted";
  auto* display = dynamic_cast<ecs::GlobalVariable<bool>*>(world().globals().findByName("displayBanner"));
  ASSERT_NE(display, nullptr);
  display->setValue(true);
  frames(1);
  EXPECT_FLOAT_EQ(widget("Hud/Bottom").rect.anchoredPosition.y, 300.0f);
  EXPECT_FLOAT_EQ(widget("Hud/Bottom").rect.anchoredPosition.x, 40.0f);
}

TEST(AdvertisingData, TextForms) {
  EXPECT_EQ(ToString(AdvertisingData{7, "chest"}), "EntityId:7 Placement:chest");
  EXPECT_EQ(ToString(ErrorData{{"NoFill"}, 3}), "EntityId:3 Error:NoFill  ");
  EXPECT_EQ(ToJson(AdvertisingData{7, "chest"}), R"({"entityId":7,"placement":"chest"})");
  EXPECT_EQ(AdvertisingDataFromJson(R"({"entityId":7,"placement":"chest"})"), (AdvertisingData{7, "chest"}));
}

}  // namespace
}  // namespace dh::game

namespace dh::game {
namespace {

TEST(CrystalOfferScene, AButtonTheGameCannotPayIsRefusedAtLoad) {
  MemoryStore store;
  setStore(&store);
  app::registerContentTypes();
  struct Case {
    const char* fields;
    const char* named;
  };
  const Case cases[] = {
      {R"("storeId": "c", "currencyName": "Gold", "rewardAmount": 5)", "currencyName"},
      {R"("storeId": "", "currencyName": "HardCurrency", "rewardAmount": 5)", "storeId"},
      {R"("storeId": "c", "currencyName": "HardCurrency", "rewardAmount": 0)", "rewardAmount"},
      {R"("storeId": "c", "currencyName": "HardCurrency", "rewardAmount": 5, "timeInSeconds": -1)", "timeInSeconds"},
  };
  for (const Case& c : cases) {
    Runtime runtime;
    const std::string scene = std::string(R"({"scene": "bad", "objects": [{"name": "Offer", "components": [
      {"type": "StoreProductButtonRewardedProvider", )") + c.fields + "}]}]}";
    try {
      static_cast<void>(runtime.scenes().loadSceneFromText("bad.json", scene));
      ADD_FAILURE() << c.named << ": loaded";
    } catch (const SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    runtime.quit();
  }
  setStore(nullptr);
}

}  // namespace
}  // namespace dh::game
