// The sea's labels keep off the boat: a spawner's countdown shows only while the boat is near, and
// never over the hull or the catch bars of the fish its rods hold, as the main camera sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/render/scene_parts.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/camera.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/boat/steering_components.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/fishing/health_bar_component.hpp"

namespace dh::game {
namespace {

struct Box {
  glm::vec2 lo, hi;
  [[nodiscard]] bool overlaps(const Box& o) const {
    return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
  }
};

struct SeaLabels : MainScene {
  ui::Camera camera() {
    Transform* t = MainCamera::Get(world());
    EXPECT_NE(t, nullptr) << "the scene has a main camera";
    ui::Camera c;
    if (t == nullptr) return c;
    c.position = t->position();
    c.rotation = t->rotation();
    if (const auto* part = t->object().part<render::CameraPart>()) c.fieldOfView = part->fieldOfView;
    c.viewportSize = {1280.0f, 720.0f};
    return c;
  }
  // A world canvas's picture on screen: upright at its object (plus its offset), as tall as its
  // world height at that depth, as wide as its canvas's proportions make it (full size).
  static std::optional<Box> picture(const ui::Camera& cam, const SceneObject& o) {
    const auto* world = o.part<render::WorldCanvasPart>();
    const auto* canvas = o.part<CanvasPart>();
    if (world == nullptr || canvas == nullptr) return std::nullopt;
    const ui::ScreenPoint c = ui::worldToScreenPoint(cam, o.transform().position() + world->offset);
    if (!c.inFront()) return std::nullopt;
    const float ppu = cam.viewportSize.y * 0.5f / (std::tan(glm::radians(cam.fieldOfView) * 0.5f) * c.depth);
    const glm::vec2 half =
        glm::vec2(canvas->referenceResolution.x / canvas->referenceResolution.y, 1.0f) * world->worldHeight * ppu * 0.5f;
    return Box{c.position - half, c.position + half};
  }
  // The hull on screen: its sprite's square (the largest hull is 16 long) around the boat.
  Box hull(const ui::Camera& cam) {
    Box b{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (float x : {-8.0f, 8.0f})
      for (float z : {-8.0f, 8.0f}) {
        const glm::vec2 p = ui::worldToScreenPoint(cam, boatPos() + glm::vec3(x, 0.0f, z)).position;
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
      }
    return b;
  }
};

TEST_F(SeaLabels, ASpawnersCountdownShowsNearTheBoatAndNeverOverTheHullOrACatchBar) {
  sailOutAndCatch();
  // The spawner that lost the fish, which counts down to its return.
  ecs::Entity missing;
  for (ecs::Entity e : world().filter().with<FishSpawnerComponent, SpawnTimeComponent, PopUpTimerMarker>().build())
    if (world().get<SpawnTimeComponent>(e).fishCurrentCount() < world().get<FishSpawnerComponent>(e).fishNormalCount)
      missing = e;
  ASSERT_TRUE(missing) << "no spawner misses a fish after the catch";
  const glm::vec3 home = world().get<FishSpawnerComponent>(missing).transform->position();

  int shown = 0;
  int hiddenOver = 0;
  int barsSeen = 0;
  // The boat's places around the spawner, nearest first: the spawner refills within seconds, and
  // the places over it and just beside it are the ones that matter while it counts down.
  std::vector<glm::vec2> offsets;
  for (float dz = -64.0f; dz <= 64.0f; dz += 8.0f)
    for (float dx = -64.0f; dx <= 64.0f; dx += 8.0f) offsets.emplace_back(dx, dz);
  std::stable_sort(offsets.begin(), offsets.end(),
                   [](glm::vec2 a, glm::vec2 b) { return glm::length(a) < glm::length(b); });
  for (const glm::vec2 offset : offsets) {
    {
      const float dx = offset.x;
      const float dz = offset.y;
      boat().transform->setPosition(home + glm::vec3(dx, 0.0f, dz));
      frames(2);
      const ui::Camera cam = camera();
      const Box boatBox = hull(cam);
      std::vector<Box> bars;
      for (ecs::Entity e : world().filter().with<HealthBarComponent, InitializedMarker>().build()) {
        const HealthBarComponent& bar = world().get<HealthBarComponent>(e);
        if (bar.root == nullptr || !bar.root->object().activeInHierarchy()) continue;
        if (auto box = picture(cam, bar.root->object())) bars.push_back(*box);
      }
      barsSeen += static_cast<int>(bars.size());
      for (ecs::Entity e : world().filter().with<FishSpawnerComponent, PopUpTimerMarker>().build()) {
        const FishSpawnerComponent& s = world().get<FishSpawnerComponent>(e);
        const auto* popUp = world().tryGet<SpawnerTimerOutComponent>(s.timerOutCurrent);
        if (popUp == nullptr || popUp->transform == nullptr) continue;
        const std::optional<Box> label = picture(cam, popUp->transform->object());
        ASSERT_TRUE(label);
        SCOPED_TRACE(testing::Message() << "the boat at " << dx << ", " << dz << " from the spawner");
        EXPECT_FALSE(label->overlaps(boatBox)) << "a countdown over the hull";
        for (const Box& bar : bars) EXPECT_FALSE(label->overlaps(bar)) << "a countdown over a catch bar";
        EXPECT_LT(glm::distance(boatPos(), s.transform->position()), static_cast<float>(s.timerShowRadius));
        if (e == missing) ++shown;
      }
      const bool counting = world().get<SpawnTimeComponent>(missing).fishCurrentCount() <
                            world().get<FishSpawnerComponent>(missing).fishNormalCount;
      if (counting && !world().get<FishSpawnerComponent>(missing).timerOutCurrent &&
          glm::length(glm::vec2(dx, dz)) < 8.0f)
        ++hiddenOver;
    }
  }
  EXPECT_GT(shown, 0) << "the countdown never showed near its spawner";
  EXPECT_GT(hiddenOver, 0) << "the countdown never hid with the boat over its spawner";
  EXPECT_GT(barsSeen, 0) << "no fish was hooked on the way: the bars went untested";
}

}  // namespace
}  // namespace dh::game
