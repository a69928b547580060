#pragma once
// Marks the object whose rectangle is the sea's navigable surface; rebaking the navigation mesh reads
// it together with the colliders of the obstacle layers.
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/scene/part.hpp"

namespace dh {

class NavSurface : public PartOf<NavSurface> {
 public:
  // Width and depth in local x, z, centred on the object and scaled by its world scale; the
  // rectangle stays aligned with the world axes whatever the object's rotation.
  glm::vec2 size{1.0f, 1.0f};
  // Layers whose (solid, enabled) colliders are cut out of the water.
  std::vector<std::string> obstacleLayers{"Walls"};
  float agentRadius = 2.0f;
  float cellSize = 1.0f;
  float minIslandArea = 64.0f;  // square units of cut-off water that are dropped
};

}  // namespace dh
