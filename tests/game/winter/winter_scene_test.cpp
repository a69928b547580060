// The winter sea in the real game: the zone's trigger, the thermometer on the display, the cold's
// efficiency on the boat's stats, the warnings, the campfires' button and window, the respawn.
#include <cmath>

#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/balance.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/state/currency_variable.hpp"
#include "game/winter/winter_components.hpp"

namespace dh::game {
namespace {

struct WinterScene : MainScene {
  void SetUp() override {
    MainScene::SetUp();
    // The markets (the cold's capacity) and the winter's own scene load after the boat.
    for (int i = 0; i < 600 && !(attributesLoaded() && runtime->graph().find("WinterHud") != nullptr); ++i) frames(1);
    ASSERT_TRUE(attributesLoaded());
    frames(2);
  }
  void teleport(glm::vec3 p) {
    boat().transform->setPosition(p);
    frames(3);
  }
  ui::Widget& widget(std::string_view path) { return *runtime->graph().find(path)->part<WidgetPart>()->widget(); }
  FloatVariable& cold() { return global<FloatVariable>("currentColdDamage"); }
  float capacity() { return attributeValue(AttributeId::iceTemperatureCapacity); }
};

TEST_F(WinterScene, TheWinterSeaShowsTheThermometerAndItsColdSlowsTheBoat) {
  ASSERT_GT(capacity(), 0.0f) << "the ice market's heat storage gives the capacity";
  ui::CanvasGroup& thermometer = *widget("WinterHud/Thermometer").canvasGroup();
  EXPECT_EQ(thermometer.alpha, 0.0f) << "hidden in the warm sea";
  const float speed = boat().speed;
  const float radius = boat().radius;

  teleport({0.0f, 0.0f, 1500.0f});
  EXPECT_TRUE(boat().inWinterZone);
  EXPECT_EQ(thermometer.alpha, 1.0f);

  cold().setValue(0.99f * capacity());  // the last stage before full cold
  frames(2);
  const float e = Balance::GetFrozenEfficiency(cold().value(), capacity());
  EXPECT_NEAR(e, 0.2f, 0.01f);
  EXPECT_EQ(widget("WinterHud/Thermometer/Stage").text()->text, "4");
  EXPECT_NEAR(boat().speed, std::max(10.0f, e * BoatStats::GetSpeed()), 1e-3f);
  EXPECT_NEAR(boat().radius, std::pow(e, 0.8f) * radius, 1e-3f);
  EXPECT_NEAR(boat().power, std::pow(e, 1.75f) * BoatStats::GetPower(), 1e-3f);
  EXPECT_LT(boat().speed, speed);
  EXPECT_GT(widget("WinterHud/Frost").canvasGroup()->alpha, 0.7f) << "the frost covers the screen";

  // Out of the zone the cold drains (10 a second and more) and the stats come back.
  teleport({0.0f, 0.0f, 900.0f});
  EXPECT_FALSE(boat().inWinterZone);
  frames(60);
  EXPECT_LT(cold().value(), capacity() - 10.0f);
  cold().setValue(0.0f);
  frames(2);
  EXPECT_FLOAT_EQ(boat().speed, speed);
  EXPECT_EQ(thermometer.alpha, 0.0f) << "hidden again once warm and out";
}

TEST_F(WinterScene, ARespawnClearsTheWinterZone) {
  teleport({0.0f, 0.0f, 1500.0f});
  ASSERT_TRUE(boat().inWinterZone);
  global<FloatEvent>("damage").nextFrame(boat().health * 10.0f);
  frames(2);
  ASSERT_FALSE(world().has<ActiveMarker>(boatEntity()));
  global<ecs::GlobalSignal>("revive").nextFrame();
  frames(2);
  EXPECT_FALSE(boat().inWinterZone);
}

TEST_F(WinterScene, ACampfireSellsItsPowerForBrushwoodFromItsWindow) {
  teleport({-200.0f, 0.0f, 1205.0f});  // Campfire West, location 11: 20 brushwood at level 0
  ui::CanvasGroup& button = *widget("WinterHud/CampfireButton").canvasGroup();
  EXPECT_EQ(button.alpha, 1.0f) << "the campfire's button floats while the boat is at it";
  UIShopItem& row = *runtime->graph().find("CampfireWindow/CampfireUpgrade/Panel/Row")->behaviour<UIShopItem>();
  ASSERT_NE(row.stat, nullptr) << "the panel shows the campfire the boat stands at";
  EXPECT_EQ(row.stat->saveName, "CampfireWest_Power");
  EXPECT_FLOAT_EQ(row.stat->value, 10.0f);
  Currency::currencies().add(Cost{Currency::Type::BrushWood, 25.0f});
  frames(60);  // the button glides to its campfire
  // The ice market's button, hidden far from its building, takes none of the campfire's touches.
  EXPECT_FALSE(widget("WinterHud/WinterShopButton").canvasGroup()->blocksRaycasts);
  ASSERT_TRUE(click("WinterHud/CampfireButton"));
  frames(30);
  ASSERT_TRUE(click("CampfireWindow/CampfireUpgrade/Panel/Row/Upgrade"));
  frames(2);
  EXPECT_EQ(row.stat->CurrentLevel(), 1);
  EXPECT_FLOAT_EQ(row.stat->value, 11.0f);
  EXPECT_FLOAT_EQ(Currency::currencies().Get(Currency::Type::BrushWood), 5.0f);
  EXPECT_EQ(store.getInt("CampfireWest_PowerLevel", 0), 1) << "saved under the campfire's name";

  teleport({0.0f, 0.0f, 1500.0f});
  EXPECT_EQ(button.alpha, 0.0f);
}

}  // namespace
}  // namespace dh::game
