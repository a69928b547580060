/*
 * Keeps a scene object's name, active flag, parts and behaviours, and passes changes on to the
 * graph once the object is live. Parent and child look-ups go through the transforms, which lead
 * back to their objects. A part or behaviour gets its back pointer before it is stored; on an
 * object that is not live, nothing more happens to it here. A behaviour's routines enter in
 * startRoutine and advance in stepRoutines until they are done or stopped.
 */
#include "engine/scene/scene_object.hpp"

#include "ecs/world.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_graph.hpp"

namespace dh {

SceneObject::SceneObject(SceneGraph& graph, ObjectId id, std::string name)
    : graph_(&graph), id_(id), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::parent() const {
  Transform* p = transform_.parent();
  return p != nullptr ? &p->object() : nullptr;
}

std::string SceneObject::path() const {
  std::string result = name_;
  for (const SceneObject* p = parent(); p != nullptr; p = p->parent()) result = p->name_ + "/" + result;
  return result;
}

SceneObject* SceneObject::find(std::string_view path) const {
  Transform* t = transform_.find(path);
  return t != nullptr ? &t->object() : nullptr;
}

SceneObject* SceneObject::findDescendant(std::string_view name) const {
  Transform* t = transform_.findDescendant(name);
  return t != nullptr ? &t->object() : nullptr;
}

bool SceneObject::activeInHierarchy() const {
  if (state_ != State::live) return false;
  for (const SceneObject* o = this; o != nullptr; o = o->parent())
    if (!o->active_) return false;
  return true;
}

void SceneObject::setName(std::string name) {
  name_ = std::move(name);
  ++graph_->structureVersion_;
}

void SceneObject::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (state_ == State::live) graph_->activeChanged(*this);
}

void SceneObject::attach(std::unique_ptr<Part> part) {
  part->object_ = this;
  Part& ref = *part;
  parts_.push_back(std::move(part));
  if (state_ != State::live) return;
  graph_->registerPart(ref);
  if (graph_->observer_ != nullptr) graph_->observer_->partAdded(*this, ref);
}

Behaviour& SceneObject::addBehaviour(std::unique_ptr<Behaviour> behaviour) {
  behaviour->object_ = this;
  Behaviour& ref = *behaviour;
  behaviours_.push_back(std::move(behaviour));
  if (state_ == State::live) {
    graph_->hierarchyChanged();
    // The object's providers share one entity, made only if none is alive yet. It is filled before
    // awake(), so awake() already finds the provider's part done.
    if (auto* provider = dynamic_cast<ProviderBase*>(&ref);
        provider != nullptr && graph_->world() != nullptr) {
      ecs::World& world = *graph_->world();
      if (!world.isAlive(entity_)) entity_ = world.create();
      provider->provide(world, entity_);
    }
    ref.awoken_ = true;
    ref.awake();
  }
  return ref;
}

Transform& Behaviour::transform() const {
  return object_->transform();
}
SceneGraph& Behaviour::graph() const {
  return object_->graph();
}

void Behaviour::startRoutine(Routine routine) {
  // A routine that is already done is not stored, so it costs no step later.
  routine.rethrow();
  if (!routine.done()) routines_.push_back(std::move(routine));
}

void Behaviour::stepRoutines(float dt) {
  // A routine may start another one (the vector grows) or stop them all (it empties): step each
  // routine outside the vector, by index, and drop what was stopped meanwhile.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    // size() is read again each turn, so a routine started by another one gets its first step in
    // this same call.
    Routine r = std::move(routines_[i]);
    std::uint64_t stops = routineStops_;
    r.step(dt);
    if (routineStops_ != stops) return;  // every routine of this frame's list is gone, r with it
    routines_[i] = std::move(r);
  }
  // Finished routines go after the loop, because erasing inside it would shift the indices still
  // to be stepped.
  std::erase_if(routines_, [](const Routine& r) { return r.done(); });
}

ecs::Entity ProviderBase::entity() const {
  return object().entity();
}
ecs::World* ProviderBase::world() const {
  return object().graph().world();
}

}  // namespace dh
