#pragma once
// Collider data as the scene declares it; the physics layer binds it to its bodies and writes the
// handle back. The scene layer itself never simulates.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/scene/part.hpp"

namespace dh {

enum class ColliderShape { box, circle, polygon, edgeChain };
enum class BodyKind { staticBody, kinematicBody, dynamicBody };

class Collider : public PartOf<Collider> {
 public:
  ColliderShape shape = ColliderShape::circle;
  glm::vec2 size{1.0f, 1.0f};     // box width and depth
  float radius = 0.5f;            // circle
  glm::vec2 offset{0.0f};         // centre in local x, z
  std::vector<glm::vec2> points;  // polygon corners or edge chain, local x, z
  int layer = 0;                  // physics layer 0..31
  std::string layerName;          // a registered layer name ("Walls"); wins over `layer` when set
  std::string tag;                // empty: the object's tag
  bool isTrigger = false;
  BodyKind body = BodyKind::staticBody;
  // Dynamic bodies (the boat): the velocity the game asks for (world x, z, units per second); after
  // each physics step it holds the velocity the body really has (zero into a wall).
  glm::vec3 velocity{0.0f};

  // Set by the physics layer: its body handle, 0 while unbound.
  std::uint64_t physicsHandle = 0;
};

}  // namespace dh
