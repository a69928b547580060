// The crystal goods: crystal exchangers sized from the income estimate, the not-enough notice, and
// the permanent boosters' rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/content_types.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/ui_iap_boosters.hpp"
#include "game/mines/iaps.hpp"
#include "mines_fixture.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;
using testing::ClockPinned;
using testing::MinesWorld;

TEST(CrystalExchanger, TheRewardIsTheIncomeOfItsMinutesPlusHalfAUnitAMinute) {
  struct Case {
    float timeValue;
    std::vector<Cost> estimate;
    float reward;
  };
  // Only entries in the reward's own currency count, and the last one replaces those before it: in
  // the last case 3 money gives floor(3.5 x 7) = 24, where taking 1.2 would give 11 and the sum of
  // both 32.
  for (const Case& c : {Case{60, {{T::Money, 10}}, 630},           // floor(10.5 x 60)
                        Case{60, {}, 30},                           // before the first estimate
                        Case{10, {{T::Caviar, 0.04f}}, 5},          // no money in it: floor(0.5 x 10)
                        Case{7, {{T::Money, 1.2f}, {T::Money, 3}}, 24}}) {  // the last entry counts
    ResourceItem item;
    item.timeValue = c.timeValue;
    item.reward = {T::Money, 0};
    item.Refresh(c.estimate);
    // The floor makes each reward a whole number, which a float holds exactly, so plain equality
    // is enough here.
    EXPECT_EQ(item.reward.value, c.reward) << c.timeValue;
  }
}

// A world with one exchanger filled in by hand: 45 crystals for 60 minutes of money income. The
// notice and the list of reports belong to the fixture, while the behaviour and the hook only
// point at them, so both must be cut off before the fixture goes.
struct CrystalShop : ::testing::Test {
  MemoryStore store;
  ClockPinned clock;
  std::unique_ptr<MinesWorld> sea;
  IAPs* iaps = nullptr;
  ui::CanvasGroup notice;
  std::vector<std::string> reported;

  void SetUp() override {
    sea = std::make_unique<MinesWorld>(store);
    SceneObject& o = sea->graph().create("IAPs");
    iaps = &o.addBehaviour<IAPs>();
    iaps->panelNotEnough = &notice;
    iaps->Money2.cost = {T::HardCurrency, 45};
    iaps->Money2.timeValue = 60;
    iaps->Money2.reward = {T::Money, 0};
    // The exchanger is filled in before this frame because the frame is what first sizes it: the
    // reward goes from 0 to floor(0.5 x 60) = 30.
    sea->economy.frames(1);
    // Set after the first frame, so `reported` holds only what the test itself sets off.
    Attribute::analyticsEvent = [this](std::string_view e, std::string_view k, std::string_view v) {
      reported.push_back(std::string(e) + " " + std::string(k) + "=" + std::string(v));
    };
  }
  void TearDown() override {
    Attribute::analyticsEvent = nullptr;
    // The world goes here rather than with the members: `notice` is declared after `sea` and would
    // be destroyed first, while the behaviour still points at it.
    sea.reset();
  }
  // Counts 60 frames to the second; the added half rounds to the nearest frame, so a product just
  // under a whole number does not lose one: 1.4 s gives 84 frames.
  void seconds(float s) { sea->economy.frames(static_cast<int>(s * 60.0f + 0.5f)); }
};

TEST_F(CrystalShop, ANewEstimateResizesTheExchangers) {
  EXPECT_EQ(IAPs::instance, iaps);
  EXPECT_EQ(iaps->ResourceItems.size(), 6u);
  EXPECT_EQ(iaps->Money2.reward.value, 30.0f) << "no estimate yet";
  iaps->SetEstimate({{T::Money, 10}, {T::Caviar, 0.2f}});
  EXPECT_EQ(iaps->Money2.reward.value, 630.0f);
}

TEST_F(CrystalShop, BuyingPaysCrystalsForTheRewardAndIsReported) {
  iaps->SetEstimate({{T::Money, 10}});
  sea->economy.give(T::HardCurrency, 45);
  iaps->Money2.Buy();
  EXPECT_EQ(sea->economy.wallet().Get(T::HardCurrency), 0.0f);
  EXPECT_EQ(sea->economy.wallet().Get(T::Money), 630.0f);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], "CrystallConsumption IAPExchanger=Money (60)");
  EXPECT_EQ(iaps->alphaNotEnough, 0.0f);
}

TEST_F(CrystalShop, AShortfallShowsTheNoticeWhichFadesOverItsLastSecond) {
  sea->economy.give(T::HardCurrency, 44);
  iaps->Money2.Buy();
  EXPECT_EQ(sea->economy.wallet().Get(T::HardCurrency), 44.0f) << "nothing bought";
  EXPECT_EQ(sea->economy.wallet().Get(T::Money), 0.0f);
  EXPECT_TRUE(reported.empty());
  // No frame has passed since the press, so `Buy` itself must have started the countdown.
  EXPECT_EQ(iaps->alphaNotEnough, IAPs::kNoticeSeconds);
  seconds(1.4f);
  EXPECT_EQ(notice.alpha, 1.0f);
  EXPECT_TRUE(notice.interactable && notice.blocksRaycasts);
  seconds(0.6f);  // 2 s after the press: half faded
  EXPECT_NEAR(notice.alpha, 0.5f, 0.03f);
  seconds(0.6f);
  EXPECT_EQ(notice.alpha, 0.0f);
  EXPECT_FALSE(notice.interactable || notice.blocksRaycasts);
}

TEST_F(CrystalShop, TwoShortfallsRestartTheNoticeEachTime) {
  iaps->Money2.Buy();
  seconds(2.0f);
  EXPECT_LT(notice.alpha, 1.0f);
  // This press comes with 0.5 s left and sets the countdown back to 2.5 instead of adding to it.
  // After another 1.4 s 1.1 is left; on the first press's time alone the notice would be long
  // gone.
  iaps->Money2.Buy();
  EXPECT_EQ(iaps->alphaNotEnough, IAPs::kNoticeSeconds);
  seconds(1.4f);
  EXPECT_EQ(notice.alpha, 1.0f) << "a full 2.5 s again from the second press";
}

TEST_F(CrystalShop, ACrystalPricedUpgradeShortOfCrystalsRaisesTheNotice) {
  // The permanent boosters are priced in crystals; their upgrade reaches the notice through the
  // attributes' hook.
  Attribute& booster = sea->economy.attribute(AttributeId::permanentBoosterExp);
  booster.Upgrade();
  EXPECT_EQ(iaps->alphaNotEnough, IAPs::kNoticeSeconds);
  EXPECT_EQ(booster.CurrentLevel(), 0);
}

// The texts, button and panels are given as paths from the row's own object, so a child renamed
// here must be renamed in the `UIIAPBoosters` entry too.
constexpr const char* kBoosterScene = R"({
  "scene": "boosters",
  "objects": [
    {"name": "Screen", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}], "children": [
      {"name": "Row", "components": [{"type": "Widget", "sizeDelta": [1500, 160]},
        {"type": "UIIAPBoosters", "nameText": "./Name", "lvlText": "./Level", "priceText": "./Buy/Price/Text", "btnBuy": "./Buy",
         "MaxedPanel": "./Buy/Maxed", "PricePanel": "./Buy/Price"}],
       "children": [
        {"name": "Name", "components": [{"type": "Widget", "kinds": ["richText"], "text": ""}]},
        {"name": "Level", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]},
        {"name": "Buy", "components": [{"type": "Widget", "kinds": ["image", "button"]}], "children": [
          {"name": "Price", "components": [{"type": "Widget"}], "children": [{"name": "Text", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]}]},
          {"name": "Maxed", "components": [{"type": "Widget", "kinds": ["text"], "text": "MAX", "active": false}]}]}]}]}
  ]
})";

struct BoosterRow : CrystalShop {
  UIIAPBoosters* row = nullptr;
  void SetUp() override {
    CrystalShop::SetUp();
    // The scene text names its components by type, so the types must be registered before it is
    // loaded.
    app::registerContentTypes();
    static_cast<void>(sea->economy.runtime.scenes().loadSceneFromText("boosters.json", kBoosterScene));
    row = sea->graph().find("Screen/Row")->behaviour<UIIAPBoosters>();
    ASSERT_NE(row, nullptr);
    row->Init(sea->economy.attribute(AttributeId::permanentBoosterResources));
  }
  const std::string& level() const { return row->lvlText->text; }
  ui::Button& buy() { return *row->btnBuy; }
  bool maxedShown() const { return row->MaxedPanel->activeSelf; }
  bool priceShown() const { return row->PricePanel->activeSelf; }
};

TEST_F(BoosterRow, StaysPressableWhenShortAndAPressShowsTheNoticeAndBuysNothing) {
  EXPECT_EQ(level(), "Level 0/10");
  EXPECT_TRUE(buy().interactable) << "short of crystals, still pressable";
  EXPECT_TRUE(priceShown());
  EXPECT_FALSE(maxedShown());
  // Calls the click handler directly, which does not ask whether the button is interactable; that
  // is why the flag has its own check above.
  buy().onClick.invoke();
  EXPECT_EQ(iaps->alphaNotEnough, IAPs::kNoticeSeconds);
  EXPECT_EQ(level(), "Level 0/10");
}

TEST_F(BoosterRow, BuysWithCrystalsAndAtTheCapShowsTheMaxedPanel) {
  sea->economy.give(T::HardCurrency, 1e6f);
  buy().onClick.invoke();
  EXPECT_EQ(level(), "Level 1/10");
  EXPECT_LT(sea->economy.wallet().Get(T::HardCurrency), 1e6f);
  // Sets the level straight to the cap instead of buying nine more times; `Refresh` then makes the
  // row read it again.
  row->item->setCurrentLevel(10);
  row->Refresh();
  EXPECT_EQ(level(), "Level 10/10");
  EXPECT_TRUE(maxedShown());
  EXPECT_FALSE(priceShown());
  EXPECT_FALSE(buy().interactable);
}

}  // namespace
}  // namespace dh::game
