/*
 * Mirrors the colliders and nav agents of live scene objects into a flat physics world and a crowd
 * on a navigation mesh, and writes the results back to the transforms. Scene x and z become the
 * plane's x and y; heights stay with the scene. As the graph's observer it binds parts when
 * objects come to life and lets them go when objects are destroyed, while moves and activity
 * changes set a flag for the next push. A step pushes colliders, steps the world, reads dynamic
 * bodies back, delivers triggers and then moves the agents.
 */
#include "engine/scene/scene_physics.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/nav_agent.hpp"
#include "engine/scene/nav_surface.hpp"

namespace dh {

namespace {

// Objects are found again by their id; a destroyed object's id finds nothing.
std::uint64_t handleOf(ObjectId id) {
  // Index in the upper half, generation in the lower: index 5 with generation 2 gives
  // 0x0000000500000002. objectIdOf takes it apart the same way, so the two must change together.
  return (std::uint64_t{id.index} << 32) | id.generation;
}
ObjectId objectIdOf(std::uint64_t handle) {
  return {static_cast<std::uint32_t>(handle >> 32), static_cast<std::uint32_t>(handle & 0xffffffffu)};
}
// 0 stays "unbound" in the part.
std::uint64_t partHandleOf(physics::ColliderId id) {
  // The halves lie the other way round from handleOf, so the two kinds of handle cannot be
  // exchanged. Adding 1 keeps index 0, generation 0 off the unbound value; index 3, generation 1
  // gives 0x100000004.
  return ((std::uint64_t{id.generation} << 32) | id.index) + 1;
}

glm::vec2 planeOf(const glm::vec3& p) {
  return {p.x, p.z};
}

// Counter-clockwise from +x towards +z: where the object's own x axis points on the plane.
float planeAngleOf(const Transform& t) {
  glm::vec3 right = t.right();
  return std::atan2(right.z, right.x);
}

// Turns the way planeAngleOf measures: (1, 0) by a quarter turn gives (0, 1), that is from +x to
// +z.
glm::vec2 rotated(glm::vec2 v, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// A dynamic scene body becomes a velocity-driven one: pushCollider hands over its velocity each
// frame and readBack fetches what the step made of it.
physics::BodyKind physicsKind(BodyKind body) {
  switch (body) {
    case BodyKind::kinematicBody:
      return physics::BodyKind::kinematic;
    case BodyKind::dynamicBody:
      return physics::BodyKind::velocityDriven;
    case BodyKind::staticBody:
      break;
  }
  return physics::BodyKind::staticBody;
}

// The scale is worked into the shape itself, since the world is given only a position and an
// angle. A negative scale flips the offset but not the extents: box size (4, 2), offset (1, 1),
// scale (2, -1) gives half extents (4, 1) around (2, -1).
physics::Shape shapeOf(const Collider& c, glm::vec2 scale) {
  glm::vec2 offset = c.offset * scale;
  switch (c.shape) {
    case ColliderShape::box:
      return physics::BoxShape{glm::abs(c.size * scale) * 0.5f, offset, 0.0f};
    case ColliderShape::circle:
      // A circle cannot stretch into an ellipse, so the larger axis wins: radius 1 under scale (2,
      // 3) becomes 3.
      return physics::CircleShape{c.radius * std::max(std::abs(scale.x), std::abs(scale.y)), offset};
    case ColliderShape::polygon: {
      physics::PolygonShape p;
      // The points take the offset in before scaling, as this shape is given no separate centre.
      for (glm::vec2 v : c.points) p.vertices.push_back((v + c.offset) * scale);
      return p;
    }
    case ColliderShape::edgeChain: {
      physics::ChainShape chain;
      for (glm::vec2 v : c.points) chain.points.push_back((v + c.offset) * scale);
      return chain;
    }
  }
  return physics::CircleShape{};
}

// Whether `shape` is what shapeOf(c, scale) would make, without making it (polygons and chains
// would allocate their points every frame).
bool shapeMatches(const Collider& c, glm::vec2 scale, const physics::Shape& shape) {
  // These comparisons are exact and repeat the arithmetic of shapeOf term by term. A change to one
  // needs the same change in the other, or unchanged colliders would look different at each push
  // and have their shapes remade.
  glm::vec2 offset = c.offset * scale;
  auto samePoints = [&](const std::vector<glm::vec2>& made) {
    if (made.size() != c.points.size()) return false;
    for (std::size_t i = 0; i < made.size(); ++i)
      if (made[i] != (c.points[i] + c.offset) * scale) return false;
    return true;
  };
  switch (c.shape) {
    case ColliderShape::box: {
      const auto* b = std::get_if<physics::BoxShape>(&shape);
      return b != nullptr && b->halfExtents == glm::abs(c.size * scale) * 0.5f && b->center == offset &&
             b->angle == 0.0f;
    }
    case ColliderShape::circle: {
      const auto* circle = std::get_if<physics::CircleShape>(&shape);
      return circle != nullptr &&
             circle->radius == c.radius * std::max(std::abs(scale.x), std::abs(scale.y)) &&
             circle->center == offset;
    }
    case ColliderShape::polygon: {
      const auto* p = std::get_if<physics::PolygonShape>(&shape);
      return p != nullptr && samePoints(p->vertices);
    }
    case ColliderShape::edgeChain: {
      const auto* chain = std::get_if<physics::ChainShape>(&shape);
      return chain != nullptr && !chain->loop && samePoints(chain->points);
    }
  }
  return false;
}

// The part's own tag wins over the object's. The result refers to one of the two strings, so
// neither may go away while it is in use.
const std::string& effectiveTag(const Collider& c, const SceneObject& o) {
  return c.tag.empty() ? o.tag : c.tag;
}

bool activeCollider(const Collider& c, const SceneObject& o) {
  return c.enabled && o.activeInHierarchy();
}

// Moves two poses' worth of float noise (matrix round trips) apart from a real move.
constexpr float kPoseTolerance = 1e-4f;
bool moved(glm::vec2 a, glm::vec2 b) {
  return glm::length(a - b) > kPoseTolerance;
}

// A scale read back from a turning object's matrix wobbles in its last bits; a shape is made anew
// only for a real change of scale, so that a fish turning as it swims keeps its fixture.
constexpr float kScaleTolerance = 1e-5f;
bool scaleChanged(glm::vec2 now, glm::vec2 made) {
  // The tolerance is absolute for made scales up to 1 and relative above: 0.00001 at scale 0.5,
  // 0.001 at scale 100. It is measured from the scale the shape was made with, so slow growth adds
  // up and is noticed in the end.
  return std::abs(now.x - made.x) > kScaleTolerance * std::max(1.0f, std::abs(made.x)) ||
         std::abs(now.y - made.y) > kScaleTolerance * std::max(1.0f, std::abs(made.y));
}

// Chains are lines; the water loses a strip this wide around them.
constexpr float kChainHalfWidth = 0.5f;

// Adds a collider's shape to the obstacles in plane coordinates: local points are turned by the
// angle first and then shifted by the position. A box, circle or polygon gives one obstacle, a
// chain one thin box for each segment that has a length.
void addObstacles(const physics::Shape& shape, glm::vec2 position, float angle,
                  std::vector<nav::Obstacle>& out) {
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, physics::BoxShape>) {
          out.emplace_back(
              std::in_place_type<nav::BoxObstacle>,
              nav::BoxObstacle{position + rotated(s.center, angle), s.halfExtents, angle + s.angle});
        } else if constexpr (std::is_same_v<T, physics::CircleShape>) {
          out.emplace_back(std::in_place_type<nav::CircleObstacle>,
                           nav::CircleObstacle{position + rotated(s.center, angle), s.radius});
        } else if constexpr (std::is_same_v<T, physics::PolygonShape>) {
          nav::PolygonObstacle p;
          for (glm::vec2 v : s.vertices) p.points.push_back(position + rotated(v, angle));
          out.emplace_back(std::in_place_type<nav::PolygonObstacle>, std::move(p));
        } else {
          std::size_t n = s.points.size();
          // An open chain has one segment fewer than points; a loop also joins the last point to
          // the first, which the modulo below reaches. Four points give 3 segments open and 4 as a
          // loop.
          std::size_t segments = s.loop ? n : n - 1;
          for (std::size_t i = 0; i < segments; ++i) {
            glm::vec2 a = position + rotated(s.points[i], angle);
            glm::vec2 b = position + rotated(s.points[(i + 1) % n], angle);
            glm::vec2 d = b - a;
            float length = glm::length(d);
            // Two equal points in a row span no line and have no direction for the box.
            if (length <= 0.0f) continue;
            // The half width is added at both ends too, so that neighbouring boxes overlap where
            // the chain bends. A segment 4 long becomes a box 5 long and 1 wide.
            out.emplace_back(std::in_place_type<nav::BoxObstacle>,
                             nav::BoxObstacle{(a + b) * 0.5f,
                                              {length * 0.5f + kChainHalfWidth, kChainHalfWidth},
                                              std::atan2(d.y, d.x)});
          }
        }
      },
      shape);
}

}  // namespace

// Objects already live are bound by walking the graph here; later ones arrive through objectsLive
// and partAdded.
ScenePhysics::ScenePhysics(SceneGraph& graph, int maxAgents) : graph_(&graph), crowd_(mesh_, maxAgents) {
  graph_->setObserver(this);
  graph_->setPhysics(this);
  for (Transform* root : graph_->roots()) {
    auto bindTree = [this](auto& self, SceneObject& o) -> void {
      // The walk ends at an object that is not live, without looking at its children.
      if (!o.isLive()) return;
      bindObject(o);
      for (Transform* c : o.transform().children()) self(self, c->object());
    };
    bindTree(bindTree, root->object());
  }
}

ScenePhysics::~ScenePhysics() {
  graph_->setObserver(nullptr);
  if (graph_->physics() == this) graph_->setPhysics(nullptr);
  // The parts belong to their objects and may live on, so each goes back to its unbound value: 0
  // for a collider, -1 for an agent.
  for (auto& [handle, b] : colliders_) b.part->physicsHandle = 0;
  for (auto& [handle, a] : agents_) a.part->navigationHandle = -1;
}

// --- binding

void ScenePhysics::objectsLive(std::span<SceneObject* const> objects) {
  for (SceneObject* o : objects) bindObject(*o);
}

void ScenePhysics::partAdded(SceneObject& object, Part& part) {
  if (auto* c = dynamic_cast<Collider*>(&part)) bindCollider(object, *c);
  if (auto* a = dynamic_cast<NavAgent*>(&part)) bindAgent(object, *a);
}

// Announcing an object twice changes nothing for parts already bound, since bindCollider and
// bindAgent return early for those.
void ScenePhysics::bindObject(SceneObject& object) {
  for (const auto& part : object.parts()) partAdded(object, *part);
}

void ScenePhysics::bindCollider(SceneObject& object, Collider& part) {
  // A copy of a bound part arrives with its original's handle.
  if (auto it = colliders_.find(part.physicsHandle); it != colliders_.end() && it->second.part == &part)
    return;
  // Cleared before anything can fail, so that a part the world refuses ends up unbound instead of
  // naming its original's collider.
  part.physicsHandle = 0;
  BoundCollider b;
  b.part = &part;
  b.object = object.id();
  b.trigger = part.isTrigger;
  b.body = static_cast<int>(part.body);
  b.enabled = activeCollider(part, object);
  b.layer = part.layer;
  // A layer name goes before the number. It is looked up only here: while a name is set, the
  // pushes leave the layer alone. An unknown name is reported and the number is used.
  if (!part.layerName.empty()) {
    b.layer = world_.layerOf(part.layerName);
    if (b.layer < 0) {
      log::error("object \"{}\", component \"Collider\", field \"layerName\": no layer is called \"{}\"",
                 object.path(), part.layerName);
      b.layer = part.layer;
    }
  }
  b.tag = effectiveTag(part, object);
  b.shapeScale = planeOf(object.transform().lossyScale());
  b.shape = shapeOf(part, b.shapeScale);
  b.position = planeOf(object.transform().position());
  b.angle = planeAngleOf(object.transform());

  physics::ColliderDesc desc;
  desc.shape = b.shape;
  desc.kind = physicsKind(part.body);
  desc.position = b.position;
  desc.angle = b.angle;
  desc.isTrigger = part.isTrigger;
  desc.enabled = b.enabled;
  desc.layer = b.layer;
  desc.tag = b.tag;
  desc.userHandle = handleOf(object.id());
  try {
    b.id = world_.create(desc);
  } catch (const std::invalid_argument& e) {
    log::error("object \"{}\", component \"Collider\": {}", object.path(), e.what());
    return;
  }
  if (part.body == BodyKind::dynamicBody) world_.setVelocity(b.id, planeOf(part.velocity));
  part.physicsHandle = partHandleOf(b.id);
  // The lists below keep pointers to this entry, so colliders_ must leave its elements in place
  // while others are added or erased.
  BoundCollider& bound = colliders_.emplace(part.physicsHandle, std::move(b)).first->second;
  bound.owner = &object;
  notePushed(bound);
  // The entry knows its own place in order_, which lets unbindCollider take it out without a
  // search.
  bound.order = order_.size();
  order_.push_back(&bound);
  if (part.body == BodyKind::dynamicBody) dynamic_.push_back(&bound);
  // byObject_ is indexed by the object's slot, so index 7 needs 8 places. Each place heads a chain
  // through nextOnObject, with the newest collider in front.
  std::uint32_t slot = object.id().index;
  if (byObject_.size() <= slot) byObject_.resize(slot + 1, nullptr);
  bound.nextOnObject = byObject_[slot];
  byObject_[slot] = &bound;
  graph_->watchPose(object, true);
}

void ScenePhysics::unbindCollider(std::uint64_t handle) {
  auto it = colliders_.find(handle);
  if (it == colliders_.end()) return;
  BoundCollider& b = it->second;
  // The exits reported by destroy() may be delivered after the entry is erased, and
  // deliverTriggers still has to know whether this collider was a trigger.
  goneTriggers_[handle] = b.trigger;
  world_.destroy(b.id);  // reports its exits now
  b.part->physicsHandle = 0;
  // Out of the flat list (the last one takes its place), the dynamic list and the object's chain.
  order_.back()->order = b.order;
  // In {A, B, C, D}, taking out B leaves {A, D, C} with D's order set to 1. If b is itself the
  // last one, it is written onto its own place and dropped.
  order_[b.order] = order_.back();
  order_.pop_back();
  if (b.body == static_cast<int>(BodyKind::dynamicBody)) std::erase(dynamic_, &b);
  // link is the pointer that leads to the current entry, either the head of the chain or a
  // nextOnObject, so the first and the later ones are unlinked in the same way.
  BoundCollider** link = &byObject_[b.object.index];
  while (*link != nullptr && *link != &b) link = &(*link)->nextOnObject;
  if (*link == &b) *link = b.nextOnObject;
  // With its last collider gone the object's pose need not be heard any more. This reads b and so
  // has to come before the erase.
  if (byObject_[b.object.index] == nullptr && b.owner != nullptr) graph_->watchPose(*b.owner, false);
  colliders_.erase(it);
}

// The table knows only the index, so the full id is compared: an object with the same index but
// another generation must not get these colliders. The caller follows nextOnObject for the rest.
ScenePhysics::BoundCollider* ScenePhysics::collidersOf(const SceneObject& object) const {
  std::uint32_t slot = object.id().index;
  if (slot >= byObject_.size()) return nullptr;
  BoundCollider* first = byObject_[slot];
  return first != nullptr && first->object == object.id() ? first : nullptr;
}

void ScenePhysics::poseChanged(SceneObject& object) {
  // Only a flag is set; the pose itself is read at the next push, so several moves in one frame
  // cost one update.
  for (BoundCollider* b = collidersOf(object); b != nullptr; b = b->nextOnObject) b->touched = true;
}

void ScenePhysics::activeChanged(SceneObject& object) {
  // An object's active flag counts for everything below it, so the colliders of its descendants
  // have to be looked at again as well.
  touchSubtree(object);
}

void ScenePhysics::touchSubtree(SceneObject& object) {
  for (BoundCollider* b = collidersOf(object); b != nullptr; b = b->nextOnObject) b->touched = true;
  for (Transform* c : object.transform().children()) touchSubtree(c->object());
}

void ScenePhysics::objectDestroying(SceneObject& object) {
  bool hadCollider = false;
  for (const auto& part : object.parts()) {
    if (auto* c = dynamic_cast<Collider*>(part.get()); c != nullptr && c->physicsHandle != 0) {
      // The part is compared as well as the handle: a copy may still carry its original's handle
      // and must not take the original's collider away.
      if (auto it = colliders_.find(c->physicsHandle); it != colliders_.end() && it->second.part == c) {
        unbindCollider(c->physicsHandle);
        hadCollider = true;
      }
    }
    if (auto* a = dynamic_cast<NavAgent*>(part.get()); a != nullptr && a->navigationHandle >= 0) {
      auto it = agents_.find(a->navigationHandle);
      if (it != agents_.end() && it->second.part == a) {
        // An agent that has not joined the crowd has an entry here but no valid crowd id.
        if (it->second.id.valid()) crowd_.removeAgent(it->second.id);
        agents_.erase(it);
      }
      a->navigationHandle = -1;
    }
  }
  // Both sides of the exits are still whole now; after this call one of them is gone.
  if (hadCollider && !delivering_) deliverTriggers();
}

// --- the frame

bool ScenePhysics::partChanged(const BoundCollider& b) const {
  // Layer and tag are compared with what the world was given, the other fields with the copies
  // from notePushed. Trigger and body changes are missing here because pushColliders deals with
  // them first, and moves come in through touched.
  const Collider& c = *b.part;
  return c.enabled != b.partEnabled || c.shape != b.partShape || c.size != b.partSize || c.radius != b.partRadius ||
         c.offset != b.partOffset || c.points != b.partPoints || (c.layerName.empty() && c.layer != b.layer) ||
         effectiveTag(c, *b.owner) != b.tag;
}

void ScenePhysics::notePushed(BoundCollider& b) {
  const Collider& c = *b.part;
  b.partEnabled = c.enabled;
  b.partShape = c.shape;
  b.partSize = c.size;
  b.partRadius = c.radius;
  b.partOffset = c.offset;
  // Dynamic bodies pass here each frame while enabled, so the points are copied only when they
  // differ.
  if (c.points != b.partPoints) b.partPoints = c.points;
  b.touched = false;
}

void ScenePhysics::pushCollider(BoundCollider& b) {
  ++collidersPushed_;
  SceneObject* o = b.owner;
  Collider& c = *b.part;
  const Transform& t = o->transform();
  // Reading the pose makes it fresh again, so that its next change is heard (see watchPose).
  static_cast<void>(t.localToWorldMatrix());
  bool enabled = activeCollider(c, *o);
  // A collider that is off is only disabled in the world. Its recorded shape, layer, tag and pose
  // keep their old values, so the differences are still found when it is switched on again.
  if (!enabled) {
    if (b.enabled) world_.setEnabled(b.id, false);
    b.enabled = false;
    notePushed(b);
    return;  // the rest catches up when it comes back
  }
  // The fields are checked at the scale the shape was made with, not at today's: the exact
  // comparison would take a wobble in the scale for a new shape.
  if (glm::vec2 scale = planeOf(t.lossyScale());
      scaleChanged(scale, b.shapeScale) || !shapeMatches(c, b.shapeScale, b.shape)) {
    ++shapesRemade_;
    physics::Shape shape = shapeOf(c, scale);
    b.shapeScale = scale;
    try {
      world_.setShape(b.id, shape);
    } catch (const std::invalid_argument& e) {
      log::error("object \"{}\", component \"Collider\": {}", o->path(), e.what());
    }
    b.shape = std::move(shape);  // a bad shape is reported once, not every frame
  }
  if (c.layerName.empty() && c.layer != b.layer) {
    try {
      world_.setLayer(b.id, c.layer);
      b.layer = c.layer;
    } catch (const std::invalid_argument& e) {
      log::error("object \"{}\", component \"Collider\", field \"layer\": {}", o->path(), e.what());
      // The part gets the layer in effect back; otherwise the difference would remain and the
      // error would be logged at each push.
      c.layer = b.layer;
    }
  }
  if (const std::string& tag = effectiveTag(c, *o); tag != b.tag) {
    world_.setTag(b.id, tag);
    b.tag = tag;
  }
  glm::vec2 position = planeOf(t.position());
  float angle = planeAngleOf(t);
  // A difference within the tolerance is not recorded either, so slow drift adds up: at 0.00004 a
  // push, the third one reaches 0.00012 and is sent.
  if (moved(position, b.position) || std::abs(angle - b.angle) > kPoseTolerance) {
    world_.setTransform(b.id, position, angle);
    b.position = position;
    b.angle = angle;
  }
  if (c.body == BodyKind::dynamicBody) world_.setVelocity(b.id, planeOf(c.velocity));
  // Switched on last, when shape, layer, tag and pose are up to date, so that it does not come
  // back with old ones.
  if (!b.enabled) world_.setEnabled(b.id, true);
  b.enabled = true;
  notePushed(b);
}

void ScenePhysics::pushColliders() {
  // Only what changed reaches the world: colliders whose object moved or changed its activity
  // (heard as it happens), whose part's fields differ from the last push, and the dynamic bodies,
  // which take their velocity every frame. Kind changes need a new collider; collect first, the
  // lists change under them.
  remade_.clear();
  for (std::size_t i = 0; i < order_.size(); ++i) {
    BoundCollider& b = *order_[i];
    if (b.part->isTrigger != b.trigger || static_cast<int>(b.part->body) != b.body) {
      remade_.emplace_back(b.object, b.part);
      continue;
    }
    if (b.touched || b.body == static_cast<int>(BodyKind::dynamicBody) || partChanged(b)) pushCollider(b);
  }
  for (auto [id, part] : remade_) {
    unbindCollider(part->physicsHandle);
    // The part is bound anew, with a new handle and a place at the end of order_.
    if (SceneObject* o = graph_->get(id)) bindCollider(*o, *part);
  }
}

void ScenePhysics::readBack() {
  for (BoundCollider* bound : dynamic_) {
    BoundCollider& b = *bound;
    if (!b.enabled) continue;
    SceneObject* o = b.owner;
    glm::vec2 p = world_.position(b.id);
    glm::vec3 world = o->transform().position();
    // The object keeps its own height, and a difference within the tolerance leaves the transform
    // untouched. The angle is not read back.
    if (moved(p, planeOf(world))) o->transform().setPosition({p.x, world.y, p.y});
    // Recording the world's own position keeps the next push from sending the body's movement back
    // as if the game had moved it.
    b.position = p;
    glm::vec2 v = world_.velocity(b.id);
    // The next push sends this velocity again, so a body whose velocity nobody sets goes on with
    // what the step left it. The vertical part is set to zero.
    b.part->velocity = {v.x, 0.0f, v.y};
  }
}

void ScenePhysics::deliverTriggers() {
  std::span<const physics::TriggerEvent> pending = world_.triggerEvents();
  // Copied and cleared before the first callback: events that callbacks cause, such as the exits
  // of a destroyed object, gather in the world instead of changing the list being walked.
  events_.assign(pending.begin(), pending.end());
  world_.clearTriggerEvents();
  // While this is set, objectDestroying does not start a delivery of its own, which would
  // overwrite events_ in the middle of the loop.
  delivering_ = true;
  auto isTrigger = [this](physics::ColliderId id) {
    std::uint64_t h = partHandleOf(id);
    if (auto it = colliders_.find(h); it != colliders_.end()) return it->second.trigger;
    auto gone = goneTriggers_.find(h);
    return gone != goneTriggers_.end() && gone->second;
  };
  auto tell = [](SceneObject& receiver, physics::TriggerPhase phase, SceneObject& other) {
    // By index: a callback may add behaviours.
    for (std::size_t i = 0; i < receiver.behaviours().size(); ++i) {
      // The vector holds pointers, so b stays where it is even if the callback makes the vector
      // grow.
      Behaviour& b = *receiver.behaviours()[i];
      if (!b.enabled) continue;
      switch (phase) {
        case physics::TriggerPhase::enter:
          b.onTriggerEnter(other);
          break;
        case physics::TriggerPhase::stay:
          b.onTriggerStay(other);
          break;
        case physics::TriggerPhase::exit:
          b.onTriggerExit(other);
          break;
      }
    }
  };
  for (const physics::TriggerEvent& e : events_) {
    // Objects stay whole until the end of the frame; one released before its events came has none.
    SceneObject* trigger = objectOf(e.triggerHandle);
    SceneObject* other = objectOf(e.otherHandle);
    if (trigger == nullptr || other == nullptr) continue;
    tell(*trigger, e.phase, *other);
    // Two triggers report the pair from each side; each side hears it once, from its own event.
    if (!isTrigger(e.other)) tell(*other, e.phase, *trigger);
  }
  delivering_ = false;
  events_.clear();
  goneTriggers_.clear();
}

// The order matters: the world has to see this frame's poses before it steps, and callbacks should
// find objects where the step left them. Agents move last, so a collider on an agent's object
// follows at the next push.
void ScenePhysics::step(float dt) {
  pushColliders();
  world_.step(dt);
  readBack();
  deliverTriggers();
  updateAgents(dt);
}

// --- queries

SceneObject* ScenePhysics::objectOf(std::uint64_t userHandle) const {
  // Null for a destroyed object, and also for one that exists but is not live.
  SceneObject* o = graph_->get(objectIdOf(userHandle));
  return o != nullptr && o->isLive() ? o : nullptr;
}

SceneHit ScenePhysics::toSceneHit(const physics::RayHit& hit, const glm::vec3& origin,
                                  const glm::vec3& direction) const {
  SceneHit out;
  if (!hit.hit()) return out;
  out.object = objectOf(hit.userHandle);
  if (out.object == nullptr) return out;
  if (auto it = colliders_.find(partHandleOf(hit.collider)); it != colliders_.end())
    out.collider = it->second.part;
  out.distance = hit.distance;
  float planeLength = glm::length(glm::vec2(direction.x, direction.z));
  // The distance is taken along the plane, so the height follows from the slope of the ray. From y
  // = 10 along (3, -1, 4) the plane length is 5, and a hit at distance 20 lies at 10 - 20 / 5 = 6.
  // A vertical ray has no slope to use and keeps the origin's height.
  float height = planeLength > 0.0f ? origin.y + direction.y / planeLength * hit.distance : origin.y;
  out.point = {hit.point.x, height, hit.point.y};
  out.normal = {hit.normal.x, 0.0f, hit.normal.y};
  out.isTrigger = hit.isTrigger;
  return out;
}

SceneHit ScenePhysics::rayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                               physics::LayerMask mask, physics::TriggerQuery triggers) const {
  return toSceneHit(world_.rayCast(physics::rayOnPlane(origin, direction, maxDistance, mask, triggers)),
                    origin, direction);
}

SceneHit ScenePhysics::lineCast(const glm::vec3& from, const glm::vec3& to, physics::LayerMask mask,
                                physics::TriggerQuery triggers) const {
  // The unnormalized difference will do as a direction, since toSceneHit uses only the ratio of
  // its height to its plane length.
  return toSceneHit(world_.lineCast(planeOf(from), planeOf(to), mask, triggers), from, to - from);
}

SceneHit ScenePhysics::capsuleCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                   float maxDistance, physics::LayerMask mask,
                                   physics::TriggerQuery triggers) const {
  // Both ends of the capsule are the origin, so what sweeps over the plane is a circle.
  physics::CircleCastCommand command =
      physics::capsuleOnPlane(origin, origin, radius, direction, maxDistance, mask, triggers);
  return toSceneHit(world_.circleCast(command), origin, direction);
}

std::size_t ScenePhysics::overlapCircle(const glm::vec3& center, float radius, physics::LayerMask mask,
                                        std::vector<SceneObject*>& out,
                                        physics::TriggerQuery triggers) const {
  out.clear();
  std::vector<physics::ColliderId> found;
  world_.overlapCircle(planeOf(center), radius, mask, triggers, found);
  for (physics::ColliderId id : found) {
    SceneObject* o = objectOf(world_.userHandle(id));
    // An object with several colliders in the circle is listed once, so the result counts objects
    // and not colliders.
    if (o != nullptr && std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
  }
  return out.size();
}

// --- navigation

void ScenePhysics::bindAgent(SceneObject& object, NavAgent& part) {
  // This only files the part. The crowd agent is made in updateAgents, once there is a mesh and
  // the object is active.
  if (auto it = agents_.find(part.navigationHandle); it != agents_.end() && it->second.part == &part) return;
  BoundAgent a;
  a.part = &part;
  a.object = object.id();
  part.navigationHandle = nextAgentHandle_++;
  agents_.emplace(part.navigationHandle, a);
}

// Null for a part outside the crowd: not joined yet, switched off, refused by the crowd, or a copy
// still carrying its original's handle.
const ScenePhysics::BoundAgent* ScenePhysics::boundAgent(const NavAgent& agent) const {
  auto it = agents_.find(agent.navigationHandle);
  return it != agents_.end() && it->second.part == &agent && it->second.id.valid() ? &it->second : nullptr;
}

bool ScenePhysics::agentBound(const NavAgent& agent) const {
  return boundAgent(agent) != nullptr;
}

nav::SeaInput ScenePhysics::navInput(const SceneObject& surface, std::span<const Collider* const> passable) {
  const auto* s = surface.part<NavSurface>();
  if (s == nullptr)
    throw std::invalid_argument(fmt::format("rebake: object \"{}\" has no NavSurface", surface.path()));
  // Each name sets one bit, so layers 0 and 3 give binary 1001. An empty list leaves the mask at 0
  // and the area without obstacles.
  physics::LayerMask mask = 0;
  for (const std::string& name : s->obstacleLayers) {
    int layer = world_.layerOf(name);
    if (layer < 0)
      throw std::invalid_argument(
          fmt::format("rebake: object \"{}\", component \"NavSurface\", field "
                      "\"obstacleLayers\": no layer is called \"{}\"",
                      surface.path(), name));
    mask |= physics::LayerMask{1} << layer;
  }
  pushColliders();  // the obstacles where their objects are now
  const Transform& t = surface.transform();
  glm::vec2 center = planeOf(t.position());
  // The rectangle stays parallel to the axes; the surface's rotation is not used. Size (10, 6) at
  // scale (2, 1) around (0, 0) reaches from (-10, -3) to (10, 3).
  glm::vec2 half = glm::abs(s->size * planeOf(t.lossyScale())) * 0.5f;
  nav::SeaInput input;
  input.min = center - half;
  input.max = center + half;
  input.height = t.position().y;
  // In the order the colliders were bound, so that a bake does not depend on the map's order.
  for (const BoundCollider* b : order_) {
    if (b == nullptr || !b->enabled || b->trigger || (mask & (physics::LayerMask{1} << b->layer)) == 0)
      continue;
    if (std::find(passable.begin(), passable.end(), b->part) != passable.end()) continue;
    addObstacles(b->shape, b->position, b->angle, input.obstacles);
  }
  return input;
}

nav::NavSettings ScenePhysics::navSettings(const SceneObject& surface) const {
  const auto* s = surface.part<NavSurface>();
  if (s == nullptr)
    throw std::invalid_argument(fmt::format("rebake: object \"{}\" has no NavSurface", surface.path()));
  nav::NavSettings settings;
  settings.agentRadius = s->agentRadius;
  settings.cellSize = s->cellSize;
  settings.minIslandArea = s->minIslandArea;
  return settings;
}

void ScenePhysics::rebakeNavMesh(const SceneObject& surface) {
  nav::SeaInput input = navInput(surface);
  mesh_.build(input, navSettings(surface));
}

int ScenePhysics::rebakeNavMeshArea(const SceneObject& surface, glm::vec2 areaMin, glm::vec2 areaMax) {
  nav::SeaInput input = navInput(surface);
  nav::NavSettings settings = navSettings(surface);
  // An area can be rebuilt only in a mesh made with the same settings. Without one the whole
  // surface is built, and -1 tells the caller so.
  if (!mesh_.built() || !(settings.agentRadius == mesh_.settings().agentRadius &&
                          settings.cellSize == mesh_.settings().cellSize &&
                          settings.minIslandArea == mesh_.settings().minIslandArea)) {
    mesh_.build(input, settings);
    return -1;
  }
  return mesh_.rebuildArea(input, areaMin, areaMax);
}

nav::NavPath ScenePhysics::findPath(const glm::vec3& from, const glm::vec3& to) const {
  if (!mesh_.built()) return {};
  return mesh_.findPath(from, to);
}

nav::NavPath ScenePhysics::calculatePath(const NavAgent& agent, const glm::vec3& target) const {
  const BoundAgent* a = boundAgent(agent);
  if (a == nullptr) return {};
  return crowd_.calculatePath(a->id, target);
}

void ScenePhysics::warp(NavAgent& agent, const glm::vec3& position) {
  // The object moves in any case; an agent outside the crowd will join from the new place.
  agent.object().transform().setPosition(position);
  auto it = agents_.find(agent.navigationHandle);
  if (it == agents_.end() || it->second.part != &agent || !it->second.id.valid()) return;
  crowd_.warp(it->second.id, position);
  it->second.lastPosition = crowd_.position(it->second.id);
}

void ScenePhysics::stop(NavAgent& agent) {
  // Cleared even when the agent is outside the crowd, or it would set out for its old destination
  // on joining.
  agent.hasDestination = false;
  agent.destinationRequested = false;
  agent.pathPending = false;
  if (const BoundAgent* a = boundAgent(agent)) crowd_.stop(a->id);
}

// Works in two passes around the crowd's update: the first lets agents join or leave and hands
// over what the game changed, the second writes positions, velocities and headings back. Nothing
// happens until a mesh is built.
void ScenePhysics::updateAgents(float dt) {
  if (!mesh_.built() || agents_.empty()) return;
  for (auto& [handle, a] : agents_) {
    SceneObject* o = graph_->get(a.object);
    NavAgent& part = *a.part;
    bool active = part.enabled && o->activeInHierarchy();
    if (!active) {
      if (a.id.valid()) crowd_.removeAgent(a.id);
      // Without an id the agent joins anew when it becomes active again, from wherever its object
      // is then.
      a.id = {};
      continue;
    }
    glm::vec3 at = o->transform().position();
    if (!a.id.valid()) {
      // A refused agent tries again only on a new mesh version or from another place, so the
      // warning is not logged each frame.
      if (a.joinFailed && a.meshVersion == mesh_.version() && !moved(planeOf(at), planeOf(a.lastPosition)))
        continue;
      nav::AgentParams params;
      // The mesh leaves room for its own agent radius, so a larger agent is cut down to it: radius
      // 2 on a mesh made for 1.5 joins with 1.5.
      params.radius = std::min(part.radius, mesh_.settings().agentRadius);
      params.speed = part.speed;
      params.acceleration = part.acceleration;
      a.meshVersion = mesh_.version();
      a.lastPosition = at;
      try {
        a.id = crowd_.addAgent(at, params);
      } catch (const std::exception& e) {
        a.joinFailed = true;
        log::warning("object \"{}\", component \"NavAgent\": {}", o->path(), e.what());
        continue;
      }
      a.joinFailed = false;
      a.lastPosition = crowd_.position(a.id);
      // A destination set before joining, or kept from before the agent was switched off, has to
      // be requested again, as the new crowd agent knows nothing of it.
      if (part.hasDestination) part.destinationRequested = true;
    } else if (moved(planeOf(at), planeOf(a.lastPosition))) {
      crowd_.warp(a.id, at);  // the game moved the object
    }
    if (crowd_.speed(a.id) != part.speed) crowd_.setSpeed(a.id, std::max(0.0f, part.speed));
    if (part.destinationRequested) {
      part.destinationRequested = false;
      if (!crowd_.setDestination(a.id, part.destination)) part.pathPending = false;
    }
  }
  crowd_.update(dt);
  for (auto& [handle, a] : agents_) {
    if (!a.id.valid()) continue;
    NavAgent& part = *a.part;
    Transform& t = graph_->get(a.object)->transform();
    glm::vec3 p = crowd_.position(a.id);
    glm::vec3 world = t.position();
    t.setPosition({p.x, world.y, p.z});  // heights stay with the scene
    // Noted so that the next frame does not take the crowd's own movement for a move by the game
    // and warp the agent.
    a.lastPosition = p;
    part.velocity = crowd_.velocity(a.id);
    part.desiredVelocity = crowd_.desiredVelocity(a.id);
    part.pathPending = crowd_.pathPending(a.id);
    // Measured on the plane, to the destination the crowd holds and not the one in the part. A
    // stoppingDistance of 0 turns this early stop off.
    if (part.hasDestination && !part.pathPending && part.stoppingDistance > 0.0f &&
        glm::length(planeOf(p) - planeOf(crowd_.destination(a.id))) <= part.stoppingDistance) {
      crowd_.stop(a.id);
    }
    // Turn the bow towards the course, no faster than angularSpeed.
    glm::vec2 v = planeOf(part.velocity);
    // At almost no speed the velocity gives no steady direction, so the heading stays.
    if (glm::length(v) > 0.01f && part.angularSpeed > 0.0f) {
      glm::vec3 forward = t.forward();
      float current = std::atan2(forward.x, forward.z);
      // v.y holds scene z, so both angles run from +z towards +x, the way a turn about the y axis
      // does.
      float wanted = std::atan2(v.x, v.y);
      // Brings the difference to the shorter way round. From 170 to -170 degrees it is -340, which
      // becomes +20; at angularSpeed 90 and dt 0.1 the turn is limited to 9 degrees, giving 179.
      float diff = std::remainder(wanted - current, 2.0f * glm::pi<float>());
      float maxTurn = glm::radians(part.angularSpeed) * dt;
      float yaw = current + std::clamp(diff, -maxTurn, maxTurn);
      // The rotation is replaced by a pure turn about y, so any tilt the object had is lost.
      t.setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
    }
  }
}

}  // namespace dh
