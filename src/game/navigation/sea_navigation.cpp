/*
 * Keeps the sea's mesh, which lives in the scene's physics, in step with the barriers that open
 * and close. Each registered barrier remembers the state the mesh was last built with; refresh()
 * compares it with the state now and rebuilds the area of those that differ. Path queries go
 * straight to the physics' mesh once it is built. The physics, the surface and the barrier
 * colliders are held by plain pointer, so they must outlive this object.
 */
#include "game/navigation/sea_navigation.hpp"

#include <algorithm>
#include <exception>
#include <glm/geometric.hpp>

#include "engine/core/log.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/transform.hpp"

namespace dh::game {

SeaNavigation::SeaNavigation(ScenePhysics& physics, const SceneObject& surface)
    : physics_(&physics), surface_(&surface) {}

void SeaNavigation::addBarrier(Collider& barrier) {
  const bool known = std::any_of(barriers_.begin(), barriers_.end(),
                                 [&](const Barrier& b) { return b.collider == &barrier; });
  if (known) return;
  Barrier b{&barrier, &barrier.object(), false};
  // Starts from the state now, so that only a later change counts as a difference in refresh().
  b.blocking = blocks(b);
  barriers_.push_back(b);
}

bool SeaNavigation::blocks(const Barrier& barrier) {
  return barrier.collider->enabled && barrier.object->activeInHierarchy();
}

void SeaNavigation::boundsOf(const Barrier& barrier, glm::vec2& min, glm::vec2& max) {
  const Collider& c = *barrier.collider;
  const Transform& t = barrier.object->transform();
  const glm::vec3 scale = glm::abs(t.lossyScale());
  // The larger of the two plane scales serves both axes, so an unevenly scaled shape still fits
  // inside its circle.
  const float s = std::max(scale.x, scale.z);
  // A circle round the shape wherever it turns: the rebuild reaches a border beyond it anyway.
  float reach = 0.0f;
  switch (c.shape) {
    // Half the diagonal covers a box at any turn: a 3 by 4 box gives 2.5, and at scale 2 the
    // padded reach below is 6.
    case ColliderShape::box: reach = glm::length(c.size) * 0.5f; break;
    case ColliderShape::circle: reach = c.radius; break;
    case ColliderShape::polygon:
    case ColliderShape::edgeChain:
      // Points are measured from the shape's own origin, so the farthest one sets the radius; no
      // points leave it 0.
      for (glm::vec2 p : c.points) reach = std::max(reach, glm::length(p));
      break;
  }
  const glm::vec3 centre = t.position() + t.rotation() * glm::vec3(c.offset.x * scale.x, 0.0f, c.offset.y * scale.z);
  reach = reach * s + 1.0f;
  min = {centre.x - reach, centre.z - reach};
  max = {centre.x + reach, centre.z + reach};
}

void SeaNavigation::rebakeNavMesh() {
  try {
    physics_->rebakeNavMesh(*surface_);
    // The whole build took in every barrier, so the remembered states must follow or refresh()
    // would rebuild them again.
    for (Barrier& b : barriers_) b.blocking = blocks(b);
    lastRebuiltTiles_ = -1;
  } catch (const std::exception& e) {
    log::error("navigation: the sea's mesh was not built: {}", e.what());
  }
}

bool SeaNavigation::refresh() {
  if (!physics_->navMesh().built()) return false;
  bool any = false;
  glm::vec2 min{0.0f}, max{0.0f};
  for (Barrier& b : barriers_) {
    if (blocks(b) == b.blocking) continue;
    glm::vec2 lo, hi;
    boundsOf(b, lo, hi);
    // The first changed barrier sets the rectangle and later ones widen it: two gates far apart
    // give one area that spans both.
    min = any ? glm::min(min, lo) : lo;
    max = any ? glm::max(max, hi) : hi;
    any = true;
  }
  if (!any) return false;
  try {
    lastRebuiltTiles_ = physics_->rebakeNavMeshArea(*surface_, min, max);
    // Only after the rebuild succeeded, since a state stored earlier would hide the change from
    // the next try.
    for (Barrier& b : barriers_) b.blocking = blocks(b);
  } catch (const std::exception& e) {
    // The old mesh stays; the barriers keep their old state here, so the next frame tries again.
    log::error("navigation: the sea's mesh was not rebuilt after a gate changed: {}", e.what());
    return false;
  }
  return true;
}

bool SeaNavigation::built() const {
  return physics_->navMesh().built();
}

std::uint32_t SeaNavigation::version() const {
  return physics_->navMesh().version();
}

const nav::NavMesh& SeaNavigation::mesh() const {
  return physics_->navMesh();
}

nav::NavPath SeaNavigation::findPath(const glm::vec3& from, const glm::vec3& to) const {
  nav::NavPath path;
  findPath(from, to, path);
  return path;
}

void SeaNavigation::findPath(const glm::vec3& from, const glm::vec3& to, nav::NavPath& out) const {
  if (!built()) {
    out.status = nav::PathStatus::invalid;
    out.corners.clear();
    return;
  }
  physics_->navMesh().findPath(from, to, out);
}

std::unique_ptr<nav::NavMesh> SeaNavigation::bakeWithBarriersOpen() const {
  std::vector<const Collider*> passable;
  passable.reserve(barriers_.size());
  // Every known barrier is passed as passable whatever its state, and the result goes into a new
  // mesh, not the one agents use.
  for (const Barrier& b : barriers_) passable.push_back(b.collider);
  auto mesh = std::make_unique<nav::NavMesh>();
  mesh->build(physics_->navInput(*surface_, passable), physics_->navSettings(*surface_));
  return mesh;
}

}  // namespace dh::game
