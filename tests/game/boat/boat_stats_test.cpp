// The boat's stats where the upgrade attributes and medals change them, on the real main scene with
// the shop scene's attribute object: the armour on a hit, the speed floor in the cold, the evolution's
// power factor, the special mines' power; and the starting gate's exact-capacity rule.
#include "game/boat/boat_stats.hpp"

#include <functional>

#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/economy/attributes.hpp"
#include "game/economy/balance.hpp"

namespace dh::game {
namespace {

using A = AttributeId;
using M = MedalSlot;

struct Stats : MainScene {
  // A new game each time: what a case changes stays out of the next one.
  void newGame() {
    stop();
    store.deleteAll();
    start();
    for (int i = 0; i < 300 && Attributes::instance == nullptr; ++i) frames(1);
    ASSERT_NE(Attributes::instance, nullptr) << "the shop scene's attributes did not load";
    frames(1);
  }
  Attribute& attribute(A id) { return Attributes::instance->get(id); }
  // The first medal of the kind in any set, given `value`.
  void setMedal(M kind, float value) {
    for (MedalAttributes* set :
         {&Attributes::instance->bronze, &Attributes::instance->silver, &Attributes::instance->gold})
      if (Attribute* a = set->slot(kind).attr; a != nullptr) {
        a->value = value;
        return;
      }
    FAIL() << "no medal of kind " << static_cast<int>(kind);
  }
  // The health a hit of `amount` takes.
  float hitTaken(float amount) {
    auto& health = global<FloatVariable>("boatCurrentHealth");
    const float before = health.value();
    global<FloatEvent>("damage").nextFrame(amount);
    frames(2);
    return before - health.value();
  }
};

// The cold's source for the boat: absent in a sea without winter, so a case brings its own.
struct ColdSource {
  ColdSource() : saved(balanceSources().iceTemperatureCapacity) {
    balanceSources().iceTemperatureCapacity = [] { return 100.0f; };
  }
  ~ColdSource() { balanceSources().iceTemperatureCapacity = saved; }
  ColdSource(const ColdSource&) = delete;
  ColdSource& operator=(const ColdSource&) = delete;
  std::function<float()> saved;
};

TEST_F(Stats, UpgradesAndMedalsChangeTheBoatAsTheirRulesSay) {
  struct Case {
    const char* what;
    std::function<void(Stats&)> change;
    std::function<float(Stats&)> read;
    std::function<float(float before)> expected;  // from the new game's reading
  };
  ColdSource cold;
  auto coldVariable = std::make_unique<ecs::GlobalVariable<float>>("testCold", "", 0.0f, false);
  const Case cases[] = {
      {"armour 25 turns a hit of 4 into 3", [](Stats& s) { s.attribute(A::hullArmor).value = 25.0f; },
       [](Stats& s) { return s.hitTaken(4.0f); }, [](float) { return 3.0f; }},
      {"no armour: a hit of 4 takes 4", [](Stats&) {}, [](Stats& s) { return s.hitTaken(4.0f); },
       [](float) { return 4.0f; }},
      {"the full cold slows the boat to no less than 10",
       [&](Stats& s) {
         coldVariable->setValue(100.0f);  // the whole capacity: a fifth of the efficiency
         s.boat().currentColdDamage = coldVariable.get();
       },
       [](Stats& s) {
         s.frames(2);
         return s.boat().speed;
       },
       [](float) { return 10.0f; }},
      {"a little cold slows the boat by its efficiency above the floor",
       [&](Stats& s) {
         coldVariable->setValue(5.0f);  // 1 / (1 + 4 x 0.05)
         s.boat().currentColdDamage = coldVariable.get();
       },
       [](Stats& s) {
         s.frames(2);
         return s.boat().speed;
       },
       [](float before) { return before / 1.2f; }},
      {"the second evolution multiplies the power by 1.44",
       [](Stats& s) {
         Attribute& evolution = s.attribute(A::boatEvolutionLvl);
         evolution.setCurrentLevel(2);
         evolution.RefreshValue();
       },
       [](Stats& s) {
         s.frames(2);
         return s.boat().power;
       },
       [](float before) { return before * 1.44f; }},
      {"the special mines' power of Money is 1 whatever the mining medals",
       [](Stats& s) {
         s.setMedal(M::medalBronzeMining, 50.0f);
         s.setMedal(M::medalSilverMining, 50.0f);
         s.setMedal(M::medalGoldMining, 50.0f);
       },
       [](Stats&) { return BoatStats::GetSpecialMinesPower(Currency::Type::Money); },
       [](float) { return 1.0f; }},
      {"the bronze mining medal at 50 raises Metall1 by half",
       [](Stats& s) { s.setMedal(M::medalBronzeMining, 50.0f); },
       [](Stats&) { return BoatStats::GetSpecialMinesPower(Currency::Type::Metall1); },
       [](float) { return 1.5f; }},
      {"the gold mining medal at 50 raises Metall3, not Metall2",
       [](Stats& s) { s.setMedal(M::medalGoldMining, 50.0f); },
       [](Stats&) {
         return BoatStats::GetSpecialMinesPower(Currency::Type::Metall3) * 10.0f +
                BoatStats::GetSpecialMinesPower(Currency::Type::Metall2);
       },
       [](float) { return 16.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    newGame();
    if (HasFatalFailure()) return;
    coldVariable->setValue(0.0f);
    const float before = c.read(*this);
    newGame();
    if (HasFatalFailure()) return;
    c.change(*this);
    const float after = c.read(*this);
    EXPECT_NEAR(after, c.expected(before), 1e-4f * std::max(1.0f, std::abs(after))) << "before: " << before;
    boat().currentColdDamage = nullptr;
  }
}

// The starting gate alone: a cargo variable and the gate, over a store that outlives a restart.
struct StartingGate : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  static constexpr const char* kScene = R"({
    "scene": "gate",
    "globals": [{"name": "cargo", "id": "9a7e0000000000000000000000000001", "type": "float", "value": 0}],
    "objects": [
      {"name": "StartGate", "components": [{"type": "FillCargoToContin", "currentCargo": "cargo", "gate": "./Wall"}],
       "children": [{"name": "Wall", "position": [0, 0, 0]}]}
    ]
  })";

  void SetUp() override { start(); }
  void TearDown() override { stop(); }
  void start() {
    setStore(&store);
    app::registerContentTypes();
    runtime = std::make_unique<Runtime>();
    static_cast<void>(runtime->scenes().loadSceneFromText("gate.json", kScene));
    frames(1);
  }
  void stop() {
    runtime->quit();
    tween::tweens().killAll();
    runtime.reset();
    setStore(nullptr);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime->step();
  }
  FloatVariable& cargo() { return requiredGlobal<FloatVariable>(runtime->world(), "cargo"); }
  float wallY() { return runtime->graph().find("StartGate/Wall")->transform().position().y; }
};

TEST_F(StartingGate, OpensOnlyWhenTheWeightLandsExactlyOnTheFirstCapacityAndStaysOpen) {
  const float capacity = Balance::GetValue(buy_types::StatType::cargo, 1);
  ASSERT_GT(capacity, 1.0f);
  struct Step {
    float weight;
    bool opens;
  };
  // Below, jumped over, back below: shut. Exactly on it: open for good.
  for (const Step s : {Step{capacity - 1.0f, false}, Step{capacity + 0.5f, false},
                       Step{capacity * 2.0f, false}, Step{0.0f, false}, Step{capacity, true}}) {
    SCOPED_TRACE(s.weight);
    cargo().setValue(s.weight);
    frames(200);  // the gate sinks over 3 s
    EXPECT_EQ(store.getInt("StartWall", 0), s.opens ? 1 : 0);
    if (s.opens) {
      EXPECT_NEAR(wallY(), -50.0f, 0.01f);
    } else {
      EXPECT_EQ(wallY(), 0.0f);
    }
  }
  stop();
  start();
  frames(200);
  EXPECT_NEAR(wallY(), -50.0f, 0.01f) << "a restart finds the gate open";
}

}  // namespace
}  // namespace dh::game
