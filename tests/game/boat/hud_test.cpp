// The heads-up display on the real main scene: the bars' texts, the level-up shared by the level
// system and the display, the low-cargo sign's time, the catch information blocks, the fuel gauge
// and the shop button's lock.
#include <string>
#include <vector>

#include "engine/core/key_value_store.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/base/sell_system.hpp"
#include "game/boat/boat_health_system.hpp"
#include "game/boat/hud_components.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/boat/ui_update_system.hpp"
#include "game/fish/fish_component.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/translator.hpp"

namespace dh::game {
namespace {

TEST(CargoBarText, ReadsLootAndTheWeightToOneDecimalOrLootIsFull) {
  struct Case {
    float weight, capacity;
    const char* text;
  };
  const Case cases[] = {
      {7.25f, 20.0f, "hold(7.2/20)"},  // halves go to the even neighbour
      {7.35f, 20.0f, "hold(7.3/20)"},  // 7.35f is a little under 7.35
      {7.75f, 20.0f, "hold(7.8/20)"}, {0.0f, 4.0f, "hold(0/4)"},
      {19.99f, 20.0f, "hold(20/20)"},  // not full yet, though it reads 20
      {20.0f, 20.0f, "hold is full"}, {21.0f, 20.0f, "hold is full"},
  };
  for (const Case& c : cases) EXPECT_EQ(cargoBarText(c.weight, c.capacity), c.text) << c.weight;
}

TEST_F(MainScene, TheCargoBarFollowsTheHoldAndTurnsFull) {
  ui::Text* text =
      world().get<CargoBarComponent>(world().filter().with<CargoBarComponent>().build().first()).textOut;
  global<FloatVariable>("boatCurrentCargo").setValue(1.0f);
  frames(1);
  EXPECT_EQ(text->text, "hold(1/4)");
  global<FloatVariable>("boatCurrentCargo").setValue(4.0f);
  frames(1);
  EXPECT_EQ(text->text, "hold is full");
}

// The level system and the display both level up on a full bar; whichever runs first does it,
// the other finds the experience at 0: one level per full bar in either order.
TEST_F(MainScene, OneLevelPerFullBarWhicheverSystemRunsFirst) {
  auto& level = global<ecs::GlobalVariable<int>>("boatCurrentLevel");
  Variables::instance->boatCurrentExp->setValue(80.0f);  // exactly the level-1 threshold
  frames(1);
  EXPECT_EQ(level.value(), 2);
  EXPECT_EQ(exp(), 0.0f);
  frames(3);
  EXPECT_EQ(level.value(), 2) << "no second level from the same bar";
  const ecs::Entity bar = world().filter().with<BoatExpBarComponent>().build().first();
  EXPECT_EQ(world().get<BoatExpBarComponent>(bar).textLvl->text, "2");
}

// The same with the display running before the level system too: late copies of both, in the
// other order, see the same full bar in the same frame.
TEST_F(MainScene, OneLevelPerFullBarWithTheDisplayRunningFirst) {
  world().addLateSystem<UiUpdateSystem>();
  world().addLateSystem<BoatLevelSystem>();
  frames(1);
  auto& level = global<ecs::GlobalVariable<int>>("boatCurrentLevel");
  for (int expected = 2; expected <= 3; ++expected) {
    const ecs::Entity bar = world().filter().with<BoatExpBarComponent>().build().first();
    Variables::instance->boatCurrentExp->setValue(
        world().get<BoatExpBarComponent>(bar).expSlider->maxValue() + 5.0f);
    frames(2);
    EXPECT_EQ(level.value(), expected);
    EXPECT_EQ(exp(), 0.0f) << "experience beyond the threshold is not carried over";
  }
}

TEST_F(MainScene, TheLowCargoSignShowsForItsSceneTimeOnly) {
  SceneObject* sign = runtime->graph().find("Screen/LowCargoSign");
  const LowCargoSignComponent& c = world().get<LowCargoSignComponent>(sign->entity());
  ASSERT_GT(c.closeTime, 0.0f);
  EXPECT_TRUE(isShown(sign)) << "up at start";
  frames(static_cast<int>(c.closeTime * 60.0f) + 2);
  EXPECT_FALSE(isShown(sign));
  frames(60);
  EXPECT_FALSE(isShown(sign)) << "nothing brings it back";
}

TEST_F(MainScene, EachCaughtFishPutsUpOneInformationBlockThatGoesWhenItsTimeRunsOut) {
  const auto blocks = [&] {
    int n = 0;
    for (ecs::Entity e : world().filter().with<CatchedInfoComponent, InitializedMarker>().build()) {
      static_cast<void>(e);
      ++n;
    }
    return n;
  };
  ASSERT_EQ(blocks(), 0);
  sailOutAndCatch();
  ASSERT_EQ(catches(), 1u);
  ASSERT_EQ(blocks(), 1);
  const ecs::Entity e = world().filter().with<CatchedInfoComponent, InitializedMarker>().build().first();
  const CatchedInfoComponent& info = world().get<CatchedInfoComponent>(e);
  EXPECT_EQ(info.nameOut->text, "Sprat");
  EXPECT_EQ(info.countOut->text, "x1");
  EXPECT_EQ(info.priceOut->text, "+2");
  const ObjectId block = info.transform->object().id();
  steer({0.0f, 0.0f}, 1);
  // A full hold books no more fish: another sprat would join the block and keep it up.
  global<FloatVariable>("boatCurrentCargo").setValue(boat().cargo);
  frames(3 * 60);
  EXPECT_EQ(runtime->graph().get(block), nullptr) << "the block is gone after its time";
}

TEST_F(MainScene, CatchesOfOneKindShareOneInformationBlockThatCountsThemAndAddsUpTheirPrice) {
  CatchInfoBoard board;
  board.build(world());
  const auto fish = [](const char* name, float money) {
    FishComponent f;
    f.fishName = name;
    f.cost = {{Currency::Type::Money, money}};
    return f;
  };
  SceneGraph& graph = runtime->graph();
  board.show(world(), graph, fish("Sprat", 2.5f), 1);
  board.show(world(), graph, fish("Sprat", 2.5f), 2);  // the same frame: joins the block just made
  board.show(world(), graph, fish("Minnow", 3.0f), 1);
  frames(1);
  std::vector<const CatchedInfoComponent*> blocks;
  for (ecs::Entity e : world().filter().with<CatchedInfoComponent, InitializedMarker>().build())
    blocks.push_back(&world().get<CatchedInfoComponent>(e));
  ASSERT_EQ(blocks.size(), 2u) << "one block per kind";
  const auto of = [&](const std::string& kind) {
    for (const CatchedInfoComponent* b : blocks)
      if (b->kind == kind) return b;
    return static_cast<const CatchedInfoComponent*>(nullptr);
  };
  ASSERT_NE(of("Sprat"), nullptr);
  ASSERT_NE(of("Minnow"), nullptr);
  EXPECT_EQ(of("Sprat")->countOut->text, "x2");
  EXPECT_EQ(of("Sprat")->priceOut->text, "+5") << "2.5 + 2.5, a whole amount";
  EXPECT_EQ(of("Minnow")->countOut->text, "x1");
  EXPECT_EQ(of("Minnow")->priceOut->text, "+3");
  // A later catch of a kind on the board keeps its block up for the whole time again.
  const CatchedInfoComponent* sprat = of("Sprat");
  frames(60);
  board.show(world(), graph, fish("Sprat", 1.0f), 3);
  EXPECT_EQ(sprat->countOut->text, "x3");
  EXPECT_EQ(sprat->priceOut->text, "+6");
  EXPECT_FLOAT_EQ(sprat->timer, world().get<CatchedInfoWindowComponent>(
                                        world().filter().with<CatchedInfoWindowComponent>().build().first())
                                    .showTime);
}

TEST_F(MainScene, TheFuelGaugeShowsThePercentLeftAndWarnsWhenLow) {
  SceneObject* gauge = runtime->graph().find("Screen/Fuel");
  const FuelUiComponent& c = world().get<FuelUiComponent>(gauge->entity());
  frames(1);
  EXPECT_EQ(c.currentPercent->text, "Fuel 100%");
  EXPECT_FALSE(isShown(c.warning));
  global<FloatVariable>("boatCurrentFuel").setValue(boat().fuel * 0.2f);
  frames(1);
  EXPECT_EQ(c.currentPercent->text, "Fuel 20%");
  EXPECT_TRUE(isShown(c.warning));
  global<FloatVariable>("boatCurrentFuel").setValue(boat().fuel * 0.5f);
  frames(1);
  EXPECT_FALSE(isShown(c.warning));
}

// The first sale that finds the shop button locked opens it for good: "shopTutorial" is written,
// the button, its picture, its first child and the pointing hand come back.
TEST_F(MainScene, TheFirstSaleOpensTheLockedShopButtonAndWritesTheShopKey) {
  // The shop's scene loads after the main scene.
  SceneObject* button = nullptr;
  for (int i = 0; i < 300 && (button == nullptr || !world().has<BtnComponent>(button->entity())); ++i) {
    frames(1);
    button = runtime->graph().find("ShopScreen/ShopButton");
  }
  ASSERT_NE(button, nullptr);
  BtnComponent& btn = world().get<BtnComponent>(button->entity());
  // Locked as a new game's shop leaves it.
  btn.button->interactable = false;
  btn.btnImage->enabled = false;
  setShown(&btn.transform->child(0)->object(), false);
  EXPECT_FALSE(click("ShopScreen/ShopButton")) << "a locked button takes no click";
  sailOutAndCatch();
  EXPECT_EQ(dh::store().getInt("shopTutorial", 0), 0) << "catching alone opens nothing";
  for (int i = 0; i < 300 && cargo() > 0.0f; ++i) steer({0.0f, -1.0f}, 1);
  ASSERT_EQ(cargo(), 0.0f) << "no sale";
  EXPECT_EQ(dh::store().getInt("shopTutorial", 0), 1);
  EXPECT_TRUE(btn.button->interactable);
  EXPECT_TRUE(btn.btnImage->enabled);
  EXPECT_TRUE(isShown(&btn.transform->child(0)->object()));
  EXPECT_TRUE(isShown(btn.finger));
  EXPECT_TRUE(click("ShopScreen/ShopButton"));
  frames(2);
  EXPECT_FALSE(isShown(btn.finger)) << "the shop is found: the hand has done its work";
}

// The real shop scene's start, not a lock set by hand: a new game's shop button is locked, the first
// sale opens it, and a restart with the saved key starts with it open.
TEST_F(MainScene, ANewGameLocksTheShopButtonUntilTheFirstSaleAndARestartKeepsItOpen) {
  auto shopButton = [&]() -> BtnComponent* {
    SceneObject* button = nullptr;
    for (int i = 0; i < 300 && (button == nullptr || !world().has<BtnComponent>(button->entity())); ++i) {
      frames(1);
      button = runtime->graph().find("ShopScreen/ShopButton");
    }
    return button != nullptr ? &world().get<BtnComponent>(button->entity()) : nullptr;
  };
  auto expectOpen = [&](BtnComponent& btn, bool open, const char* when) {
    EXPECT_EQ(btn.button->interactable, open) << when;
    EXPECT_EQ(btn.btnImage->enabled, open) << when;
    EXPECT_EQ(isShown(&btn.transform->child(0)->object()), open) << when;
    EXPECT_EQ(click("ShopScreen/ShopButton"), open) << when;
  };
  BtnComponent* btn = shopButton();
  ASSERT_NE(btn, nullptr);
  EXPECT_FALSE(dh::store().hasKey("shopTutorial"));
  expectOpen(*btn, false, "a new game");
  EXPECT_FALSE(isShown(btn->finger)) << "the pointing hand waits for the sale";
  frames(30);
  expectOpen(*btn, false, "a new game, half a second in");

  sailOutAndCatch();
  for (int i = 0; i < 300 && cargo() > 0.0f; ++i) steer({0.0f, -1.0f}, 1);
  ASSERT_EQ(cargo(), 0.0f) << "no sale";
  EXPECT_EQ(dh::store().getInt("shopTutorial", 0), 1);
  expectOpen(*btn, true, "after the first sale");

  restart();
  btn = shopButton();
  ASSERT_NE(btn, nullptr);
  expectOpen(*btn, true, "after a restart with the saved key");
  EXPECT_FALSE(isShown(btn->finger)) << "the hand points only once, at the unlocking sale";
}

// A change of language in the settings window (clicked) rebuilds every text the display writes in
// code in the same frame's display: the health, cargo and fuel texts, not only the LocalizedText ones.
TEST_F(MainScene, TheDisplaysTextsFollowALanguageChangeAtOnce) {
  auto text = [&](const char* path) -> std::string {
    SceneObject* o = runtime->graph().find(path);
    return o != nullptr && o->part<WidgetPart>() != nullptr &&
                   o->part<WidgetPart>()->widget()->text() != nullptr
               ? o->part<WidgetPart>()->widget()->text()->text
               : std::string("<no text at ") + path + ">";
  };
  Translator::ChangeLanguage(0);
  global<FloatVariable>("boatCurrentCargo").setValue(1.0f);
  frames(2);
  const FuelUiComponent& fuel =
      world().get<FuelUiComponent>(world().filter().with<FuelUiComponent>().build().first());
  ASSERT_NE(fuel.currentPercent, nullptr);
  EXPECT_EQ(text("Screen/HealthBar/Text").rfind("hp (", 0), 0u) << text("Screen/HealthBar/Text");
  EXPECT_EQ(text("Screen/CargoBar/Text"), "hold(1/4)");
  EXPECT_EQ(fuel.currentPercent->text, "Fuel 100%");

  ASSERT_TRUE(click("SettingsHud/SettingsButton"));
  frames(2);
  ASSERT_TRUE(click("Ui/SettingsWindow/Panel/Languages/French"));
  frames(1);
  EXPECT_EQ(Translator::langIndex, 1);
  EXPECT_EQ(text("Screen/HealthBar/Text").rfind("PV (", 0), 0u) << text("Screen/HealthBar/Text");
  EXPECT_EQ(text("Screen/CargoBar/Text"), "cale(1/4)");
  EXPECT_EQ(fuel.currentPercent->text, "Carburant 100%");
  Translator::ChangeLanguage(0);
}

}  // namespace
}  // namespace dh::game
