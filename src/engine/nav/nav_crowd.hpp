#pragma once
// Agents that sail on a navigation mesh (the bots). update(dt) moves them; the scene reads their
// positions back every frame. A rebuilt mesh is picked up by the agents at their next use: each keeps
// its position and destination. Main thread only.
#include <compare>
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>

#include "engine/nav/nav_mesh.hpp"

namespace dh::nav {

struct AgentId {
  std::uint32_t index = 0xffffffffu;
  std::uint32_t generation = 0;
  [[nodiscard]] bool valid() const { return index != 0xffffffffu; }
  auto operator<=>(const AgentId&) const = default;
};

struct AgentParams {
  float radius = 2.0f;  // at most the mesh's agent radius
  float height = 2.0f;
  float speed = 10.0f;  // units per second
  float acceleration = 40.0f;
};

class NavCrowd {
 public:
  explicit NavCrowd(const NavMesh& mesh, int maxAgents = 64);
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // The agent starts at the mesh point nearest to `position`; std::runtime_error when there is none or
  // the crowd is full. A stale id passed to any call below is std::out_of_range (removeAgent ignores it).
  AgentId addAgent(const glm::vec3& position, const AgentParams& params = {});
  void removeAgent(AgentId id);
  [[nodiscard]] bool contains(AgentId id) const;

  // Starts sailing to the mesh point nearest to `target`; the path is computed during update(), so
  // pathPending() holds until then. False (and the agent keeps its course) when no water is near.
  bool setDestination(AgentId id, const glm::vec3& target);
  [[nodiscard]] glm::vec3 destination(AgentId id) const;
  [[nodiscard]] bool pathPending(AgentId id) const;
  // A path from the agent's position; the agent's course does not change.
  [[nodiscard]] NavPath calculatePath(AgentId id, const glm::vec3& target) const;
  void stop(AgentId id);

  void setSpeed(AgentId id, float speed);
  [[nodiscard]] float speed(AgentId id) const;
  [[nodiscard]] glm::vec3 position(AgentId id) const;
  [[nodiscard]] glm::vec3 velocity(AgentId id) const;
  // The velocity the agent wants this frame along its path, before it is limited by acceleration.
  [[nodiscard]] glm::vec3 desiredVelocity(AgentId id) const;
  // Moves the agent without sailing (respawn, teleport); its destination is kept.
  void warp(AgentId id, const glm::vec3& position);

  void update(float dt);
  // Agents that steered round the others in the last update: those sailing with another agent
  // near. Alone, or parked, an agent follows its path without the costly velocity sampling.
  [[nodiscard]] int avoidingAgents() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dh::nav
