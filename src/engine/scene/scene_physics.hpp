#pragma once
// The physics and navigation of a scene graph's objects. Every live object's `Collider` parts become
// colliders of one PhysicsWorld (world x, z on the plane; the object's id as the user handle) and its
// `NavAgent` parts agents of one NavCrowd; trigger contacts come back to the objects' behaviours and
// casts return scene objects, so the game never handles collider or agent ids.
//
// Per frame (the frame loop calls step()): static and kinematic colliders take their objects' poses,
// dynamic ones their velocities; the world steps; dynamic bodies move their objects; trigger events
// reach the behaviours; agents sail and move their objects.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/scene_graph.hpp"

namespace dh {

class Collider;
class NavAgent;

// What a cast hit; `object` is null when nothing was.
struct SceneHit {
  SceneObject* object = nullptr;
  Collider* collider = nullptr;  // the object's part that was hit
  float distance = 0.0f;         // on the plane
  glm::vec3 point{0.0f};         // on the cast's line, at the height it has there
  glm::vec3 normal{0.0f};        // horizontal, pointing back towards the caster
  bool isTrigger = false;
  [[nodiscard]] bool hit() const { return object != nullptr; }
  explicit operator bool() const { return hit(); }
};

class ScenePhysics final : public SceneObserver {
 public:
  // Binds every live object of `graph` now and every object that comes to life later.
  explicit ScenePhysics(SceneGraph& graph, int maxAgents = 64);
  ~ScenePhysics() override;
  ScenePhysics(const ScenePhysics&) = delete;
  ScenePhysics& operator=(const ScenePhysics&) = delete;

  // The layers underneath, for the engine (batched casts, layer names). Colliders and agents that
  // belong to objects are the binding's: change them through their parts.
  [[nodiscard]] physics::PhysicsWorld& world() { return world_; }
  [[nodiscard]] const physics::PhysicsWorld& world() const { return world_; }
  [[nodiscard]] const nav::NavMesh& navMesh() const { return mesh_; }
  [[nodiscard]] const nav::NavCrowd& crowd() const { return crowd_; }

  // One frame: push poses, step the world by dt, read the dynamic bodies back, deliver trigger
  // contacts, then move the agents.
  void step(float dt);

  // --- queries (3D in, the shadow on the plane cast; see physics_query.hpp)
  [[nodiscard]] physics::LayerMask layerMask(std::initializer_list<std::string_view> names) const {
    return world_.maskOf(names);
  }
  [[nodiscard]] SceneHit rayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                 physics::LayerMask mask = physics::kAllLayers,
                                 physics::TriggerQuery triggers = physics::TriggerQuery::collide) const;
  [[nodiscard]] SceneHit lineCast(const glm::vec3& from, const glm::vec3& to,
                                  physics::LayerMask mask = physics::kAllLayers,
                                  physics::TriggerQuery triggers = physics::TriggerQuery::collide) const;
  // An upright capsule (or sphere) of `radius` swept along direction.
  [[nodiscard]] SceneHit capsuleCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                     float maxDistance, physics::LayerMask mask = physics::kAllLayers,
                                     physics::TriggerQuery triggers = physics::TriggerQuery::collide) const;
  // Objects with a collider overlapping the circle, each once, into `out` (cleared first).
  std::size_t overlapCircle(const glm::vec3& center, float radius, physics::LayerMask mask,
                            std::vector<SceneObject*>& out,
                            physics::TriggerQuery triggers = physics::TriggerQuery::collide) const;
  // The object of a batched cast's hit (or any user handle of this world); null when gone.
  [[nodiscard]] SceneObject* objectOf(std::uint64_t userHandle) const;
  [[nodiscard]] SceneHit toSceneHit(const physics::RayHit& hit, const glm::vec3& origin,
                                    const glm::vec3& direction) const;

  // --- navigation
  // Builds the navigation mesh from the object's `NavSurface` (its rectangle, obstacle layers and
  // agent radius) minus the enabled solid colliders on those layers. Errors (no NavSurface, an
  // unknown layer, a failing build) throw, and the previous mesh stays. Agents waiting for a mesh
  // join it; agents already sailing keep their destinations.
  void rebakeNavMesh(const SceneObject& surface);
  // The same, rebuilding only the tiles of the mesh that a change inside the rectangle (x, z) can
  // reach (a gate's barrier that opened or closed); the whole mesh when there is none yet or the
  // surface's settings changed. Returns the tiles rebuilt, -1 for a whole build.
  int rebakeNavMeshArea(const SceneObject& surface, glm::vec2 areaMin, glm::vec2 areaMax);
  // What a bake of the surface reads: its rectangle minus the obstacles, leaving out the colliders
  // in `passable` (a mesh of its own, e.g. with every gate open); and its settings.
  [[nodiscard]] nav::SeaInput navInput(const SceneObject& surface,
                                       std::span<const Collider* const> passable = {});
  [[nodiscard]] nav::NavSettings navSettings(const SceneObject& surface) const;
  [[nodiscard]] nav::NavPath findPath(const glm::vec3& from, const glm::vec3& to) const;
  // A path from the agent's position (the agent's course does not change); invalid while unbound.
  [[nodiscard]] nav::NavPath calculatePath(const NavAgent& agent, const glm::vec3& target) const;
  // Moves the agent's object and its agent without sailing; its destination stays.
  void warp(NavAgent& agent, const glm::vec3& position);
  void stop(NavAgent& agent);
  [[nodiscard]] bool agentBound(const NavAgent& agent) const;

  // SceneObserver
  void objectsLive(std::span<SceneObject* const> objects) override;
  void partAdded(SceneObject& object, Part& part) override;
  void objectDestroying(SceneObject& object) override;
  void poseChanged(SceneObject& object) override;
  void activeChanged(SceneObject& object) override;

  // Colliders given to the world in the last frames' pushes (moved, reshaped, enabled or
  // disabled, re-tagged); an unchanged collider costs a glance at its part, no world call.
  [[nodiscard]] std::uint64_t collidersPushed() const { return collidersPushed_; }
  // How many times a bound collider's shape was made anew (its scale or shape fields changed).
  [[nodiscard]] std::uint64_t shapesRemade() const { return shapesRemade_; }

 private:
  struct BoundCollider {
    Collider* part = nullptr;
    SceneObject* owner = nullptr;  // stays valid: the binding lets go before the object goes
    ObjectId object;
    physics::ColliderId id;
    // What the collider was last given, so that only changes reach the world.
    bool trigger = false;
    int body = 0;
    bool enabled = true;
    int layer = 0;
    std::string tag;
    physics::Shape shape;
    glm::vec2 shapeScale{1.0f};  // the object's scale on the plane that `shape` was made for
    glm::vec2 position{0.0f};
    float angle = 0.0f;
    // The part's own fields at the last push: plain data that the game writes, compared each frame.
    bool partEnabled = true;
    ColliderShape partShape = ColliderShape::circle;
    glm::vec2 partSize{0.0f};
    float partRadius = 0.0f;
    glm::vec2 partOffset{0.0f};
    std::vector<glm::vec2> partPoints;
    // The object (or an ancestor) moved or changed its activity since the last push.
    bool touched = true;
    std::size_t order = 0;                  // place in order_
    BoundCollider* nextOnObject = nullptr;  // the object's other colliders
  };
  struct BoundAgent {
    NavAgent* part = nullptr;
    ObjectId object;
    nav::AgentId id;          // invalid while out of the crowd (no mesh yet, inactive, no water near)
    bool joinFailed = false;  // tried on this mesh at this position; retried when either changes
    std::uint32_t meshVersion = 0;
    glm::vec3 lastPosition{0.0f};
  };
  void bindObject(SceneObject& object);
  void bindCollider(SceneObject& object, Collider& part);
  void bindAgent(SceneObject& object, NavAgent& part);
  void unbindCollider(std::uint64_t handle);
  void pushCollider(BoundCollider& b);
  void pushColliders();
  [[nodiscard]] bool partChanged(const BoundCollider& b) const;
  void notePushed(BoundCollider& b);
  BoundCollider* collidersOf(const SceneObject& object) const;
  void touchSubtree(SceneObject& object);
  void readBack();
  void deliverTriggers();
  void updateAgents(float dt);
  [[nodiscard]] const BoundAgent* boundAgent(const NavAgent& agent) const;

  SceneGraph* graph_;
  physics::PhysicsWorld world_;
  nav::NavMesh mesh_;
  nav::NavCrowd crowd_;
  // By the part's physicsHandle.
  std::unordered_map<std::uint64_t, BoundCollider> colliders_;
  // The same colliders in a flat list for the frame's pass, and by the object's slot in the graph
  // (the first of the object's colliders) for pose and activity notices.
  std::vector<BoundCollider*> order_;
  std::vector<BoundCollider*> byObject_;
  std::vector<BoundCollider*> dynamic_;  // velocity-driven bodies: pushed and read back every frame
  std::vector<std::pair<ObjectId, Collider*>> remade_;  // reused each frame
  std::uint64_t collidersPushed_ = 0;
  std::uint64_t shapesRemade_ = 0;
  // Whether colliders unbound since the last delivery were triggers: their exits are still to come.
  std::unordered_map<std::uint64_t, bool> goneTriggers_;
  // By the part's navigationHandle.
  std::unordered_map<std::int64_t, BoundAgent> agents_;
  std::int64_t nextAgentHandle_ = 1;
  std::vector<physics::TriggerEvent> events_;  // reused each frame
  bool delivering_ = false;
};

}  // namespace dh
