// The two ad services: `none` never shows anything, `local` shows a card and answers as a real
// service would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/ad_service.hpp"

namespace dh::ads {
namespace {

// Writes down the callbacks in the order they arrive. The lambdas hold a pointer to this object,
// so it must stay in place for as long as the service may call back.
struct Heard {
  std::vector<std::string> calls;
  void listen(AdService& s) {
    s.callbacks.rewardedOpened = [this] { calls.push_back("rewardedOpened"); };
    s.callbacks.rewardedCompleted = [this] { calls.push_back("rewardedCompleted"); };
    s.callbacks.interstitialOpened = [this] { calls.push_back("interstitialOpened"); };
    s.callbacks.interstitialCompleted = [this] { calls.push_back("interstitialCompleted"); };
    s.callbacks.rewardedAvailabilityChanged = [this](bool a) {
      calls.push_back(a ? "available" : "unavailable");
    };
  }
};

TEST(AdService, SettingNamesReadBackAndRefuseOthers) {
  EXPECT_EQ(parseAdServiceKind("none"), AdServiceKind::none);
  EXPECT_EQ(parseAdServiceKind("local"), AdServiceKind::local);
  // The match is exact: capitals, a trailing space and an empty name are all refused.
  for (const char* bad : {"", "Local", "real", "local "}) EXPECT_FALSE(parseAdServiceKind(bad)) << bad;
  EXPECT_EQ(adServiceKindName(AdServiceKind::local), "local");
  EXPECT_EQ(adServiceKindName(AdServiceKind::none), "none");
}

TEST(AdService, NoneNeverShowsAndCallsNothingBack) {
  auto s = makeNoAdService();
  Heard heard;
  heard.listen(*s);
  EXPECT_FALSE(s->rewardedReady());
  EXPECT_FALSE(s->interstitialReady());
  // Having nothing to show is not reported as being offline.
  EXPECT_TRUE(s->networkAvailable());
  EXPECT_FALSE(s->showRewarded("chest"));
  EXPECT_FALSE(s->showInterstitial("sale"));
  s->update(100.0f);
  EXPECT_EQ(s->card(), nullptr);
  EXPECT_TRUE(heard.calls.empty());
}

TEST(AdService, LocalRewardedCardCompletesAfterItsCountdown) {
  auto s = makeLocalAdService({.rewardedSeconds = 2.0f});
  Heard heard;
  heard.listen(*s);
  ASSERT_TRUE(s->showRewarded("chest"));
  ASSERT_NE(s->card(), nullptr);
  EXPECT_EQ(s->card()->format, AdFormat::rewarded);
  EXPECT_EQ(s->card()->placement, "chest");
  EXPECT_FALSE(s->rewardedReady()) << "one card at a time";
  // The refused call leaves no trace in the recorded calls, which are checked as a whole at the
  // end.
  EXPECT_FALSE(s->showRewarded("again"));
  s->update(1.5f);
  EXPECT_NEAR(s->card()->secondsLeft, 0.5f, 1e-6f);
  s->close();  // a rewarded card is watched to its end
  ASSERT_NE(s->card(), nullptr);
  s->update(0.5f);
  EXPECT_EQ(s->card(), nullptr);
  // The order matters to listeners: rewarded ads become unavailable before the card is reported
  // open, and available again only after the reward is complete.
  EXPECT_EQ(heard.calls,
            (std::vector<std::string>{"unavailable", "rewardedOpened", "rewardedCompleted", "available"}));
  EXPECT_TRUE(s->rewardedReady());
}

TEST(AdService, LocalInterstitialClosesOnlyAfterItsCountdown) {
  auto s = makeLocalAdService({.interstitialSeconds = 3.0f});
  Heard heard;
  heard.listen(*s);
  ASSERT_TRUE(s->showInterstitial("sale"));
  s->close();
  ASSERT_NE(s->card(), nullptr) << "not closable during the countdown";
  // The end of the countdown only makes the card closable; it stays up until close() is called.
  s->update(3.0f);
  ASSERT_NE(s->card(), nullptr);
  EXPECT_TRUE(s->card()->closable);
  s->close();
  EXPECT_EQ(s->card(), nullptr);
  // No availability change is reported around an interstitial card, unlike a rewarded one.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"interstitialOpened", "interstitialCompleted"}));
}

TEST(AdService, HeadlessInterstitialClosesItself) {
  auto s = makeLocalAdService({.interstitialSeconds = 1.0f, .closeInterstitialItself = true});
  Heard heard;
  heard.listen(*s);
  ASSERT_TRUE(s->showInterstitial("sale"));
  // Copied now because card() returns null once the update below has closed the card.
  const std::uint32_t serial = s->card()->serial;
  s->update(1.0f);
  EXPECT_EQ(s->card(), nullptr);
  ASSERT_TRUE(s->showInterstitial("sale"));
  EXPECT_EQ(s->card()->serial, serial + 1) << "each card its own tip";
  // The first card had already reported its completion, so the newest call must be the opening of
  // the second.
  EXPECT_EQ(heard.calls.back(), "interstitialOpened");
}

TEST(AdService, LocalWithoutNetworkHasNothingReady) {
  auto s = makeLocalAdService();
  Heard heard;
  heard.listen(*s);
  // The change itself reports "unavailable" once. The two refused shows below add nothing to the
  // list.
  setLocalNetworkAvailable(*s, false);
  EXPECT_FALSE(s->networkAvailable());
  EXPECT_FALSE(s->rewardedReady());
  EXPECT_FALSE(s->showRewarded("chest"));
  EXPECT_FALSE(s->showInterstitial("sale"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"unavailable"}));
}

TEST(AdService, ProcessServiceIsNoneUntilSet) {
  // The service is shared by the whole process. Setting null puts the `none` service back, so
  // adService() can be used at any time; the test does so first and last to leave no local service
  // behind for others.
  setAdService(nullptr);
  EXPECT_EQ(adService().kind(), AdServiceKind::none);
  setAdService(makeLocalAdService());
  EXPECT_EQ(adService().kind(), AdServiceKind::local);
  setAdService(nullptr);
  EXPECT_EQ(adService().kind(), AdServiceKind::none);
}

}  // namespace
}  // namespace dh::ads
