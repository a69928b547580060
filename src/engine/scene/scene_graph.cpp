/*
 * Owns scene objects in numbered slots and takes them from creation through coming to life to
 * destruction. Objects are either created live, staged and later activated or discarded, or copied
 * from an original; staged roots and copies both pass through comeToLife, which registers parts,
 * makes entities, tells the observer and then runs awake steps. destroy only queues an id, and
 * flushDestroyed does the tearing down, so pointers held during a frame outlast a destroy call.
 * Version counters and a stale flag record changes, and updateBehaviours rebuilds its flat list
 * only when that flag is set.
 */
#include "engine/scene/scene_graph.hpp"

#include <algorithm>
#include <stdexcept>

#include "ecs/world.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/canvas.hpp"

namespace dh {

// A null `types` selects the shared registry, so types_ is set either way. The scratch map gets
// its registry and graph once here; copyToLife merely clears it between copies.
SceneGraph::SceneGraph(ecs::World* world, const SceneTypes* types)
    : world_(world), types_(types != nullptr ? types : &SceneTypes::shared()) {
  scratchMap_.types = types_;
  scratchMap_.graph = this;
}

SceneGraph::~SceneGraph() {
  // Children before parents (widgets live in their parent's widget), without destroy steps: the
  // world may be gone already.
  auto releaseSubtree = [this](auto& self, SceneObject& o) -> void {
    // Each child is unlinked from both sides before it is released, so no transform is left
    // pointing at a freed one.
    while (!o.transform_.children_.empty()) {
      SceneObject& child = o.transform_.children_.back()->object();
      o.transform_.children_.pop_back();
      child.transform_.parent_ = nullptr;
      self(self, child);
    }
    release(o);
  };
  // Tops of trees are found by their missing parent rather than through roots_, because templates
  // and objects still loading are not in roots_ and must be freed too. Slots emptied along the way
  // are skipped.
  for (Slot& slot : slots_)
    if (slot.object && slot.object->transform_.parent_ == nullptr)
      releaseSubtree(releaseSubtree, *slot.object);
}

SceneObject* SceneGraph::widgetOwner(const ui::Widget* widget) const {
  auto it = widgetOwners_.find(widget);
  return it != widgetOwners_.end() ? it->second : nullptr;
}

ui::Canvas& SceneGraph::offscreenCanvas() {
  if (!offscreen_) offscreen_ = std::make_unique<ui::Canvas>();
  return *offscreen_;
}

// Takes the most recently freed slot, or adds one at the end. The object lives on the heap, so its
// address holds when slots_ grows. It is not yet in roots_ or under a parent: the caller links it.
SceneObject& SceneGraph::allocate(std::string name) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.object = std::make_unique<SceneObject>(*this, ObjectId{index, slot.generation}, std::move(name));
  return *slot.object;
}

// Frees the object and retires its id. The caller must already have unlinked it from its parent,
// roots_ and templates_, since none of them is touched here. The id is copied first because
// reset() destroys the object that holds it.
void SceneGraph::release(SceneObject& object) {
  ObjectId id = object.id_;
  Slot& slot = slots_[id.index];
  if (object.state_ == SceneObject::State::live) --liveCount_;
  ++structureVersion_;
  slot.object.reset();
  // Makes old ids fail in get(): after slot 3 with generation 1 is released, its next object is
  // {3, 2}, and a kept {3, 1} finds nothing.
  ++slot.generation;
  free_.push_back(id.index);
}

SceneObject* SceneGraph::get(ObjectId id) const {
  if (id.index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[id.index];
  return slot.generation == id.generation ? slot.object.get() : nullptr;
}

// Counts the object as live at once and skips comeToLife, as there are no parts or behaviours to
// register or awake yet. The observer gets no objectsLive call from here.
SceneObject& SceneGraph::create(std::string name, Transform* parent) {
  SceneObject& o = allocate(std::move(name));
  ++liveCount_;
  if (parent != nullptr) {
    o.sceneName_ = parent->object().sceneName_;
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
  } else {
    roots_.push_back(&o.transform_);
  }
  o.transform_.markStale();
  hierarchyChanged();
  return o;
}

// A staged object is neither counted as live nor put in roots_, even without a parent, so find and
// the frame's update do not meet it. activateStaged adds the root later.
SceneObject& SceneGraph::createStaged(std::string name, Transform* parent, bool asTemplate,
                                      std::string sceneName) {
  SceneObject& o = allocate(std::move(name));
  o.state_ = asTemplate ? SceneObject::State::templateData : SceneObject::State::loading;
  o.sceneName_ = std::move(sceneName);
  if (parent != nullptr) {
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
  }
  o.transform_.markStale();
  return o;
}

// Call this after parent_ has changed, with `wasRoot` telling whether there was no parent before.
// Objects that are not live are left alone, because roots_ holds live roots only.
void SceneGraph::reparented(SceneObject& object, bool wasRoot) {
  if (object.state_ != SceneObject::State::live) return;
  activityChanged();
  ++orderVersion_;
  bool isRoot = object.transform_.parent_ == nullptr;
  if (wasRoot && !isRoot) std::erase(roots_, &object.transform_);
  if (!wasRoot && isRoot) roots_.push_back(&object.transform_);
}

// Matches one path segment per level: "Sea/Rock 1" looks for a root "Sea", then asks it for "Rock
// 1". If that root has no such child, the next root named "Sea" is tried, so duplicate names do
// not hide a match.
SceneObject* SceneGraph::find(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Transform* root : roots_) {
    if (root->object().name() != first) continue;
    if (slash == std::string_view::npos) return &root->object();
    if (SceneObject* found = root->object().find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

// Searches in slot order, which is not hierarchy order: a new object in a reused low slot is found
// before older ones. Objects already marked for destruction are passed over.
SceneObject* SceneGraph::findWithTag(std::string_view tag) const {
  for (const Slot& slot : slots_)
    if (slot.object && slot.object->isLive() && !slot.object->destroyPending_ && slot.object->tag == tag)
      return slot.object.get();
  return nullptr;
}

// Walks backwards so that, among templates of the same name, the one added last is returned.
SceneObject* SceneGraph::findTemplate(std::string_view name) const {
  for (auto it = templates_.rbegin(); it != templates_.rend(); ++it)
    if ((*it)->name() == name) return *it;
  return nullptr;
}

void SceneGraph::addTemplateRoot(SceneObject& root) {
  templates_.push_back(&root);
}

// Lists a parent before its children and siblings in order. comeToLife keeps this order, so a
// parent awakes before its children.
void SceneGraph::collectSubtree(SceneObject& object, std::vector<SceneObject*>& out) {
  out.push_back(&object);
  for (Transform* c : object.transform_.children_) collectSubtree(c->object(), out);
}

void SceneGraph::validate(SceneObject& object) {
  for (auto& part : object.parts_)
    if (const SceneType* t = types_->find(typeid(*part)); t != nullptr && t->validate)
      t->validate(static_cast<Part*>(part.get()), object);
  for (auto& b : object.behaviours_)
    if (b->type_ != nullptr && b->type_->validate)
      b->type_->validate(static_cast<Behaviour*>(b.get()), object);
  for (Transform* c : object.transform_.children_) validate(c->object());
}

// Works in whole passes over the list, not object by object: all are live with their parts
// registered before any entity is made, and all entities exist before the observer or an awake
// step runs. Merging the passes would let an awake step see half-prepared neighbours.
void SceneGraph::comeToLife(std::span<SceneObject* const> objects) {
  hierarchyChanged();
  for (SceneObject* o : objects) {
    if (o->state_ != SceneObject::State::live) {
      o->state_ = SceneObject::State::live;
      ++liveCount_;
    }
    registerParts(*o);
  }
  // Every entity first, so that an awake step can find the others' components.
  if (world_ != nullptr) {
    for (SceneObject* o : objects) {
      for (auto& b : o->behaviours_) {
        auto* provider = dynamic_cast<ProviderBase*>(b.get());
        if (provider == nullptr) continue;
        // The entity is made on the first provider and shared by the object's other providers.
        // Objects without a provider get none.
        if (!world_->isAlive(o->entity_)) o->entity_ = world_->create();
        provider->provide(*world_, o->entity_);
      }
    }
  }
  if (observer_ != nullptr) observer_->objectsLive(objects);
  for (SceneObject* o : objects) {
    if (auto* emitter = o->part<ParticleEmitter>(); emitter != nullptr && emitter->playOnAwake)
      emitter->play();
    for (auto& part : o->parts_)
      if (auto* sound = dynamic_cast<SoundSource*>(part.get()); sound != nullptr && sound->playOnAwake)
        sound->play();
  }
  // By index, because an awake step may add behaviours to this object and move the vector's
  // storage. awoken_ is set before the call so that a nested pass cannot awake the same behaviour
  // twice.
  for (SceneObject* o : objects)
    for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
      Behaviour& b = *o->behaviours_[i];
      if (b.awoken_) continue;
      b.awoken_ = true;
      b.awake();
    }
}

void SceneGraph::activateStaged(std::span<SceneObject* const> roots) {
  scratchObjects_.clear();
  for (SceneObject* root : roots) {
    roots_.push_back(&root->transform_);
    collectSubtree(*root, scratchObjects_);
  }
  std::vector<SceneObject*> objects = scratchObjects_;  // awake steps may copy templates
  comeToLife(objects);
}

// The root leaves templates_ first, so findTemplate cannot return a freed object; for a root that
// is no template the erase does nothing. Staged objects are not live, so they go without observer
// calls or onDestroy steps.
void SceneGraph::discardStaged(std::span<SceneObject* const> roots) {
  for (SceneObject* root : roots) {
    std::erase(templates_, root);
    destroySubtreeNow(*root);
  }
}

// Copies depth first, recording each original and its copy in `map` and each copy in `made`,
// parents first. References in the clones are not redirected here; copyToLife does that once the
// whole subtree exists.
SceneObject& SceneGraph::copySubtree(const SceneObject& original, Transform* parent, RefMap& map,
                                     std::vector<SceneObject*>& made) {
  SceneObject& copy = allocate(original.name_);
  copy.state_ = SceneObject::State::loading;
  copy.tag = original.tag;
  copy.layer = original.layer;
  copy.active_ = original.active_;
  // The scene name comes from the new parent, and since children are copied with this copy as
  // their parent, it spreads down the whole subtree. Only a copy without a parent keeps the
  // original's.
  copy.sceneName_ = parent != nullptr ? parent->object().sceneName_ : original.sceneName_;
  copy.transform_.localPosition_ = original.transform_.localPosition_;
  copy.transform_.localRotation_ = original.transform_.localRotation_;
  copy.transform_.localScale_ = original.transform_.localScale_;
  copy.transform_.stale_ = true;
  if (parent != nullptr) {
    copy.transform_.parent_ = parent;
    parent->children_.push_back(&copy.transform_);
  }
  map.add(&original, &copy);
  made.push_back(&copy);
  copy.parts_.reserve(original.parts_.size());
  for (const auto& part : original.parts_) {
    auto clone = part->clone();
    clone->object_ = &copy;
    copy.parts_.push_back(std::move(clone));
  }
  copy.behaviours_.reserve(original.behaviours_.size());
  // The type's own copy hook goes before clone(). A behaviour that yields no clone is dropped, so
  // the copy may have fewer behaviours than the original.
  for (const auto& b : original.behaviours_) {
    std::unique_ptr<Behaviour> clone =
        b->type_ != nullptr && b->type_->copyBehaviour ? b->type_->copyBehaviour(*b) : b->clone();
    if (!clone) continue;
    clone->object_ = &copy;
    copy.behaviours_.push_back(std::move(clone));
  }
  copy.transform_.children_.reserve(original.transform_.children_.size());
  for (const Transform* c : original.transform_.children_)
    copySubtree(c->object(), &copy.transform_, map, made);
  return copy;
}

SceneObject& SceneGraph::instantiate(const SceneObject& original, Transform* parent) {
  return copyToLife(original, parent, nullptr, nullptr);
}

SceneObject& SceneGraph::instantiate(const SceneObject& original, const glm::vec3& position,
                                     const glm::quat& rotation, Transform* parent) {
  return copyToLife(original, parent, &position, &rotation);
}

// `position` and `rotation` come together or are both null: only `position` is checked before both
// are read. Null keeps the original's local pose.
SceneObject& SceneGraph::copyToLife(const SceneObject& original, Transform* parent, const glm::vec3* position,
                                    const glm::quat* rotation) {
  scratchMap_.clear();
  scratchObjects_.clear();
  SceneObject& copy = copySubtree(original, parent, scratchMap_, scratchObjects_);
  // Placed before coming to life, so that providers and awake steps see the final pose.
  if (position != nullptr) copy.transform_.setPositionAndRotation(*position, *rotation);
  if (parent == nullptr) roots_.push_back(&copy.transform_);
  // The list has parents first, so a parent's widget is bound before those of its children.
  for (SceneObject* o : scratchObjects_)
    if (auto* w = o->part<WidgetPart>()) w->bind();
  // References inside the copy point into the copy.
  for (SceneObject* o : scratchObjects_) {
    // This waits until every copy is in the map, as a reference may point to a sibling that was
    // copied later.
    for (auto& part : o->parts_)
      if (const SceneType* t = types_->find(typeid(*part)); t != nullptr && t->remapsReferences)
        types_->remap(*t, static_cast<Part*>(part.get()), scratchMap_);
    for (auto& b : o->behaviours_)
      if (b->type_ != nullptr && b->type_->remapsReferences)
        types_->remap(*b->type_, static_cast<Behaviour*>(b.get()), scratchMap_);
  }
  // Awake steps may copy more templates and reuse the scratch lists: hand them the list, take it back.
  std::vector<SceneObject*> made;
  // Leaves scratchObjects_ empty for nested copies. The map needs no such care, since its last use
  // for this copy is above.
  made.swap(scratchObjects_);
  comeToLife(made);
  made.clear();
  // Keeps the larger buffer for next time: if `made` has room for 64 and a nested copy left room
  // for 8, the 64 goes back.
  if (scratchObjects_.capacity() < made.capacity()) scratchObjects_.swap(made);
  return copy;
}

SceneObject& SceneGraph::instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                                     Transform* parent) {
  if (t.root == nullptr) throw std::invalid_argument("instantiate: the template is empty");
  return instantiate(*t.root, position, rotation, parent);
}

// Queues an id rather than a pointer, because the object may be gone before its turn. If a parent
// and then its child are destroyed, the child goes with the parent and its id later resolves to
// nothing.
void SceneGraph::destroy(SceneObject& object) {
  if (object.state_ == SceneObject::State::templateData || object.destroyPending_) return;
  object.destroyPending_ = true;
  pendingDestroy_.push_back(object.id_);
}

// The loop ends because each child detaches itself from this object before it is released. For a
// live object the order matters: the observer hears first, then parts leave their lists, and
// onDestroy runs while the entity still exists.
void SceneGraph::destroySubtreeNow(SceneObject& object) {
  // Children first (last child first), then the object itself.
  while (!object.transform_.children_.empty())
    destroySubtreeNow(object.transform_.children_.back()->object());
  bool live = object.state_ == SceneObject::State::live;
  if (live && observer_ != nullptr) observer_->objectDestroying(object);
  if (live) {
    unregisterParts(object);
    hierarchyChanged();
  }
  if (live)
    for (auto& b : object.behaviours_) {
      // Routines stop before onDestroy, and a behaviour that never awoke gets no onDestroy.
      b->stopAllRoutines();
      if (b->awoken_) b->onDestroy();
    }
  if (world_ != nullptr && world_->isAlive(object.entity_)) world_->destroy(object.entity_);
  // Only live roots are in roots_, so a staged root has nothing to be removed from here.
  if (object.transform_.parent_ != nullptr) {
    object.transform_.detach();
  } else if (live) {
    std::erase(roots_, &object.transform_);
  }
  release(object);
}

void SceneGraph::flushDestroyed() {
  // An onDestroy step may destroy more objects: drain until empty.
  while (!pendingDestroy_.empty()) {
    // The queue is swapped out because destroy may append to pendingDestroy_ while this batch is
    // walked; such additions form the next batch.
    std::vector<ObjectId> batch;
    batch.swap(pendingDestroy_);
    for (ObjectId id : batch)
      if (SceneObject* o = get(id)) destroySubtreeNow(*o);
  }
}

// The list holds raw pointers, so whatever removes a live object must call hierarchyChanged, as
// destroySubtreeNow does. The activity version noted here lets updateBehaviours tell whether the
// list still reflects what is active.
void SceneGraph::rebuildBehaviourList() {
  frameBehaviours_.clear();
  // Depth first in hierarchy order, skipping inactive subtrees.
  auto collect = [this](auto& self, Transform& t) -> void {
    SceneObject& o = t.object();
    if (!o.active_ || o.state_ != SceneObject::State::live) return;
    for (auto& b : o.behaviours_) frameBehaviours_.push_back(b.get());
    for (Transform* c : t.children_) self(self, *c);
  };
  for (std::size_t i = 0; i < roots_.size(); ++i) collect(collect, *roots_[i]);
  behaviourListStale_ = false;
  listActivityVersion_ = activityVersion_;
  ++behaviourListBuilds_;
}

void SceneGraph::activeChanged(SceneObject& object) {
  activityChanged();
  if (observer_ != nullptr) observer_->activeChanged(object);
}

void SceneGraph::watchPose(SceneObject& object, bool watch) {
  object.transform_.watched_ = watch;
}

void SceneGraph::poseWatched(SceneObject& object) {
  if (observer_ != nullptr) observer_->poseChanged(object);
}

std::size_t SceneGraph::trackParts(const std::type_info& type) {
  for (std::size_t i = 0; i < tracked_.size(); ++i)
    if (*tracked_[i].type == type) return i;
  // A part stores its list number in an unsigned char, with Part::untracked meaning no list, so
  // list numbers must stay below that value. Lists are never removed, which keeps returned numbers
  // valid.
  if (tracked_.size() >= Part::untracked) throw std::length_error("trackParts: too many tracked part types");
  const std::size_t list = tracked_.size();
  tracked_.push_back({&type, {}});
  ++partsVersion_;
  for (const Slot& slot : slots_) {
    if (!slot.object || slot.object->state_ != SceneObject::State::live) continue;
    for (auto& part : slot.object->parts_) {
      Part& p = *part;
      // typeid compares the exact type, so a part of a derived class is not listed under its base.
      if (p.tracked_ != Part::untracked || typeid(p) != type) continue;
      p.tracked_ = static_cast<unsigned char>(list);
      p.trackedIndex_ = static_cast<unsigned>(tracked_[list].parts.size());
      tracked_[list].parts.push_back(&p);
    }
  }
  return list;
}

// Climbs from the object to its root, then reverses: the third child of the second root pushes 2,
// then 1, and ends as {1, 2}. The object must be live, since the root's place is looked up in
// roots_.
void SceneGraph::hierarchyKey(const SceneObject& object, std::vector<std::uint32_t>& key) const {
  key.clear();
  const Transform* t = &object.transform_;
  for (;;) {
    const Transform* parent = t->parent_;
    const std::span<Transform* const> siblings =
        parent != nullptr ? std::span<Transform* const>(parent->children_) : std::span<Transform* const>(roots_);
    const auto it = std::find(siblings.begin(), siblings.end(), t);
    key.push_back(static_cast<std::uint32_t>(it - siblings.begin()));
    if (parent == nullptr) break;
    t = parent;
  }
  std::reverse(key.begin(), key.end());
}

// The tracked_ and listed_ marks keep a part from being listed twice if it is registered again,
// though partsVersion_ still moves.
void SceneGraph::registerPart(Part& part) {
  // Once per part when its object comes to life, so that no frame has to ask a part its kind.
  ++partsVersion_;
  if (part.tracked_ == Part::untracked && !tracked_.empty()) {
    const std::type_info& type = typeid(part);
    for (std::size_t i = 0; i < tracked_.size(); ++i) {
      if (*tracked_[i].type != type) continue;
      part.tracked_ = static_cast<unsigned char>(i);
      part.trackedIndex_ = static_cast<unsigned>(tracked_[i].parts.size());
      tracked_[i].parts.push_back(&part);
      break;
    }
  }
  if (part.listed_ != Part::Listed::none) return;
  if (auto* emitter = dynamic_cast<ParticleEmitter*>(&part)) {
    emitters_.push_back(emitter);
    part.listed_ = Part::Listed::emitter;
  } else if (auto* animator = dynamic_cast<Animator*>(&part)) {
    animators_.push_back(animator);
    part.listed_ = Part::Listed::animator;
  }
}

void SceneGraph::registerParts(SceneObject& object) {
  for (auto& part : object.parts_) registerPart(*part);
}

void SceneGraph::unregisterParts(SceneObject& object) {
  for (auto& part : object.parts_) {
    if (part->tracked_ != Part::untracked) {
      // The last part of the list takes the place of the one that goes.
      std::vector<Part*>& list = tracked_[part->tracked_].parts;
      // With [A, B, C] and A going, C moves to place 0, takes index 0, and the end is popped. If
      // the part is itself the last, it is written over itself and popped.
      Part* last = list.back();
      list[part->trackedIndex_] = last;
      last->trackedIndex_ = part->trackedIndex_;
      list.pop_back();
      part->tracked_ = Part::untracked;
      ++partsVersion_;
    }
    switch (part->listed_) {
      case Part::Listed::emitter:
        // Unlike the tracked lists, this one keeps its order, so the erase searches and closes the
        // gap.
        std::erase(emitters_, static_cast<ParticleEmitter*>(part.get()));
        break;
      case Part::Listed::animator:
        std::erase(animators_, static_cast<Animator*>(part.get()));
        break;
      case Part::Listed::none:
        break;
    }
    part->listed_ = Part::Listed::none;
  }
}

// Runs three passes over one fixed list: starts, updates, then routines, so every start made in
// this pass comes before the first update. Behaviours added meanwhile are not in the list and wait
// for the next rebuild.
void SceneGraph::updateBehaviours(float deltaTime) {
  if (behaviourListStale_) rebuildBehaviourList();
  for (Behaviour* b : frameBehaviours_)
    if (b->enabled && !b->started_) {
      b->started_ = true;
      b->start();
    }
  // Every listed object was active when the list was made; only after a change of activity (or of
  // a parent) in this frame must each one be asked again.
  auto active = [this](const Behaviour* b) {
    return activityVersion_ == listActivityVersion_ || b->object_->activeInHierarchy();
  };
  for (Behaviour* b : frameBehaviours_)
    if (b->enabled && active(b)) b->update();
  // `enabled` is not asked here, so the routines of a disabled behaviour keep running while its
  // object is active.
  for (Behaviour* b : frameBehaviours_)
    if (!b->routines_.empty() && active(b)) b->stepRoutines(deltaTime);
}

// The list follows life, not activity: simulate is also called for emitters on inactive objects.
void SceneGraph::simulateParts(float deltaTime) {
  // By index: a particle step never adds emitters, but the list must not be held across a change.
  for (std::size_t i = 0; i < emitters_.size(); ++i) emitters_[i]->simulate(deltaTime);
}

}  // namespace dh
