#pragma once
// Internal to engine/nav: the Detour objects behind NavMesh, shared with NavCrowd. Never include it
// from outside this folder.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <optional>

#include "engine/nav/nav_mesh.hpp"

namespace dh::nav {

struct NavMesh::Impl {
  SeaInput input;
  NavSettings settings;
  bool hasInput = false;
  std::uint32_t version = 0;
  int polygons = 0;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;  // every area, every polygon

  ~Impl();
  void reset();
  [[nodiscard]] float searchRadius() const;
  // The polygon nearest to the point and the point on it, within the search box.
  // `q` asks instead of the mesh's own query (a NavQuery of another thread); null: the mesh's own.
  [[nodiscard]] bool nearest(const glm::vec3& point, dtPolyRef& ref, glm::vec3& onMesh,
                             dtNavMeshQuery* q = nullptr) const;
  void findPath(const glm::vec3& from, const glm::vec3& to, NavPath& out, dtNavMeshQuery* q = nullptr) const;
};

}  // namespace dh::nav
