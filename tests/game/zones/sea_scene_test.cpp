// The gates, walls and zones of the real sea, headless: the boat is stopped by a closed gate and
// passes an open one, a timed gate that closes bars the way again, a level zone holds a boat below
// its level at its circle.
#include <gtest/gtest.h>

#include "game/boat/main_scene_fixture.hpp"
#include "engine/core/clock.hpp"
#include "engine/scene/collider.hpp"
#include "game/boat/steering_components.hpp"
#include "game/zones/gates_system.hpp"
#include "game/zones/zone_components.hpp"
#include "game/zones/zone_system.hpp"
#include "game/zones/world_parts.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/ui/text.hpp"

namespace dh::game {
namespace {

struct Sea : MainScene {
  void TearDown() override {
    MainScene::TearDown();
    Clock::device().useSystemTime();
  }
  IntVariable& level() { return global<IntVariable>("boatCurrentLevel"); }
  void place(float x, float z) {
    boat().transform->setPosition(glm::vec3(x, 0.0f, z));
    frames(2);
  }
  GateComponent& gate(std::string_view path) {
    return world().get<GateComponent>(runtime->graph().find(path)->entity());
  }
  bool locked() {
    SceneObject* joystick = runtime->graph().find("Joystick");
    return world().has<LockInputMarker>(joystick->entity());
  }
  // Raises the boat's level and waits for the camera's flights to the gates it opens.
  void raiseLevel(int to) {
    level().setValue(to);
    frames(2);
    for (int i = 0; i < 60 * 20 && locked(); ++i) frames(1);
    ASSERT_FALSE(locked()) << "the camera did not come back";
  }
};

TEST_F(Sea, AClosedLevelGateStopsTheBoatAndTheOpenGateLetsItThrough) {
  ASSERT_EQ(level().value(), 1);
  place(0.0f, 140.0f);
  steer({0.0f, 1.0f}, 120);
  EXPECT_LT(boatPos().z, 165.0f) << "the Reef gate is shut below level 2";
  EXPECT_GT(boatPos().z, 150.0f) << "the boat sailed up to it";
  raiseLevel(2);
  EXPECT_TRUE(gate("LevelGates/Reef gate").opened);
  place(0.0f, 140.0f);
  steer({0.0f, 1.0f}, 120);
  EXPECT_GT(boatPos().z, 180.0f) << "through the open gate into the Reef Flats";
}

TEST_F(Sea, TheStartWallBarsTheChannelUntilTheHoldWasFilledOnce) {
  place(0.0f, 40.0f);
  steer({0.0f, 1.0f}, 90);
  EXPECT_LT(boatPos().z, 62.0f);
  global<FloatVariable>("boatCurrentCargo").setValue(4.0f);  // the first cargo level's capacity
  frames(2);
  global<FloatVariable>("boatCurrentCargo").setValue(0.0f);
  place(0.0f, 40.0f);
  steer({0.0f, 1.0f}, 90);
  EXPECT_GT(boatPos().z, 70.0f);
}

TEST_F(Sea, ATimedGateThatClosesBarsTheWayAgain) {
  Clock::device().setZoneOffsetSeconds(0);
  Clock::device().setUtcNow(*DateTime::fromCivil({2026, 6, 1, 9, 0, 0}, DateTimeKind::utc));
  raiseLevel(9);
  Currency::currencies().Set({Currency::Type::SnowFlake, 20.0f});
  const int saveId = gate("BuyGates/Maw gate").saveId;
  global<ecs::GlobalEvent<int>>("gateBuy").publish(saveId);
  frames(2);
  ASSERT_TRUE(gate("BuyGates/Maw gate").opened);
  EXPECT_EQ(Currency::currencies().Get(Currency::Type::SnowFlake), 0.0f);
  place(475.0f, 1935.0f);
  steer({0.0f, 1.0f}, 60);
  EXPECT_GT(boatPos().z, 1955.0f) << "into the boss corner while the gate is open";
  Clock::device().advance(601.0);
  frames(2);
  EXPECT_FALSE(gate("BuyGates/Maw gate").opened);
  place(475.0f, 1935.0f);
  steer({0.0f, 1.0f}, 90);
  EXPECT_LT(boatPos().z, 1950.0f) << "the closed gate bars the way again";
}

// Every opening in play sprays where the gate is, and the spray's object goes by itself once it has
// settled: the Reef gate at the end of its fly-over, the Kelp gate when bought. Destroying it early,
// twice, and then letting its own time run out is safe.
TEST_F(Sea, AGateThatOpensInPlaySpraysAndTheSprayRemovesItself) {
  auto bursts = [&] {
    std::vector<SceneObject*> found;
    for (Transform* root : runtime->graph().roots())
      if (root->object().isLive() && root->object().name() == "GateBurst") found.push_back(&root->object());
    return found;
  };
  ASSERT_TRUE(bursts().empty()) << "no gate opened at the start";
  // The fly-over opens the Reef gate about a second after the level-up (the camera's flight).
  level().setValue(2);
  std::vector<SceneObject*> seen;
  for (int i = 0; i < 60 * 3 && seen.empty(); ++i) {
    frames(1);
    seen = bursts();
  }
  ASSERT_EQ(seen.size(), 1u) << "one spray where the Reef gate opened";
  EXPECT_NEAR(seen[0]->transform().position().z, 165.0f, 0.01f);
  ASSERT_NE(seen[0]->part<ParticleEmitter>(), nullptr);
  frames(2);
  EXPECT_GT(seen[0]->part<ParticleEmitter>()->particleCount(), 0) << "the spray is seen";
  frames(60);
  EXPECT_EQ(bursts().size(), 1u) << "still there a second later";
  frames(60);
  EXPECT_TRUE(bursts().empty()) << "gone two seconds after the opening";

  // Bought: the Kelp gate sprays too; removed early and twice, its own timer finds nothing later.
  for (int i = 0; i < 60 * 20 && locked(); ++i) frames(1);
  raiseLevel(3);
  Currency::currencies().Set({Currency::Type::Money, 1500.0f});
  global<ecs::GlobalEvent<int>>("gateBuy").publish(gate("BuyGates/Kelp gate").saveId);
  frames(2);
  ASSERT_TRUE(gate("BuyGates/Kelp gate").opened);
  seen = bursts();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0]->transform().position().x, 200.0f, 0.01f);
  auto* self = seen[0]->behaviour<SelfDestroy>();
  ASSERT_NE(self, nullptr);
  self->DestroySelf();
  self->DestroySelf();
  frames(1);
  EXPECT_TRUE(bursts().empty());
  frames(150);  // past the spray's own time
  EXPECT_TRUE(bursts().empty());
  EXPECT_NE(runtime->graph().find("BuyGates/Kelp gate"), nullptr) << "nothing else went with it";
}

TEST_F(Sea, ABoatBelowAZonesLevelIsHeldAtItsCircleAndFreeOutsideIt) {
  static_cast<void>(runtime->scenes().loadSceneFromText("ring.json", R"({"scene": "ring", "objects": [
    {"name": "Ring", "position": [0, 0, 110], "components": [{"type": "ZoneProvider", "requiredLevel": 3, "radius": 20}],
     "children": [{"name": "Barrier"}]}]})"));
  frames(2);
  SceneObject* barrier = runtime->graph().find("Ring/Barrier");
  ASSERT_NE(barrier, nullptr);
  EXPECT_TRUE(barrier->activeSelf());
  place(0.0f, 110.0f);
  steer({1.0f, 0.0f}, 90);
  EXPECT_LT(boatPos().x, 21.0f) << "held at the circle";
  EXPECT_GT(boatPos().x, 10.0f) << "free to move inside it";
  const float held = boatPos().x;
  steer({-1.0f, 0.0f}, 60);
  EXPECT_LT(boatPos().x, held - 5.0f) << "turning back in is allowed";
  place(0.0f, 140.0f);  // 30 from the centre: outside
  steer({1.0f, 0.0f}, 60);
  EXPECT_GT(boatPos().x, 25.0f) << "a boat outside the circle is not held";
  level().setValue(3);
  frames(1);
  EXPECT_FALSE(barrier->activeSelf()) << "the barrier goes in the frame the level is reached";
}

// Every level zone placed in the sea: its barrier and signs below its level, the boat held at its
// circle from inside and free outside, then free once the level is reached. The boat tries the
// circle eastwards, where no wall stands between.
TEST_F(Sea, EveryPlacedLevelZoneHoldsTheBoatBelowItsLevelAndSaysSoOnItsSigns) {
  SceneObject* zones = runtime->graph().find("LevelZones");
  ASSERT_NE(zones, nullptr);
  ASSERT_FALSE(zones->transform().children().empty());
  for (Transform* t : zones->transform().children()) {
    SceneObject& o = t->object();
    SCOPED_TRACE(o.name());
    const ZoneComponent& zone = world().get<ZoneComponent>(o.entity());
    ASSERT_GT(zone.requiredLevel, level().value()) << "a new game starts below every zone's level";
    ASSERT_NE(zone.barrier, nullptr);
    ASSERT_NE(zone.levelSign, nullptr);
    ASSERT_NE(zone.circleComponent, nullptr);
    EXPECT_TRUE(zone.barrier->object().activeSelf());
    const std::string levelText = std::to_string(zone.requiredLevel);
    EXPECT_EQ(zone.levelSign->text, "Level " + levelText);
    EXPECT_EQ(zone.circleComponent->text, circleSignText(zone.requiredLevel));
    EXPECT_NE(zone.circleComponent->text.find("required level " + levelText), std::string::npos);
    const glm::vec3 c = t->position();
    place(c.x + zone.radius - 8.0f, c.z);
    steer({1.0f, 0.0f}, 90);
    EXPECT_LT(boatPos().x, c.x + zone.radius + 1.0f) << "held at the circle";
    EXPECT_GT(boatPos().x, c.x + zone.radius - 12.0f) << "free to move up to it";
    place(c.x + zone.radius + 8.0f, c.z);
    steer({1.0f, 0.0f}, 60);
    EXPECT_GT(boatPos().x, c.x + zone.radius + 20.0f) << "a boat outside the circle is not held";
  }
  raiseLevel(9);
  for (Transform* t : zones->transform().children()) {
    SCOPED_TRACE(t->object().name());
    const ZoneComponent& zone = world().get<ZoneComponent>(t->object().entity());
    EXPECT_FALSE(zone.barrier->object().activeSelf());
    const glm::vec3 c = t->position();
    place(c.x + zone.radius - 8.0f, c.z);
    steer({1.0f, 0.0f}, 60);
    EXPECT_GT(boatPos().x, c.x + zone.radius + 5.0f) << "free once the level is reached";
  }
}

}  // namespace
}  // namespace dh::game
