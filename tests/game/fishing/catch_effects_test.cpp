// The floating experience labels on the real main scene: one per booked fish in the frame it is
// booked, the pool that reuses finished labels and grows by one copy when none is free, and the
// background colour of a double-experience catch.
#include "game/fishing/catch_effects.hpp"

#include <glm/geometric.hpp>

#include "engine/scene/transform.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/boat/main_scene_fixture.hpp"

namespace dh::game {
namespace {

// Makes label events in the late phase and runs a second label system over them in the same
// frame (the scene's own label system ran before them; the catching removes them next frame).
struct LabelEvents : ecs::System {
  std::vector<FishComponent> pending;
  void onUpdate(float) override {
    for (const FishComponent& f : pending) world().add<ExpEffectEventComponent>(world().create(), {f});
    pending.clear();
    world().commit();
  }
};

struct Labels : MainScene {
  LabelEvents* events = nullptr;
  void SetUp() override {
    MainScene::SetUp();
    events = &world().addLateSystem<LabelEvents>();
    world().addLateSystem<FishExpEffectPosSetSysytem>();
    // A full hold books nothing, so no real catch adds labels of its own.
    global<FloatVariable>("boatCurrentCargo").setValue(boat().cargo);
  }
  std::vector<ecs::Entity> labels() {
    std::vector<ecs::Entity> out;
    for (ecs::Entity e : world().filter().with<ExpEffectComponent>().build()) out.push_back(e);
    return out;
  }
  int active() {
    int n = 0;
    for (ecs::Entity e : labels()) n += world().has<ActiveMarker>(e) ? 1 : 0;
    return n;
  }
  FishComponent aFish(bool doubleExp) {
    FishComponent f = world().get<FishComponent>(world().filter().with<FishComponent>().build().first());
    f.doubleExp = doubleExp;
    return f;
  }
};

TEST_F(MainScene, ABookedFishGetsOneLabelInItsOwnFrame) {
  sailOutAndCatch();
  int shown = 0;
  for (ecs::Entity e : world().filter().with<ExpEffectComponent, ActiveMarker>().build()) {
    const ExpEffectComponent& label = world().get<ExpEffectComponent>(e);
    EXPECT_EQ(label.expCount->text, "+2 exp");
    ASSERT_NE(label.coinCount, nullptr);
    EXPECT_EQ(label.coinCount->text, "+2") << "the sprat's money over its experience";
    ++shown;
  }
  EXPECT_EQ(shown, 1);
  std::vector<ecs::Entity> events;
  for (ecs::Entity e : world().filter().with<ExpEffectEventComponent>().build()) events.push_back(e);
  ASSERT_EQ(events.size(), 1u) << "made after the catching's clean-up, so it lives until the next frame";
  frames(1);
  EXPECT_FALSE(world().isAlive(events[0])) << "the catching removes last frame's event";
}

TEST_F(Labels, TwoEventsWithOneFreeLabelUseItAndOneNewCopy) {
  events->pending = {aFish(false)};
  frames(1);
  ASSERT_EQ(labels().size(), 1u);
  EXPECT_EQ(active(), 1);
  frames(90);  // a second of animation, then it is free again
  ASSERT_EQ(active(), 0);
  const ecs::Entity first = labels()[0];
  events->pending = {aFish(false), aFish(false)};
  frames(1);
  const std::vector<ecs::Entity> now = labels();
  ASSERT_EQ(now.size(), 2u) << "the free label and one new copy";
  EXPECT_TRUE(std::find(now.begin(), now.end(), first) != now.end());
  EXPECT_EQ(active(), 2);
}

TEST_F(Labels, ADoubleExperienceCatchGetsTheYellowBackgroundAnOrdinaryOneTheFaintDarkOne) {
  events->pending = {aFish(true)};
  frames(1);
  ASSERT_EQ(labels().size(), 1u);
  const ExpEffectComponent& label = world().get<ExpEffectComponent>(labels()[0]);
  EXPECT_EQ(label.image->color, glm::vec4(0.7f, 0.7f, 0.0f, 1.0f));
  frames(90);
  events->pending = {aFish(false)};
  frames(1);
  ASSERT_EQ(labels().size(), 1u) << "the same label again";
  EXPECT_EQ(world().get<ExpEffectComponent>(labels()[0]).image->color, glm::vec4(0.0f, 0.0f, 0.0f, 0.25f));
}

TEST_F(Labels, ALabelRisesAwayFromTheBoatAndFadesOut) {
  FishComponent fish = aFish(false);
  ASSERT_NE(fish.transform, nullptr);
  const glm::vec3 boatAt = boat().transform->position();
  const glm::vec3 fishAt = fish.transform->position();
  events->pending = {fish};
  frames(1);
  ASSERT_EQ(labels().size(), 1u);
  const ExpEffectComponent& label = world().get<ExpEffectComponent>(labels()[0]);
  const auto flat = [](glm::vec3 v) { return glm::vec2(v.x, v.z); };
  const float startDistance = glm::length(flat(label.transform->position()) - flat(boatAt));
  EXPECT_FLOAT_EQ(label.expCount->color.a, 1.0f);
  frames(30);
  const float midDistance = glm::length(flat(label.transform->position()) - flat(boatAt));
  EXPECT_GT(midDistance, startDistance + 2.0f) << "it moves off the boat, not onto it";
  EXPECT_FLOAT_EQ(label.expCount->color.a, 1.0f) << "still fully shown half way";
  frames(24);
  EXPECT_LT(label.expCount->color.a, 0.5f) << "fading over the last part of its second";
  EXPECT_GT(glm::length(flat(label.transform->position()) - flat(fishAt)), 5.0f);
}

}  // namespace
}  // namespace dh::game
