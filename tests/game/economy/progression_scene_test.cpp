// Progression in the real game (boot, main, ui and shop scenes), headless: a catch sold at the base
// opens the shop, whose window buys a stat and a black-market part with clicks; the boat sails
// faster and holds more; a new boat swaps the model and raises the power; medals bought with metals
// reach the boat; the bank fills while playing and across a restart with the clock moved on.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/attributes.hpp"
#include "game/economy/balance.hpp"
#include "game/framework/float_extension.hpp"
#include "game/game_run.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

using S = buy_types::StatType;
using T = Currency::Type;

const DateTime noon = *DateTime::fromCivil({2026, 12, 24, 12, 0, 0, 0});

struct Progression : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  ui::Canvas* canvas = nullptr;

  void SetUp() override {
    Clock::device().setZoneOffsetSeconds(0);
    Clock::device().setUtcNow(noon);
    start();
  }
  void TearDown() override {
    stop();
    Clock::device().useSystemTime();
  }
  void start() {
    runtime = test::startGame(store, [](Runtime& r) { return r.graph().find("ShopScreen") != nullptr; });
    ASSERT_NE(runtime->graph().find("ShopScreen"), nullptr) << "the shop scene did not load";
    frames(3);
    canvas = &runtime->graph().find("ShopScreen")->part<CanvasPart>()->canvas();
    canvas->setScreenSize({1920.0f, 1080.0f});
  }
  // Quitting as the window does: the quit hooks (the bank's quit time), then the store.
  void stop() { test::stopGame(runtime, true); }
  void frames(int n) { test::stepFrames(*runtime, n); }
  void steer(glm::vec2 axes, int n) { test::steerFrames(*runtime, axes, n); }
  ecs::World& world() { return runtime->world(); }
  BoatComponent& boat() { return world().get<BoatComponent>(runtime->graph().find("Boat")->entity()); }
  CurrencyVariable& wallet() { return Currency::currencies(); }
  IntVariable& level(S type) { return **Variables::instance->statCurrentLevel.find(type); }

  ui::Widget& widget(std::string_view path) {
    ui::Widget* at = &canvas->root();
    std::size_t from = 0;
    while (from <= path.size()) {
      const std::size_t to = std::min(path.find('/', from), path.size());
      at = at->findChild(path.substr(from, to - from));
      if (at == nullptr) throw std::runtime_error("no widget " + std::string(path));
      from = to + 1;
    }
    return *at;
  }
  bool click(ui::Widget& target) {
    const ui::Widget* took = canvas->click(target.screenPosition());
    frames(2);
    return took == &target;
  }
  ui::Widget& buyButton(std::string_view page, std::size_t row) {
    return *widget("ShopWindow/Pages/" + std::string(page) + "/View/Content").child(row).findChild("Buy");
  }
  float bank() { return requiredGlobal<FloatVariable>(world(), "bank.reward").value(); }
  // The boat at a structure (jumped there), waiting until the structure's floating button shows.
  void dockAt(const std::string& structure) {
    SceneObject* site = runtime->graph().find(structure);
    SceneObject* boat = runtime->graph().find("Boat");
    if (site == nullptr || boat == nullptr) throw std::runtime_error("no " + structure + " or no boat");
    boat->transform().setPosition(site->transform().position());
    frames(10);
  }

  // Out to the first fish, then south into the base until the hold is empty.
  void catchAndSell() {
    steer({0.0f, 1.0f}, 40);
    for (int i = 0; i < 600 && Variables::instance->catchedFish->value().empty(); ++i) frames(1);
    ASSERT_FALSE(Variables::instance->catchedFish->value().empty()) << "no fish was caught";
    requiredGlobal<FloatVariable>(world(), "boatCurrentFuel").setValue(100.0f);
    for (int i = 0; i < 300 && requiredGlobal<FloatVariable>(world(), "boatCurrentCargo").value() > 0.0f; ++i)
      steer({0.0f, -1.0f}, 1);
    steer({0.0f, 0.0f}, 2);
    ASSERT_GT(wallet().Get(T::Money), 0.0f) << "nothing was sold";
  }
};

TEST_F(Progression, ASaleOpensTheShopWhereClicksBuyAStatAndABoatPart) {
  ui::Widget& shopButton = widget("ShopButton");
  EXPECT_FALSE(shopButton.image()->enabled) << "the shop waits for the first sale";
  catchAndSell();
  EXPECT_TRUE(shopButton.image()->enabled);
  ASSERT_TRUE(click(shopButton));
  EXPECT_GT(widget("ShopWindow").canvasGroup()->alpha, 0.0f);

  // The first row sells speed: 20 money for level 1, one more knot.
  wallet().Set({T::Money, 1000.0f});
  frames(2);
  const float speed = boat().speed;
  ASSERT_TRUE(click(buyButton("Stats", 0)));
  EXPECT_EQ(level(S::speed).value(), 1);
  EXPECT_FLOAT_EQ(wallet().Get(T::Money), 980.0f);
  EXPECT_FLOAT_EQ(boat().speed, speed + 1.0f);
  // The second row sells cargo.
  const float cargo = boat().cargo;
  ASSERT_TRUE(click(buyButton("Stats", 1)));
  EXPECT_GT(boat().cargo, cargo);

  // The black market: the turbo engine costs one caviar and adds 0.4 knots.
  ASSERT_TRUE(click(widget("ShopWindow/Tabs/BoatParts")));
  wallet().Set({T::Caviar, 1.0f});
  frames(2);
  const float before = boat().speed;
  ASSERT_TRUE(click(buyButton("BoatParts", 0)));
  EXPECT_EQ(wallet().Get(T::Caviar), 0.0f);
  EXPECT_NEAR(boat().speed, before + 0.4f, 1e-4f);
  EXPECT_FALSE(buyButton("BoatParts", 0).button()->interactable) << "no caviar left for level 2";

  // The statistics page reads the boat's effective values.
  ASSERT_TRUE(click(widget("ShopWindow/Tabs/BoatStats")));
  frames(60);
  const std::string& stats = widget("ShopWindow/Pages/BoatStats/Text").text()->text;
  EXPECT_NE(stats.find("Speed = " + FloatExtension::Format(BoatStats::GetSpeed()) + "\n"), std::string::npos)
      << stats;
  EXPECT_NE(stats.find("Cargo = " + FloatExtension::Format(BoatStats::GetCargo())), std::string::npos)
      << stats;
  EXPECT_NE(stats.find("Exp multiplier = x1"), std::string::npos) << stats;
}

TEST_F(Progression, ANewBoatSwapsTheModelAndRaisesThePowerByAFifth) {
  requiredGlobal<ecs::GlobalSignal>(world(), "sell").publish();  // a sale unlocks the shop
  for (Attribute* a : Attributes::instance->blackMarketAttributes) {
    a->setCurrentLevel(a->maximumLevelUpgrade);
    a->RefreshValue();
  }
  wallet().Set({T::Money, 50000.0f});
  wallet().Set({T::Caviar, 50.0f});
  frames(2);
  ASSERT_TRUE(boat().boats[0]->activeSelf());
  const float power = BoatStats::GetPower();
  ASSERT_TRUE(click(widget("ShopButton")));
  ASSERT_TRUE(click(widget("ShopWindow/Tabs/Evolution")));
  ASSERT_TRUE(click(widget("ShopWindow/Pages/Evolution/Panel/Buy")));
  EXPECT_EQ(attributeLevel(AttributeId::boatEvolutionLvl), 1);
  EXPECT_EQ(wallet().Get(T::Money), 0.0f);
  EXPECT_FALSE(boat().boats[0]->activeSelf());
  EXPECT_TRUE(boat().boats[1]->activeSelf()) << "the second model sails";
  // The black market starts again at 0, whose values on the new boat equal the old caps, except
  // the strong thread and the storage, which start from the new boat's base.
  const float threadGain = attributeValue(AttributeId::strongThread) - 50.0f;
  EXPECT_NEAR(BoatStats::GetPower(), (power + threadGain) * 1.2f, 1e-3f * power);
  EXPECT_EQ(widget("ShopWindow/Pages/Evolution/Panel/Count").text()->text, "0 / 140 upgrades");
}

TEST_F(Progression, MedalsBoughtWithMetalsReachTheBoat) {
  const float cargo = boat().cargo;
  wallet().Set({T::Metall1, 345.0f});
  frames(2);
  dockAt("Medal Shop");
  ASSERT_TRUE(click(widget("MedalsButton")));
  ASSERT_TRUE(click(widget("MedalWindow/Sets/Bronze/Buy/One")));
  EXPECT_EQ(wallet().Get(T::Metall1), 0.0f);
  frames(2);
  const float bonus = medalValue(MedalSlot::medalFishingPower) + medalValue(MedalSlot::medalCargo) +
                      medalValue(MedalSlot::medalHitPoints) + medalValue(MedalSlot::medalRegeneration);
  ASSERT_GT(bonus, 0.0f);
  EXPECT_FLOAT_EQ(BoatStats::GetCargo() - cargo, medalValue(MedalSlot::medalCargo));
  EXPECT_FLOAT_EQ(boat().cargo, BoatStats::GetCargo()) << "the boat takes the medal's bonus";
}

TEST_F(Progression, TheBankFillsWhilePlayingAndWhileAway) {
  // A new game earns 10 a minute into a bank of 179.
  frames(60 * 6 + 1);
  EXPECT_NEAR(bank(), 1.0f, 1e-3f) << widget("BankPanel/Text").text()->text;
  stop();
  Clock::device().advance(600);
  start();
  frames(2);
  EXPECT_NEAR(bank(), 101.0f, 1e-2f) << "ten minutes away: 100 more";
  dockAt("BankBuilding");
  ASSERT_TRUE(click(widget("BankButton")));
  ASSERT_TRUE(click(widget("BankPanel/Collect")));
  frames(61);
  EXPECT_NEAR(wallet().Get(T::Money), 101.0f, 1e-2f);
  EXPECT_NEAR(bank(), 10.0f / 60.0f, 1e-4f) << "emptied, and one second's earnings since";
}

TEST_F(Progression, TheCurrencyStripGainsACounterForEachCurrencyEarned) {
  ui::Widget& strip = widget("Currencies");
  const std::size_t before = strip.childCount();
  wallet().Set({T::Caviar, 3.0f});
  frames(2);
  ASSERT_EQ(strip.childCount(), before + 1);
  ui::Widget& counter = strip.child(before);
  EXPECT_EQ(counter.findChild("Icon")->image()->sprite, "currency_2");
  EXPECT_EQ(counter.findChild("Text")->text()->text, "3");
  wallet().Set({T::Caviar, 7.0f});
  wallet().Set({T::Money, 500.0f});
  frames(2);
  EXPECT_EQ(counter.findChild("Text")->text()->text, "7");
  EXPECT_EQ(strip.childCount(), before + 1) << "money is the HUD's, and caviar has its counter";
  wallet().Set({T::Caviar, 0.0f});
  frames(2);
  EXPECT_EQ(strip.childCount(), before + 1) << "counters stay";
}

TEST_F(Progression, ThePointersLeadToTheBaseAndToAFullBank) {
  SceneObject& baseArrow = *runtime->graph().find("Boat/BaseArrow");
  SceneObject& bankArrow = *runtime->graph().find("Boat/BankArrow");
  auto group = [&](SceneObject& arrow) {
    return runtime->graph().find(arrow.path() + "/Label/Panel")->part<WidgetPart>()->widget()->canvasGroup();
  };
  auto text = [&](SceneObject& arrow) {
    return runtime->graph()
        .find(arrow.path() + "/Label/Panel/Text")
        ->part<WidgetPart>()
        ->widget()
        ->text()
        ->text;
  };
  frames(2);
  EXPECT_EQ(group(baseArrow)->alpha, 0.0f) << "26 from the base: no arrow within 40";
  EXPECT_EQ(text(baseArrow), "26m.");
  steer({0.0f, 1.0f}, 60);
  requiredGlobal<FloatVariable>(world(), "boatCurrentFuel").setValue(100.0f);
  frames(1);
  EXPECT_EQ(group(baseArrow)->alpha, 1.0f);
  EXPECT_TRUE(runtime->graph().find("Boat/BaseArrow/Pointer")->activeSelf());
  const glm::vec3 toBase = -boat().transform->position();
  EXPECT_GT(glm::dot(baseArrow.transform().forward(), glm::normalize(glm::vec3(toBase.x, 0.0f, toBase.z))),
            0.99f);
  EXPECT_EQ(group(bankArrow)->alpha, 0.0f) << "the bank is not full";
  requiredGlobal<FloatVariable>(world(), "bank.reward").setValue(179.0f);
  frames(1);
  EXPECT_EQ(group(bankArrow)->alpha, 1.0f) << "a full bank calls the boat";
  const glm::vec3 bankAt = runtime->graph().find("BankBuilding")->transform().position();
  const glm::vec3 toBank = bankAt - bankArrow.transform().position();
  EXPECT_GT(glm::dot(bankArrow.transform().forward(), glm::normalize(toBank)), 0.99f);
}

// The bank arrow moves only while the bank holds exactly its capacity, and hides within 20 of the
// bank; a bank short of full leaves the arrow as it was.
TEST_F(Progression, TheBankArrowHidesWithinTwentyAndFollowsOnlyAnExactlyFullBank) {
  SceneObject& arrow = *runtime->graph().find("Boat/BankArrow");
  ui::CanvasGroup* group =
      runtime->graph().find(arrow.path() + "/Label/Panel")->part<WidgetPart>()->widget()->canvasGroup();
  ui::Text* text =
      runtime->graph().find(arrow.path() + "/Label/Panel/Text")->part<WidgetPart>()->widget()->text();
  auto& reward = requiredGlobal<FloatVariable>(world(), "bank.reward");
  const float capacity = Balance::GetValue(S::bankCapacity, level(S::bankCapacity).value());
  const glm::vec3 bank = runtime->graph().find("BankBuilding")->transform().position();
  auto placeBoat = [&](float distance) {
    boat().transform->setPosition({bank.x + distance, bank.y, bank.z});
    frames(1);
  };
  reward.setValue(capacity);
  struct Case {
    float distance;
    bool shown;
  };
  for (const Case c :
       {Case{35.0f, true}, Case{21.0f, true}, Case{20.0f, false}, Case{12.0f, false}, Case{30.0f, true}}) {
    SCOPED_TRACE(c.distance);
    placeBoat(c.distance);
    ASSERT_EQ(text->text, fmt::format("{}m.", static_cast<int>(c.distance))) << "the boat was moved";
    EXPECT_EQ(group->alpha, c.shown ? 1.0f : 0.0f);
  }
  // Just short of full: the arrow keeps what it showed at 30, wherever the boat goes.
  reward.setValue(capacity - 0.5f);
  placeBoat(12.0f);
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_EQ(text->text, "30m.");
  reward.setValue(capacity);
  frames(1);
  EXPECT_EQ(group->alpha, 0.0f) << "full again: within 20, hidden";
  EXPECT_EQ(text->text, "12m.");
}

}  // namespace
}  // namespace dh::game
