#pragma once
// What the renderer draws for an object: a simple shape or a sprite, in world units on the sea
// plane (x, z), sorted by layer then order.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/scene/part.hpp"

namespace dh {

enum class VisualShape { circle, box, polygon, boat, fish, ring, sprite };

class Visual : public PartOf<Visual> {
 public:
  VisualShape shape = VisualShape::circle;
  std::string sprite;          // for VisualShape::sprite
  glm::vec2 size{1.0f, 1.0f};  // diameter for circles and rings, width and depth otherwise
  glm::vec4 color{1.0f};
  int layer = 0;
  int order = 0;
  // The polygon's corners in local x, z (for VisualShape::polygon).
  std::vector<glm::vec2> points;
};

}  // namespace dh
