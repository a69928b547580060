// What a player sees of the boat on the sea: the camera keeps the hull readable however fast the
// boat sails, and the fuel gauge beside the hull turns amber, then red, as the tank empties.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/scene_parts.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/image.hpp"
#include "game/boat/hud_components.hpp"
#include "game/economy/balance.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/boat/steering_components.hpp"

namespace dh::game {
namespace {

using S = buy_types::StatType;

// The pixels a sideways hull of `length` at `centre` spans from a camera at `eye` looking at it.
float hullPixels(glm::vec3 eye, glm::vec3 centre, float length, float fov, glm::vec2 window) {
  ui::Camera c;
  c.position = eye;
  c.rotation = glm::quatLookAtLH(glm::normalize(centre - eye), glm::vec3(0.0f, 1.0f, 0.0f));
  c.fieldOfView = fov;
  c.viewportSize = window;
  const glm::vec2 a = ui::worldToScreenPoint(c, centre - glm::vec3(length * 0.5f, 0.0f, 0.0f)).position;
  const glm::vec2 b = ui::worldToScreenPoint(c, centre + glm::vec3(length * 0.5f, 0.0f, 0.0f)).position;
  return glm::distance(a, b);
}

TEST(BoundedCameraHeight, DrawsBackOnlyWhileTheHullStaysItsPixelsLong) {
  CameraPointComponent point;
  point.minBoatPixels = 48.0f;
  point.referenceHeight = 720.0f;
  point.lowestHeight = 100.0f;
  struct Case {
    float height, hull;
    bool bounded;
    const char* why;
  };
  const Case cases[] = {
      {100.0f, 10.0f, false, "the resting view is left alone"},
      {160.0f, 10.0f, false, "a slow boat's view is left alone"},
      {400.0f, 10.0f, true, "a fast small hull stops the zoom-out"},
      {400.0f, 16.0f, true, "a bigger hull may be seen from further"},
      {1000.0f, 5.0f, true, "a tiny hull: the bound, never under the resting height"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const float h = boundedCameraHeight(c.height, 54.0f, c.hull, 40.0f, point);
    EXPECT_EQ(h < c.height, c.bounded);
    EXPECT_GE(h, point.lowestHeight);
    const float pixels = hullPixels({0.0f, h, -54.0f}, glm::vec3(0.0f), c.hull, 40.0f, {1280.0f, 720.0f});
    if (c.bounded && h > point.lowestHeight) {
      EXPECT_NEAR(pixels, 48.0f, 0.5f) << "bounded just where it reads";
    }
    if (!c.bounded) {
      EXPECT_GE(pixels, 48.0f);
    }
    // A portrait window of the same width-to-height shows it at least as large.
    EXPECT_GE(hullPixels({0.0f, h, -54.0f}, glm::vec3(0.0f), c.hull, 40.0f, {720.0f, 1280.0f}), pixels);
  }
  // The bound grows with the hull: the larger hull of the same speed is seen from further back.
  EXPECT_GT(boundedCameraHeight(400.0f, 54.0f, 16.0f, 40.0f, point),
            boundedCameraHeight(400.0f, 54.0f, 10.0f, 40.0f, point));
  point.minBoatPixels = 0.0f;
  EXPECT_EQ(boundedCameraHeight(400.0f, 54.0f, 10.0f, 40.0f, point), 400.0f) << "no bound asked";
}

struct SeaView : MainScene {
  Transform& camera() { return *MainCamera::Get(world()); }
};

TEST_F(SeaView, TheRestingViewIsTheOneTheSteeringSets) {
  frames(200);
  const glm::vec3 offset = camera().position() - boatPos();
  EXPECT_NEAR(offset.y, 100.0f, 1.0f);
  EXPECT_NEAR(offset.z, -54.0f, 0.01f);
}

// Sailing far out at the top speed, the camera draws back (the view widens with the speed) but the
// hull never shrinks under the camera point's minimum on a 1280 x 720 window.
TEST_F(SeaView, SailingFastFarOutKeepsTheHullItsPixelsLong) {
  const ecs::Entity pointEntity = world().filter().with<CameraPointComponent>().build().first();
  ASSERT_TRUE(pointEntity);
  const CameraPointComponent& point = world().get<CameraPointComponent>(pointEntity);
  ASSERT_GT(point.minBoatPixels, 0.0f);
  const auto* lens = camera().object().part<render::CameraPart>();
  ASSERT_NE(lens, nullptr);
  setStat(S::speed, Balance::MaxLevel(S::speed));
  global<FloatVariable>("boatCurrentFuel").setValue(1e6f);
  frames(2);
  const float scale = boat().modelParent != nullptr ? boat().modelParent->localScale().z : 1.0f;
  const float hull = boat().boatMesh->size.y * scale;
  float widest = 0.0f, smallest = 1e9f, fastest = 0.0f;
  // Out of the lagoon's mouth and on, then across, as a player races to the far zones.
  for (const glm::vec2 axes : {glm::vec2{0.0f, 1.0f}, glm::vec2{0.7f, 0.7f}, glm::vec2{-1.0f, 0.2f}}) {
    for (int i = 0; i < 150; ++i) {
      steer(axes, 1);
      const glm::vec3 eye = camera().position();
      widest = std::max(widest, eye.y - boatPos().y);
      fastest = std::max(fastest, glm::length(boat().rb->velocity));
      smallest = std::min(smallest, hullPixels(eye, boatPos(), hull, lens->fieldOfView, {1280.0f, 720.0f}));
    }
  }
  // The steering alone would have drawn the camera back this far: the hull would have been smaller.
  const float unbounded = 100.0f + 1.5f * fastest;
  ASSERT_LT(hullPixels({0.0f, unbounded, -54.0f}, glm::vec3(0.0f), hull, lens->fieldOfView, {1280.0f, 720.0f}),
            point.minBoatPixels - 2.0f)
      << "the boat never sailed fast enough to need the bound (" << fastest << " units/s)";
  EXPECT_GT(widest, 150.0f) << "sailing fast widens the view";
  EXPECT_GE(smallest, point.minBoatPixels - 0.5f) << "the hull shrank to " << smallest << " px";
}

TEST(FuelGaugeColor, GreenWhileThereIsPlentyAmberThenRed) {
  FuelGaugeComponent g;
  g.amberPercent = 50.0f;
  g.redPercent = 25.0f;
  g.fullColor = glm::vec4(0, 1, 0, 1);
  g.amberColor = glm::vec4(1, 0.7f, 0, 1);
  g.redColor = glm::vec4(1, 0, 0, 1);
  const struct {
    float left;
    glm::vec4 expected;
  } cases[] = {{100.0f, g.fullColor}, {50.5f, g.fullColor}, {50.0f, g.amberColor},
               {25.5f, g.amberColor}, {25.0f, g.redColor},   {0.0f, g.redColor}};
  for (const auto& c : cases) EXPECT_EQ(fuelGaugeColor(g, c.left), c.expected) << c.left;
}

TEST_F(SeaView, TheGaugeBesideTheHullEmptiesWithTheTankAndTurnsRed) {
  const ecs::Entity e = world().filter().with<FuelGaugeComponent>().build().first();
  ASSERT_TRUE(e) << "the boat has no fuel gauge";
  const FuelGaugeComponent& gauge = world().get<FuelGaugeComponent>(e);
  ASSERT_NE(gauge.fill, nullptr);
  auto& fuel = global<FloatVariable>("boatCurrentFuel");
  const struct {
    float share;
    const glm::vec4& colour;
  } cases[] = {{1.0f, gauge.fullColor}, {0.4f, gauge.amberColor}, {0.1f, gauge.redColor}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.share);
    fuel.setValue(boat().fuel * c.share);
    frames(1);
    EXPECT_NEAR(gauge.fill->fillAmount(), c.share, 1e-4f);
    EXPECT_EQ(gauge.fill->color, c.colour);
  }
  // It rides with the boat, beside the hull rather than on it.
  SceneObject* o = runtime->graph().find("Boat/FuelGauge");
  ASSERT_NE(o, nullptr);
  const glm::vec3 d = o->transform().position() - boatPos();
  EXPECT_GT(glm::length(glm::vec2(d.x, d.z)), 5.0f);
  EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 9.0f);
}

}  // namespace
}  // namespace dh::game
