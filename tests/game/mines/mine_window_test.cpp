// The mine window and the crediting rhythm on a small sea: a boat, mines at known places, a window
// with a collect button and two upgrade rows.
#include <gtest/gtest.h>

#include "engine/core/memory_store.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/mines/mine_window_systems.hpp"
#include "game/base/sell_system.hpp"
#include "mines_fixture.hpp"

namespace dh::game {
namespace {

using testing::ClockPinned;
using testing::MinesWorld;

// Runs the mine window on a small world whose boat starts at the origin, with one mine 10 away and
// another 100 away. In a frame the window's systems find the nearest mine for the steered boat,
// bind its currency and upgrades to the widgets, show its store and handle a press of the button.
// The amounts are set by hand, since the system that credits mines is not added to this world. The
// tests after the fixture build worlds of their own, for the crediting rhythm and for the gauge
// with its circle.
struct MineWindow : ::testing::Test {
  MemoryStore store;
  ClockPinned clock;
  std::unique_ptr<MinesWorld> sea;
  ui::Button collect;
  ui::Text reward;
  ui::Image icon;
  UIShopItem* incomeRow = nullptr;
  UIShopItem* capacityRow = nullptr;
  ecs::Entity window, near, far;

  void SetUp() override {
    sea = std::make_unique<MinesWorld>(store);
    near = sea->addMine("MineGold2", glm::vec3(10.0f, 0.0f, 0.0f));
    far = sea->addMine("MineBronzeMetall", glm::vec3(100.0f, 0.0f, 0.0f), Currency::Type::Metall1);
    sea->addBoat(glm::vec3(0.0f));
    incomeRow = &sea->graph().create("IncomeRow").addBehaviour<UIShopItem>();
    capacityRow = &sea->graph().create("CapacityRow").addBehaviour<UIShopItem>();
    ecs::World& w = sea->world();
    window = w.create();
    MineInterfaceComponent ui;
    // The component holds plain pointers. The button, text and image belong to the fixture, while
    // the two rows belong to the world's scene graph.
    ui.collect = &collect;
    ui.rewardText = &reward;
    ui.iconMineResource = &icon;
    ui.incomePrefab = incomeRow;
    ui.capacityPrefab = capacityRow;
    w.add<MineInterfaceComponent>(window, ui);
    w.commit();
    w.addSystem<SetupMineInterfaceSystem>();
    w.addSystem<CollectMineSystem>();
    w.addSystem<MineSliderSystem>();
  }
  // The widgets are declared after the world and would be destroyed before it, so the world has to
  // go here, while its pointers to them are still valid.
  void TearDown() override { sea.reset(); }
  MineInterfaceComponent& ui() { return sea->world().get<MineInterfaceComponent>(window); }
  void frames(int n) { sea->economy.frames(n); }
};

TEST_F(MineWindow, ShowsTheNearestMineWithItsCurrencyAndItsTwoUpgrades) {
  frames(1);
  EXPECT_EQ(ui().mineProvider, near);
  EXPECT_EQ(icon.sprite, currencyIcon(Currency::Type::Money));
  EXPECT_EQ(incomeRow->stat, sea->mine(near).income.get());
  EXPECT_EQ(capacityRow->stat, sea->mine(near).capacity.get());
  EXPECT_TRUE(sea->world().has<InitializedMarker>(window));
  // Now 85 from the gold mine and 5 from the bronze one, so the nearest mine changes and the next
  // frame must rebind the whole window.
  sea->boatTransform->setPosition(glm::vec3(95.0f, 0.0f, 0.0f));
  frames(1);
  EXPECT_EQ(ui().mineProvider, far);
  EXPECT_EQ(icon.sprite, currencyIcon(Currency::Type::Metall1));
  EXPECT_EQ(incomeRow->stat, sea->mine(far).income.get());
}

TEST_F(MineWindow, CollectIsPressableOnlyAboveZeroAndMovesTheStoreIntoTheWallet) {
  frames(1);
  EXPECT_FALSE(collect.interactable) << "an empty mine";
  // More than the level 0 capacity of 10: setting the amount directly doesn't limit it, and
  // nothing else in this world does.
  sea->mine(near).setCurrentValue(37.5f);
  frames(1);
  EXPECT_TRUE(collect.interactable);
  EXPECT_EQ(reward.text, "37.5");
  // The press is only noted here; the money moves during the next frame.
  collect.onClick.invoke();
  frames(1);
  EXPECT_EQ(sea->economy.wallet().Get(Currency::Type::Money), 37.5f);
  EXPECT_EQ(sea->mine(near).currentValue(), 0.0f);
  EXPECT_FALSE(collect.interactable);
  EXPECT_FALSE(sea->world().has<OnClickMarker>(window));
  // A marker left on the window would collect again in this frame, so the wallet is compared once
  // more.
  frames(1);
  EXPECT_EQ(sea->economy.wallet().Get(Currency::Type::Money), 37.5f) << "one press collects once";
}

TEST_F(MineWindow, NothingHappensWithoutASteeredBoat) {
  ecs::World& w = sea->world();
  // Done before the first frame, because the window would otherwise already be bound to the near
  // mine.
  for (ecs::Entity e : w.filter().with<BoatComponent>().build()) w.remove<ActiveMarker>(e);
  w.commit();
  frames(2);
  EXPECT_TRUE(ui().mineProvider.isNull());
  EXPECT_EQ(incomeRow->stat, nullptr);
}

TEST_F(MineWindow, SailingIntoAMineSetsTheWindowUpAgain) {
  frames(1);
  ecs::World& w = sea->world();
  sea->mine(near).income->setCurrentLevel(3);
  incomeRow->stat = nullptr;  // drawn from something else meanwhile
  // The boat hasn't moved and the nearest mine is the same, so the contact alone has to cause the
  // new setup.
  w.add<TriggerEnterContact>(near);
  w.commit();
  frames(1);
  EXPECT_EQ(incomeRow->stat, sea->mine(near).income.get());
}

TEST(MineRhythm, EachMineIsCreditedEvery50FramesAtItsOwnOffset) {
  MemoryStore store;
  ClockPinned clock;
  for (const char* name : {"A", "B", "C"}) {
    store.setInt(std::string(name) + "incomeLevel", 1);
    // Level 10 of the common table holds 2000, far above the roughly 27 that 160 seconds at 10 a
    // minute can earn, so no mine gets full.
    store.setInt(std::string(name) + "capacityLevel", 10);
  }
  MinesWorld sea(store);
  const ecs::Entity mines[] = {sea.addMine("A", glm::vec3(0.0f)), sea.addMine("B", glm::vec3(1.0f)),
                               sea.addMine("C", glm::vec3(2.0f))};
  sea.world().addSystem<MineUpdateSystem>();
  std::vector<std::int64_t> credited[3];
  // The last moment seen for each mine. Starting from 0, the first noting of the time counts as a
  // crediting too.
  double seen[3] = {0, 0, 0};
  for (int f = 0; f < 160; ++f) {
    // Time must move in every frame, since a crediting is recognised by a changed last moment.
    Clock::device().advance(1.0);
    sea.economy.frames(1);
    for (int i = 0; i < 3; ++i) {
      const double last = sea.mine(mines[i]).last();
      if (last != seen[i]) {
        credited[i].push_back(time().frameCount);
        seen[i] = last;
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // 160 frames cover three periods of 50. The assertion also guards the reads of the first entry
    // below.
    ASSERT_GE(credited[i].size(), 3u);
    // Frames are compared with the first mine's, so the frame count at the start doesn't matter.
    // In C++ the remainder keeps the sign: a mine first credited 49 frames before the first one
    // gives -49, and adding 50 turns that into 1.
    for (std::size_t k = 0; k < credited[i].size(); ++k) {
      // Mine i goes i frames after the first mine: ((frame - i) mod 50) = 0.
      EXPECT_EQ(((credited[i][k] - credited[0][0]) % 50 + 50) % 50, i) << "frame " << credited[i][k];
      if (k > 0) {
        EXPECT_EQ(credited[i][k] - credited[i][k - 1], 50);
      }
    }
  }
  EXPECT_NE(credited[0][0], credited[1][0]) << "the mines are spread over the frames";
  // 50 seconds at 10 a minute between two creditings.
  EXPECT_GT(sea.mine(mines[0]).currentValue(), 0.0f);
}

TEST(MineGauge, TheGaugeFollowsTheStoreAndTheCircleShowsWhileFull) {
  MemoryStore store;
  ClockPinned clock;
  MinesWorld sea(store);
  MineComponent& mine = sea.mine(sea.addMine("MineGold2", glm::vec3(0.0f)));
  ui::Image gauge;
  gauge.setFillAmount(0.0f);
  mine.mineImageFill = &gauge;
  SceneObject& circle = sea.graph().create("Circle");
  // Hidden at first, so that its appearing later can only be the work of drawFill.
  circle.setActive(false);
  mine.animCircle = &circle.transform();
  mine.setCurrentValue(5.0f);  // capacity 10 at level 0
  // The gauge isn't set at once: a tween carries it to 5 / 10 = 0.5, which is why frames run
  // before the fill is checked.
  MineUpdateSystem::drawFill(mine);
  EXPECT_TRUE(mine.fillTween.isActive());
  EXPECT_FALSE(circle.activeSelf());
  sea.economy.frames(60);
  EXPECT_NEAR(gauge.fillAmount(), 0.5f, 1e-3f);
  mine.setCurrentValue(10.0f);
  // The circle follows the amount within the call itself, so unlike the gauge it is checked
  // without running frames.
  MineUpdateSystem::drawFill(mine);
  EXPECT_TRUE(circle.activeSelf()) << "full";
  EXPECT_TRUE(mine.isPlaying);
  mine.setCurrentValue(0.0f);
  MineUpdateSystem::drawFill(mine);
  EXPECT_FALSE(circle.activeSelf());
  tween::tweens().killAll();  // the gauge lives on this test's stack
}

}  // namespace
}  // namespace dh::game
