#pragma once
// The navigation mesh of the real sea as the game asks it: built from the scene's obstacles (land,
// rocks, walls and every closed gate's barrier, the colliders of the surface's obstacle layers)
// when the world starts, and rebuilt where a barrier opened or closed. The bots sail on it, the
// income estimate and the temperature bake measure their ways with it.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/nav/nav_mesh.hpp"

namespace dh {
class Collider;
class SceneObject;
class ScenePhysics;
}  // namespace dh

namespace dh::game {

class SeaNavigation {
 public:
  // `surface` carries the NavSurface; the mesh lives in the physics binding, where the scene's
  // agents sail on it.
  SeaNavigation(ScenePhysics& physics, const SceneObject& surface);

  // A barrier that blocks the way while its collider is enabled and its object active: a gate's,
  // the start wall's. Its state is watched by refresh(); adding one twice is ignored.
  void addBarrier(Collider& barrier);
  [[nodiscard]] std::size_t barrierCount() const { return barriers_.size(); }

  // Builds the whole mesh from the scene as it is now (RebakeNavMesh). Errors are logged and the
  // old mesh stays.
  void rebakeNavMesh();
  // Rebuilds the tiles around every barrier that opened or closed since the last look; returns
  // whether the mesh changed. Cheap while nothing changed: one look at each barrier.
  bool refresh();

  [[nodiscard]] bool built() const;
  // Counts the mesh's builds, whole or in part; a path kept across a change compares it.
  [[nodiscard]] std::uint32_t version() const;
  // Tiles rebuilt by the last refresh() that changed the mesh (-1: a whole build).
  [[nodiscard]] int lastRebuiltTiles() const { return lastRebuiltTiles_; }

  // complete / partial / invalid, the corners and length(); invalid before the first build.
  [[nodiscard]] nav::NavPath findPath(const glm::vec3& from, const glm::vec3& to) const;
  void findPath(const glm::vec3& from, const glm::vec3& to, nav::NavPath& out) const;
  [[nodiscard]] const nav::NavMesh& mesh() const;

  // A mesh of its own over the same sea with every barrier passable, open or not (the temperature
  // bake measures the ways a player will sail once the gates are open). std::runtime_error when the
  // build fails.
  [[nodiscard]] std::unique_ptr<nav::NavMesh> bakeWithBarriersOpen() const;

 private:
  struct Barrier {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    bool blocking = false;  // as the mesh has it
  };
  [[nodiscard]] static bool blocks(const Barrier& barrier);
  // The barrier's rectangle on the plane, where it is now.
  static void boundsOf(const Barrier& barrier, glm::vec2& min, glm::vec2& max);

  ScenePhysics* physics_;
  const SceneObject* surface_;
  std::vector<Barrier> barriers_;
  int lastRebuiltTiles_ = 0;
};

}  // namespace dh::game
