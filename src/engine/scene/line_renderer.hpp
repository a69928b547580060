#pragma once
// A straight line between two points (a fishing line), drawn by the renderer.
#include <array>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/part.hpp"

namespace dh {

class LineRenderer : public PartOf<LineRenderer> {
 public:
  std::array<glm::vec3, 2> points{};
  bool useWorldSpace = true;  // otherwise the points are in the object's local space
  float width = 0.05f;
  glm::vec4 color{1.0f};
  int positionCount = 2;

  void setPosition(int index, const glm::vec3& point) { points.at(static_cast<std::size_t>(index)) = point; }
  [[nodiscard]] const glm::vec3& getPosition(int index) const {
    return points.at(static_cast<std::size_t>(index));
  }
};

}  // namespace dh
