#pragma once
// The navigation mesh of the sea's water and path queries over it. The input is plain: a rectangle of
// sea surface and obstacles on it, in plane coordinates (x, z); an agent radius keeps paths that far
// from every obstacle and from the edge of the sea. Main thread only.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class dtNavMeshQuery;  // Detour's, kept out of this header

namespace dh::nav {

struct CircleObstacle {
  glm::vec2 center{0.0f, 0.0f};
  float radius = 1.0f;
};

struct BoxObstacle {
  glm::vec2 center{0.0f, 0.0f};
  glm::vec2 halfExtents{1.0f, 1.0f};
  float angle = 0.0f;  // radians, counter-clockwise from +x towards +z
};

// Convex; either winding. Concave land is built from several convex pieces.
struct PolygonObstacle {
  std::vector<glm::vec2> points;
};

using Obstacle = std::variant<CircleObstacle, BoxObstacle, PolygonObstacle>;

struct SeaInput {
  glm::vec2 min{0.0f, 0.0f};  // corners of the sea rectangle (x, z)
  glm::vec2 max{0.0f, 0.0f};
  float height = 0.0f;  // world y of the surface; paths and agents lie on it
  std::vector<Obstacle> obstacles;
};

struct NavSettings {
  float agentRadius = 2.0f;
  // Size of a voxel on the plane: smaller follows coasts more closely and builds more slowly.
  float cellSize = 1.0f;
  // Water smaller than this many square units that is cut off from the rest is dropped.
  float minIslandArea = 64.0f;
};

enum class PathStatus {
  complete,  // reaches the requested end
  partial,   // ends at the reachable point nearest to it
  invalid,   // start or end is not near the water
};

struct NavPath {
  PathStatus status = PathStatus::invalid;
  std::vector<glm::vec3> corners;  // start first; empty when invalid
  // Sum of the distances between consecutive corners; 0 with fewer than two.
  [[nodiscard]] float length() const;
};

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Builds (or rebuilds) the mesh. Bad input is std::invalid_argument; a failure of the builder is
  // std::runtime_error, and the previous mesh stays.
  void build(const SeaInput& input, const NavSettings& settings);
  // Builds again from the last input, e.g. after the scene changed what the input describes.
  void rebuild();
  // Rebuilds from `input` only the tiles that a change inside the rectangle (x, z) can reach; the
  // rest of the mesh stays as it is. The input must describe the same sea rectangle and height as
  // the mesh (its obstacles may differ), else, or without a mesh, the whole mesh is built. Returns
  // the number of tiles rebuilt, -1 for a whole build. Errors as build(); the old mesh stays.
  int rebuildArea(const SeaInput& input, glm::vec2 areaMin, glm::vec2 areaMax);
  [[nodiscard]] bool built() const;
  // Counts builds; agents follow a rebuilt mesh by comparing it.
  [[nodiscard]] std::uint32_t version() const;
  [[nodiscard]] const NavSettings& settings() const;
  [[nodiscard]] int polygonCount() const;

  // A point counts as near the water when the mesh lies within this many units of it on the plane
  // (and within 10 in height).
  [[nodiscard]] float searchRadius() const;
  [[nodiscard]] NavPath findPath(const glm::vec3& from, const glm::vec3& to) const;
  // The same into `out`, reusing its storage.
  void findPath(const glm::vec3& from, const glm::vec3& to, NavPath& out) const;
  [[nodiscard]] std::optional<glm::vec3> nearestPoint(const glm::vec3& point) const;

 private:
  friend class NavCrowd;
  friend class NavQuery;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A path query over a built mesh with its own search state, so that several threads can ask the
// same mesh at once (one query each) while nobody rebuilds it. A rebuilt mesh needs new queries:
// asking an old one throws std::logic_error.
class NavQuery {
 public:
  explicit NavQuery(const NavMesh& mesh);
  ~NavQuery();
  NavQuery(const NavQuery&) = delete;
  NavQuery& operator=(const NavQuery&) = delete;

  // As NavMesh::findPath.
  void findPath(const glm::vec3& from, const glm::vec3& to, NavPath& out) const;

 private:
  const NavMesh::Impl* mesh_;
  std::uint32_t version_;
  ::dtNavMeshQuery* query_ = nullptr;
};

}  // namespace dh::nav
