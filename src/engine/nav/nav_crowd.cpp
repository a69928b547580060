/*
 * Keeps a table of agents beside a Detour crowd, so that an id stays usable while the crowd
 * underneath is thrown away and made again. Calls on an agent go through a check of the id and
 * then sync(), which compares the mesh's version with the one the crowd was made for. update()
 * syncs, picks the agents that sample for avoidance and steps the crowd; positions and velocities
 * are read straight from Detour's agents. Speed and destination live in the table too, because a
 * fresh crowd is filled from it.
 */
#include "engine/nav/nav_crowd.hpp"

#include <DetourCrowd.h>
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/nav/detail/nav_mesh_impl.hpp"

namespace dh::nav {

struct NavCrowd::Impl {
  struct Agent {
    bool alive = false;
    // Goes up when the slot is freed, so older ids stop matching once it is reused: slot 3 removed
    // at generation 0 comes back as {3, 1}, and {3, 0} is refused.
    std::uint32_t generation = 0;
    // Slot in the dtCrowd, not the index in `agents`. A rebuild or a warp may change it.
    int crowdIndex = -1;
    AgentParams params;
    bool avoiding = false;  // steers round its neighbours (DT_CROWD_OBSTACLE_AVOIDANCE) this update
    bool hasDestination = false;
    glm::vec3 destination{0.0f};
    // Not current from frame to frame: sync() refreshes it from the old crowd just before that
    // crowd is freed.
    glm::vec3 position{0.0f};  // kept for a rebuild of the mesh under the agent
  };

  // Held by reference, so the mesh has to outlive the crowd.
  const NavMesh& mesh;
  int maxAgents;
  dtCrowd* crowd = nullptr;
  std::uint32_t meshVersion = 0;
  std::vector<Agent> agents;
  int avoiding = 0;  // agents that steered round others in the last update

  Impl(const NavMesh& m, int max) : mesh(m), maxAgents(max) {}
  ~Impl() { dtFreeCrowd(crowd); }

  const NavMesh::Impl& meshImpl() const { return *mesh.impl_; }

  // Both ranges grow with the radius: at the default of 2 an agent looks 24 units around for
  // neighbours and optimises its path over 60. Detour takes the whole set at once, so a caller
  // that changes one value must also pass the agent's present avoidance choice.
  static dtCrowdAgentParams crowdParams(const AgentParams& p, bool avoid = false) {
    dtCrowdAgentParams c{};
    c.radius = p.radius;
    c.height = p.height;
    c.maxAcceleration = p.acceleration;
    c.maxSpeed = p.speed;
    c.collisionQueryRange = p.radius * 12.0f;
    c.pathOptimizationRange = p.radius * 30.0f;
    c.separationWeight = 2.0f;
    c.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (avoid) c.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    c.obstacleAvoidanceType = 0;
    c.queryFilterType = 0;
    return c;
  }

  // Follows the mesh: a rebuilt mesh gets a fresh crowd, and every agent is put back where it was,
  // still heading for its destination.
  void sync() {
    const NavMesh::Impl& m = meshImpl();
    // A partial rebuild of the mesh raises the version as well, so it also leads to a fresh crowd.
    if (crowd && meshVersion == m.version) return;
    if (!m.mesh) throw std::logic_error("navigation agents: the navigation mesh is not built");
    // Has to run before the old crowd is freed, which holds the only current positions. On the
    // first call there is no crowd and nothing to read.
    for (Agent& a : agents) {
      if (a.alive && crowd && a.crowdIndex >= 0) {
        const float* p = crowd->getAgent(a.crowdIndex)->npos;
        a.position = {p[0], p[1], p[2]};
      }
    }
    dtFreeCrowd(crowd);
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(maxAgents, m.settings.agentRadius, m.mesh)) {
      throw std::runtime_error("navigation agents: could not set up the crowd");
    }
    // Detour's default velocity sampling (7 directions, 2 rings, 5 refinements) stays: a coarser
    // one (5, 2, 2) was a third of the cost but left three catcher bots stalled for good in the
    // lagoon (CatcherBots.ALagoonFishedByBotsForTenMinutesStillHoldsItsFish).
    meshVersion = m.version;
    for (Agent& a : agents) {
      if (!a.alive) continue;
      // The parameters below leave avoidance out. The flag must say the same, or chooseAvoidance()
      // would see no change and never switch it on.
      a.avoiding = false;
      dtCrowdAgentParams p = crowdParams(a.params);
      a.crowdIndex = crowd->addAgent(&a.position.x, &p);
      // Looked up again from the point, since polygon references of the old mesh mean nothing in
      // the new one.
      if (a.hasDestination) requestTarget(a, a.destination);
    }
  }

  // The velocity sampling round the others is most of a crowd update, so an agent samples only
  // while it sails (it wanted at least a tenth of its speed last update) with another agent within
  // its query range. Alone it follows its corridor, which keeps it off the coasts already, and a
  // parked agent is only pushed apart from the others (separation).
  void chooseAvoidance() {
    avoiding = 0;
    for (Agent& a : agents) {
      if (!a.alive || a.crowdIndex < 0) continue;
      const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex);
      // Compared as squares, without the vertical part. At speed 10 a tenth is 1 unit per second,
      // so the squared wish must exceed 1.
      const float wanted = ag->dvel[0] * ag->dvel[0] + ag->dvel[2] * ag->dvel[2];
      const float tenth = 0.1f * a.params.speed;
      const bool avoid = ag->nneis > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID && wanted > tenth * tenth;
      if (avoid) ++avoiding;
      if (avoid == a.avoiding) continue;
      a.avoiding = avoid;
      dtCrowdAgentParams p = crowdParams(a.params, avoid);
      crowd->updateAgentParameters(a.crowdIndex, &p);
    }
  }

  // Even the const getters come through here, so reading a position can rebuild the crowd. The id
  // is checked first, so a stale one throws without a sync. The reference points into `agents` and
  // does not survive an append.
  Agent& agent(AgentId id) {
    if (!id.valid() || id.index >= agents.size() || !agents[id.index].alive ||
        agents[id.index].generation != id.generation) {
      throw std::out_of_range("navigation agents: no such agent");
    }
    sync();
    return agents[id.index];
  }

  const dtCrowdAgent* crowdAgent(const Agent& a) const { return crowd->getAgent(a.crowdIndex); }

  // Stores the snapped point, so destination() tells where the agent really heads. The fields
  // change only once Detour has accepted the request; a refusal leaves the earlier ones.
  bool requestTarget(Agent& a, const glm::vec3& target) {
    if (a.crowdIndex < 0) return false;
    dtPolyRef ref;
    glm::vec3 on;
    if (!meshImpl().nearest(target, ref, on)) return false;
    if (!crowd->requestMoveTarget(a.crowdIndex, ref, &on.x)) return false;
    a.hasDestination = true;
    a.destination = on;
    return true;
  }
};

// No dtCrowd is made here; the first use does it, so the mesh may be built later than this object.
NavCrowd::NavCrowd(const NavMesh& mesh, int maxAgents) : impl_(std::make_unique<Impl>(mesh, maxAgents)) {
  if (maxAgents <= 0) throw std::invalid_argument("navigation agents: the crowd needs room for one agent");
}

NavCrowd::~NavCrowd() = default;

AgentId NavCrowd::addAgent(const glm::vec3& position, const AgentParams& params) {
  impl_->sync();
  // The mesh keeps its own agent radius from the coasts, so a wider agent would overlap them. The
  // small margin absorbs float rounding.
  if (params.radius > impl_->meshImpl().settings.agentRadius + 1e-4f) {
    throw std::invalid_argument(fmt::format("navigation agents: radius {} is larger than the mesh's {}",
                                            params.radius, impl_->meshImpl().settings.agentRadius));
  }
  dtPolyRef ref;
  glm::vec3 on;
  if (!impl_->meshImpl().nearest(position, ref, on)) {
    throw std::runtime_error(
        fmt::format("navigation agents: no water near ({}, {}, {})", position.x, position.y, position.z));
  }
  auto free =
      std::find_if(impl_->agents.begin(), impl_->agents.end(), [](const auto& a) { return !a.alive; });
  std::uint32_t index = static_cast<std::uint32_t>(free - impl_->agents.begin());
  // Decided before the append, which invalidates `free`.
  const bool appended = free == impl_->agents.end();
  if (appended) impl_->agents.emplace_back();
  dtCrowdAgentParams crowdParams = Impl::crowdParams(params);
  int crowdIndex = impl_->crowd->addAgent(&on.x, &crowdParams);
  if (crowdIndex < 0) {
    // Only a slot appended by this call is dropped; a reused one is still marked dead and stays
    // for the next agent.
    if (appended) impl_->agents.pop_back();
    throw std::runtime_error("navigation agents: the crowd is full");
  }
  Impl::Agent& a = impl_->agents[index];
  a.alive = true;
  a.crowdIndex = crowdIndex;
  a.params = params;
  a.avoiding = false;
  a.hasDestination = false;
  a.position = on;
  a.destination = on;
  return {index, a.generation};
}

void NavCrowd::removeAgent(AgentId id) {
  if (!contains(id)) return;
  Impl::Agent& a = impl_->agent(id);
  if (a.crowdIndex >= 0) impl_->crowd->removeAgent(a.crowdIndex);
  // Saved before the reset below, which would put the generation back to 0 and let old ids match
  // again.
  std::uint32_t generation = a.generation + 1;
  a = Impl::Agent{};
  a.generation = generation;
}

bool NavCrowd::contains(AgentId id) const {
  return id.valid() && id.index < impl_->agents.size() && impl_->agents[id.index].alive &&
         impl_->agents[id.index].generation == id.generation;
}

bool NavCrowd::setDestination(AgentId id, const glm::vec3& target) {
  return impl_->requestTarget(impl_->agent(id), target);
}

glm::vec3 NavCrowd::destination(AgentId id) const {
  return impl_->agent(id).destination;
}

bool NavCrowd::pathPending(AgentId id) const {
  const Impl::Agent& a = impl_->agent(id);
  unsigned char state = impl_->crowdAgent(a)->targetState;
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

NavPath NavCrowd::calculatePath(AgentId id, const glm::vec3& target) const {
  NavPath path;
  impl_->meshImpl().findPath(position(id), target, path);
  return path;
}

void NavCrowd::stop(AgentId id) {
  Impl::Agent& a = impl_->agent(id);
  impl_->crowd->resetMoveTarget(a.crowdIndex);
  // Without this a later warp or mesh rebuild would send the agent off to its old destination.
  a.hasDestination = false;
  a.destination = position(id);
}

void NavCrowd::setSpeed(AgentId id, float speed) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(speed >= 0.0f)) throw std::invalid_argument("navigation agents: speed must not be negative");
  Impl::Agent& a = impl_->agent(id);
  a.params.speed = speed;
  dtCrowdAgentParams p = Impl::crowdParams(a.params, a.avoiding);
  impl_->crowd->updateAgentParameters(a.crowdIndex, &p);
}

float NavCrowd::speed(AgentId id) const {
  return impl_->agent(id).params.speed;
}

glm::vec3 NavCrowd::position(AgentId id) const {
  const float* p = impl_->crowdAgent(impl_->agent(id))->npos;
  return {p[0], p[1], p[2]};
}

glm::vec3 NavCrowd::velocity(AgentId id) const {
  const float* v = impl_->crowdAgent(impl_->agent(id))->vel;
  return {v[0], v[1], v[2]};
}

glm::vec3 NavCrowd::desiredVelocity(AgentId id) const {
  const float* v = impl_->crowdAgent(impl_->agent(id))->dvel;
  return {v[0], v[1], v[2]};
}

void NavCrowd::warp(AgentId id, const glm::vec3& position) {
  Impl::Agent& a = impl_->agent(id);
  dtPolyRef ref;
  glm::vec3 on;
  if (!impl_->meshImpl().nearest(position, ref, on)) {
    throw std::runtime_error(
        fmt::format("navigation agents: no water near ({}, {}, {})", position.x, position.y, position.z));
  }
  // Detour moves an agent only by re-adding it; the crowd slot may change, the id does not.
  impl_->crowd->removeAgent(a.crowdIndex);
  a.avoiding = false;
  dtCrowdAgentParams p = Impl::crowdParams(a.params);
  a.crowdIndex = impl_->crowd->addAgent(&on.x, &p);
  a.position = on;
  // Removing the agent from the crowd dropped its target, so the course is requested again from
  // the new place.
  if (a.hasDestination) impl_->requestTarget(a, a.destination);
}

void NavCrowd::update(float dt) {
  // Comes before the test of dt, so a paused frame still picks up a rebuilt mesh.
  impl_->sync();
  if (dt <= 0.0f) return;
  impl_->chooseAvoidance();
  impl_->crowd->update(dt, nullptr);
}

int NavCrowd::avoidingAgents() const {
  return impl_->avoiding;
}

}  // namespace dh::nav
