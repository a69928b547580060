#pragma once
// What the game describes a collider with. The sea is a plane: a plane point (x, y) is the world
// point (x, *, z); heights stay with the scene. Angles are radians, counter-clockwise from +x towards
// +z as seen on the plane.
#include <compare>
#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <variant>
#include <vector>

namespace dh::physics {

// Bit n selects layer n (0 .. 31); "Walls" is layer 10, mask 1024.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
inline constexpr int kLayerCount = 32;

struct ColliderId {
  std::uint32_t index = 0xffffffffu;
  std::uint32_t generation = 0;  // tells a reused slot from the collider that held it before
  [[nodiscard]] bool valid() const { return index != 0xffffffffu; }
  auto operator<=>(const ColliderId&) const = default;
};

struct BoxShape {
  glm::vec2 halfExtents{0.5f, 0.5f};
  glm::vec2 center{0.0f, 0.0f};  // in the collider's frame
  float angle = 0.0f;            // relative to the collider
};

struct CircleShape {
  float radius = 0.5f;
  glm::vec2 center{0.0f, 0.0f};
};

// Convex, 3 to 8 vertices, in the collider's frame; either winding.
struct PolygonShape {
  std::vector<glm::vec2> vertices;
};

// Two-sided wall segments through the points (at least 2); a loop also joins the last to the first.
// Only the line itself is solid: a chain has no inside.
struct ChainShape {
  std::vector<glm::vec2> points;
  bool loop = false;
};

using Shape = std::variant<BoxShape, CircleShape, PolygonShape, ChainShape>;

enum class BodyKind {
  staticBody,      // never moves by itself; setTransform teleports it
  kinematic,       // moved by the game (setTransform or a velocity); pushes through everything
  velocityDriven,  // the boat: the game sets its velocity, solid colliders stop it; no gravity
};

struct ColliderDesc {
  Shape shape = BoxShape{};
  BodyKind kind = BodyKind::staticBody;
  glm::vec2 position{0.0f, 0.0f};
  float angle = 0.0f;
  bool isTrigger = false;  // reports contacts, stops nothing
  bool enabled = true;
  int layer = 0;
  std::string tag;               // e.g. "Player", "Building"; empty for none
  std::uint64_t userHandle = 0;  // the scene's own reference to its object; physics never reads it
  bool fixedRotation = true;     // velocity-driven bodies only; the game turns the boat itself
};

}  // namespace dh::physics
