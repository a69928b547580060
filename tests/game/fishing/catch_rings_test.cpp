// The catch's progress on the real main scene: each hooked fish wears its own ring, on the fish,
// emptying with its health, and the ring goes when the fish is let go.
#include <array>
#include <vector>

#include "engine/scene/transform.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/fishing/entity_ref.hpp"
#include "game/fishing/health_bar_component.hpp"

namespace dh::game {
namespace {

using S = buy_types::StatType;

struct CatchRings : MainScene {
  // Fish in play, waiting for enough to come to life.
  std::vector<ecs::Entity> liveFish(std::size_t n) {
    std::vector<ecs::Entity> out;
    for (int i = 0; i < 600 && out.size() < n; ++i) {
      out.clear();
      // Fish the boat's rods take: biters keep away, whatever a test does to them.
      for (ecs::Entity e : world().filter().with<FishComponent, InitializedMarker, ActiveMarker>().build())
        if (out.size() < n && !world().has<EnemyMarker>(e)) out.push_back(e);
      if (out.size() < n) frames(1);
    }
    return out;
  }
  // Keeps the chosen fish at their offsets from the boat and every other fish far off.
  void hold(const std::vector<ecs::Entity>& chosen, const std::vector<glm::vec3>& at, int n) {
    for (int i = 0; i < n; ++i) {
      int k = 0;
      for (ecs::Entity e : world().filter().with<FishComponent>().build()) {
        Transform* t = world().get<FishComponent>(e).transform;
        if (t == nullptr) continue;
        glm::vec3 p{1500.0f + 10.0f * static_cast<float>(k++), 0.0f, 1500.0f};
        for (std::size_t j = 0; j < chosen.size(); ++j)
          if (chosen[j] == e) p = boatPos() + at[j];
        t->setPosition(p);
      }
      frames(1);
    }
  }
  HealthBarComponent* barOf(ecs::Entity fish) {
    const ecs::Entity bar = fromRef(world().get<FishComponent>(fish).healthBarEntity);
    return world().isAlive(bar) ? world().tryGet<HealthBarComponent>(bar) : nullptr;
  }
  static bool shown(const ui::Image* ring) {
    return ring != nullptr && ring->owner != nullptr && ring->owner->activeInHierarchy();
  }
};

TEST_F(CatchRings, ThreeHookedFishWearThreeRingsEachOnItsFishAndEmptyingWithItsHealth) {
  setStat(S::crewSize, 6);
  frames(3);
  const std::vector<ecs::Entity> fish = liveFish(3);
  ASSERT_EQ(fish.size(), 3u);
  const std::vector<glm::vec3> at = {{-7.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 9.0f}, {7.0f, 0.0f, 5.0f}};
  // Each fish tires at its own pace: full, at 60 % and at 25 % of its health.
  const std::array<float, 3> left = {1.0f, 0.6f, 0.25f};
  for (std::size_t i = 0; i < fish.size(); ++i) {
    FishComponent& f = world().get<FishComponent>(fish[i]);
    f.health = 1e6f;
    f.currentHealth = f.health * left[i];
  }
  hold(fish, at, 4);

  std::vector<const HealthBarComponent*> bars;
  for (std::size_t i = 0; i < fish.size(); ++i) {
    SCOPED_TRACE(i);
    const FishComponent& f = world().get<FishComponent>(fish[i]);
    const HealthBarComponent* bar = barOf(fish[i]);
    ASSERT_NE(bar, nullptr) << "a hooked fish has no ring";
    ASSERT_NE(bar->ring, nullptr);
    EXPECT_TRUE(shown(bar->ring)) << "the ring of a hooked fish is hidden";
    for (const HealthBarComponent* other : bars) EXPECT_NE(other, bar) << "two fish share one ring";
    bars.push_back(bar);
    const glm::vec3 fishPos = f.transform->position();
    const glm::vec3 ringPos = bar->root->position();
    EXPECT_NEAR(ringPos.x, fishPos.x, 1e-3f);
    EXPECT_NEAR(ringPos.z, fishPos.z, 1e-3f);
    EXPECT_LT(std::abs(ringPos.y - fishPos.y), 1.0f) << "the ring floats off its fish";
    EXPECT_GT(glm::distance(ringPos, boatPos()), 4.0f) << "the ring sits on the boat";
    EXPECT_NEAR(bar->ring->fillAmount(), f.currentHealth / f.health, 1e-5f);
    EXPECT_NEAR(bar->ring->fillAmount(), left[i], 0.01f);
  }
}

TEST_F(CatchRings, ALetGoFishTakesItsRingAwayAndTheNextFishGetsAFullOne) {
  frames(3);  // the rods are placed on the boat's first frames
  const std::vector<ecs::Entity> fish = liveFish(1);
  ASSERT_EQ(fish.size(), 1u);
  FishComponent& f = world().get<FishComponent>(fish[0]);
  f.health = 1e6f;
  f.currentHealth = f.health * 0.3f;
  hold(fish, {{0.0f, 0.0f, 8.0f}}, 3);
  HealthBarComponent* bar = barOf(fish[0]);
  ASSERT_NE(bar, nullptr);
  const ui::Image* ring = bar->ring;
  ASSERT_TRUE(shown(ring));
  ASSERT_NEAR(ring->fillAmount(), 0.3f, 0.01f);

  hold(fish, {{0.0f, 0.0f, 400.0f}}, 3);  // out of range: let go and healed
  EXPECT_EQ(barOf(fish[0]), nullptr);
  EXPECT_FALSE(shown(ring)) << "a ring stays up after its fish got away";

  hold(fish, {{0.0f, 0.0f, 8.0f}}, 2);  // hooked again, healed: the ring starts full
  ASSERT_NE(barOf(fish[0]), nullptr);
  EXPECT_TRUE(shown(barOf(fish[0])->ring));
  EXPECT_GT(barOf(fish[0])->ring->fillAmount(), 0.99f);
}

}  // namespace
}  // namespace dh::game
