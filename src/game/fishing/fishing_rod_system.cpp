/*
 * Rebuilds the boat's rods when the crew size changes and stands the new ones in a ring. countRods
 * throws away the whole set and makes it anew; placeRods then takes the rods without
 * InitializedMarker, spreads them over the full circle and gives them that marker. The spacing
 * relies on the rods being rebuilt together, since placeRods divides the circle by the number of
 * unplaced rods alone.
 */
#include "game/fishing/fishing_rod_system.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

#include "ecs/world.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fishing/fishing_rod_component.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

void FishingRodSystem::onAwake() {
  ecs::World& w = world();
  boatFilter = w.filter().with<BoatComponent, InitializedMarker>().build();
  rodsFilter = w.filter().with<FishingRodComponent>().without<InitializedMarker, EnemyMarker>().build();
  catchingFish = w.filter().with<FishComponent, CatchingMarker>().build();
  if (const ecs::Entity ring = w.filter().with<RodRingComponent>().build().first()) {
    const RodRingComponent& r = w.get<RodRingComponent>(ring);
    startRodsCoord = r.startRodsCoord;
    endRodsCoord = r.endRodsCoord;
    scaleRods = r.scaleRods;
  }
}

void FishingRodSystem::onUpdate(float) {
  placeRods();
  countRods();
}

void FishingRodSystem::placeRods() {
  const std::size_t n = rodsFilter.size();
  if (n == 0 || startRodsCoord.empty() || endRodsCoord.empty() || scaleRods.empty()) return;
  const int tier = static_cast<int>(attributeValue(AttributeId::boatEvolutionLvl));
  // The index is held within the shortest of the three lists: with 3, 4 and 3 entries, tier 7
  // gives k = 2 and a negative tier gives 0.
  const auto k = static_cast<std::size_t>(
      std::clamp(tier, 0, static_cast<int>(std::min({startRodsCoord.size(), endRodsCoord.size(), scaleRods.size()})) - 1));
  const glm::vec3 start = startRodsCoord[k];
  const glm::vec3 end = endRodsCoord[k];
  ecs::World& w = world();
  std::size_t i = 0;
  for (ecs::Entity e : rodsFilter) {
    FishingRodComponent& rod = w.get<FishingRodComponent>(e);
    // With four new rods the angles are 0, 90, 180 and 270 degrees, here in radians.
    const float a = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(n);
    ++i;
    if (rod.transform != nullptr) {
      Transform& t = *rod.transform;
      t.setLocalPosition({start.x * std::cos(a), start.y, start.z * std::sin(a)});
      // The start point is set just to read it in world space; the rod stays at the end point,
      // facing away from the start.
      const glm::vec3 from = t.position();
      t.setLocalPosition({end.x * std::cos(a), end.y, end.z * std::sin(a)});
      const glm::vec3 dir = t.position() - from;
      if (glm::length(dir) > 1e-5f) t.setForward(glm::normalize(dir));
      t.setLocalScale(glm::vec3(scaleRods[k]));
    }
    w.add<InitializedMarker>(e);
  }
}

void FishingRodSystem::countRods() {
  const ecs::Entity boatEntity = boatFilter.first();
  if (!boatEntity) return;
  ecs::World& w = world();
  BoatComponent& boat = w.get<BoatComponent>(boatEntity);
  if (boat.rodCurrentCount == boat.crewSize) return;
  boat.rodCurrentCount = 0;
  // These lists name rods about to be destroyed, so they are emptied and the fish are given new
  // rods by the catching.
  for (ecs::Entity fish : catchingFish) w.get<FishComponent>(fish).targetedRods.clear();
  if (boat.rodParent == nullptr) return;
  SceneGraph& graph = boat.rodParent->object().graph();
  for (Transform* child : boat.rodParent->children()) graph.destroy(child->object());
  if (!boat.fishingRod) return;
  while (boat.rodCurrentCount < boat.crewSize) {
    graph.instantiate(*boat.fishingRod.root, boat.rodParent);
    ++boat.rodCurrentCount;
  }
}

}  // namespace dh::game
