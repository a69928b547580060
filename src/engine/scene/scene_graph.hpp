#pragma once
// Every scene object of a run: the live scene (roots in order), the templates of the loaded files,
// and objects still loading. Objects are created, copied and destroyed here; destruction happens at
// the end of the frame, children and their entities with it.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "ecs/entity.hpp"
#include "engine/scene/field_reader.hpp"
#include "engine/scene/scene_object.hpp"

namespace dh {

namespace ecs {
class World;
}
namespace ui {
class Canvas;
class Widget;
}  // namespace ui
class SceneTypes;
class SceneManager;
class ScenePhysics;
class ParticleEmitter;
class Animator;

// An engine layer that mirrors objects (physics, navigation) hears of them here.
class SceneObserver {
 public:
  virtual ~SceneObserver() = default;
  // Objects that just came to life (a scene activated, a copy made), before their awake steps.
  virtual void objectsLive(std::span<SceneObject* const> objects) = 0;
  // A part added to a live object.
  virtual void partAdded(SceneObject& object, Part& part) = 0;
  // A live object about to go, before its destroy steps; it is still whole.
  virtual void objectDestroying(SceneObject& object) = 0;
  // The pose of a watched object changed (its own or an ancestor's); see SceneGraph::watchPose.
  virtual void poseChanged(SceneObject& /*object*/) {}
  // A live object's own active flag changed: its subtree's activeInHierarchy may have changed.
  virtual void activeChanged(SceneObject& /*object*/) {}
};

class SceneGraph {
 public:
  // `world` receives the entities of providers (may be null: objects without entities).
  explicit SceneGraph(ecs::World* world = nullptr, const SceneTypes* types = nullptr);
  ~SceneGraph();
  SceneGraph(const SceneGraph&) = delete;
  SceneGraph& operator=(const SceneGraph&) = delete;

  [[nodiscard]] ecs::World* world() const { return world_; }
  [[nodiscard]] const SceneTypes& types() const { return *types_; }
  // The loader of this graph's scene files (set by the frame loop), for behaviours that load scenes.
  [[nodiscard]] SceneManager* sceneManager() const { return sceneManager_; }
  void setSceneManager(SceneManager* manager) { sceneManager_ = manager; }
  // The physics and navigation of this graph's objects (set by the frame loop; null without one).
  [[nodiscard]] ScenePhysics* physics() const { return physics_; }
  void setPhysics(ScenePhysics* physics) { physics_ = physics; }
  // At most one observer; null to stop.
  void setObserver(SceneObserver* observer) { observer_ = observer; }

  // A new live object (a root, or the last child of `parent`); its behaviours awake when added.
  SceneObject& create(std::string name, Transform* parent = nullptr);
  [[nodiscard]] SceneObject* get(ObjectId id) const;
  [[nodiscard]] std::span<Transform* const> roots() const { return roots_; }
  // A live object by path from the roots ("Sea/Rock 1"); nullptr when absent.
  [[nodiscard]] SceneObject* find(std::string_view path) const;
  // The first live object with this tag.
  [[nodiscard]] SceneObject* findWithTag(std::string_view tag) const;
  // A template of a loaded file by name (the last file loaded wins).
  [[nodiscard]] SceneObject* findTemplate(std::string_view name) const;
  [[nodiscard]] std::size_t objectCount() const { return liveCount_; }

  // Copies `original` (a template or a live object) with its subtree, parts and behaviours; the copy
  // is placed at the world position and rotation under `parent` (nullptr: a root) and comes to life
  // at once: its providers create their entities, its behaviours awake. References from the copy
  // into the copied subtree point at the copies.
  SceneObject& instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                           Transform* parent = nullptr);
  // The same, keeping the original's local pose under `parent`.
  SceneObject& instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject& instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                           Transform* parent = nullptr);

  // Marks the object (and its subtree) for destruction at the end of the frame. Destroying a
  // template or an object already marked does nothing.
  void destroy(SceneObject& object);
  // Destroys every marked object; the frame loop calls it at the end of the frame.
  void flushDestroyed();
  [[nodiscard]] std::size_t pendingDestroyCount() const { return pendingDestroy_.size(); }

  // One frame of the objects: behaviours start (once) and update, routines resume, particles move.
  // Objects made during the frame join in the next one. Both walk lists kept as objects come to
  // life, change activity or place in the hierarchy, and go, never the whole scene.
  void updateBehaviours(float deltaTime);
  void simulateParts(float deltaTime);

  // Parts by kind, on live objects (in the order they came to life), for the layers that consume
  // them every frame (particles, the renderer's animators).
  [[nodiscard]] std::span<ParticleEmitter* const> particleEmitters() const { return emitters_; }
  [[nodiscard]] std::span<Animator* const> animators() const { return animators_; }
  // Parts of one exact type on live objects, for the layers that visit every part of a kind each
  // frame (the renderer's visuals and canvases, the sounds): the lists are kept as objects come to
  // life, gain parts and go, so that no frame walks the scene to find them. trackParts returns the
  // list of a type (the same one when asked again), listing the live parts of that type at once.
  // The order within a list is not the hierarchy's (a part that goes takes the last one's place).
  std::size_t trackParts(const std::type_info& type);
  [[nodiscard]] std::span<Part* const> trackedParts(std::size_t list) const { return tracked_[list].parts; }
  // Where a live object stands in the hierarchy, for sorting what a list holds in the order a walk
  // from the roots would meet it: its root's place among the roots, then each ancestor's place among
  // its siblings, down to the object's own (compare keys lexicographically).
  void hierarchyKey(const SceneObject& object, std::vector<std::uint32_t>& key) const;
  // Moves whenever a part joins or leaves a tracked list, or any part is added to a live object.
  [[nodiscard]] std::uint64_t partsVersion() const { return partsVersion_; }
  // Moves whenever a live object's active flag or parent changes (activeInHierarchy may differ).
  [[nodiscard]] std::uint64_t activityVersion() const { return activityVersion_; }
  // Moves whenever live objects change places relative to each other (a new parent, a new place
  // among siblings); objects coming and going leave the order of the others as it was.
  [[nodiscard]] std::uint64_t orderVersion() const { return orderVersion_; }
  // How many times the frame's behaviour list was rebuilt (it is rebuilt only in frames that
  // follow a change of the hierarchy or of an object's activity).
  [[nodiscard]] std::uint64_t behaviourListBuilds() const { return behaviourListBuilds_; }
  // Moves whenever objects come to life, are destroyed, renamed, reparented, reordered or
  // (de)activated: what was looked up in the live scene by name or place (the playtest bot's
  // canvases, a fish's control object) stays good while it stands still.
  [[nodiscard]] std::uint64_t structureVersion() const { return structureVersion_; }

  // The observer hears poseChanged for this object whenever its world pose may have changed (its
  // own transform or an ancestor's was set) since its pose was last read. Unwatched objects cost
  // nothing when they move.
  void watchPose(SceneObject& object, bool watch);

  // Screen objects: a widget's scene object, and the canvas that holds widgets of templates and of
  // objects with no canvas above (never drawn).
  [[nodiscard]] SceneObject* widgetOwner(const ui::Widget* widget) const;
  void registerWidget(const ui::Widget& widget, SceneObject& owner) { widgetOwners_[&widget] = &owner; }
  void unregisterWidget(const ui::Widget* widget) { widgetOwners_.erase(widget); }
  [[nodiscard]] ui::Canvas& offscreenCanvas();

  // --- used by the scene loader
  SceneObject& createStaged(std::string name, Transform* parent, bool asTemplate, std::string sceneName);
  // Brings staged roots to life in order (entities, then awake), or throws them away.
  void activateStaged(std::span<SceneObject* const> roots);
  void addTemplateRoot(SceneObject& root);
  void discardStaged(std::span<SceneObject* const> roots);
  // Runs the validate hooks of the subtree's behaviours and parts.
  void validate(SceneObject& object);

 private:
  struct Slot {
    std::unique_ptr<SceneObject> object;
    std::uint32_t generation = 1;
  };
  SceneObject& allocate(std::string name);
  void release(SceneObject& object);
  SceneObject& copySubtree(const SceneObject& original, Transform* parent, RefMap& map,
                           std::vector<SceneObject*>& made);
  SceneObject& copyToLife(const SceneObject& original, Transform* parent, const glm::vec3* position,
                          const glm::quat* rotation);
  void comeToLife(std::span<SceneObject* const> objects);
  void collectSubtree(SceneObject& object, std::vector<SceneObject*>& out);
  void destroySubtreeNow(SceneObject& object);
  void reparented(SceneObject& object, bool wasRoot);
  // The frame's behaviour list follows the hierarchy: any change to it (an object made, gone,
  // moved in the hierarchy, activated or deactivated) has it rebuilt before the next update.
  void hierarchyChanged() {
    behaviourListStale_ = true;
    ++structureVersion_;
  }
  // A change that may switch a listed object off within the frame (activity, a new parent).
  void activityChanged() {
    hierarchyChanged();
    ++activityVersion_;
  }
  void orderChanged() {
    hierarchyChanged();
    ++orderVersion_;
  }
  void activeChanged(SceneObject& object);
  void poseWatched(SceneObject& object);
  void rebuildBehaviourList();
  void registerParts(SceneObject& object);
  void registerPart(Part& part);
  void unregisterParts(SceneObject& object);

  ecs::World* world_;
  const SceneTypes* types_;
  SceneManager* sceneManager_ = nullptr;
  ScenePhysics* physics_ = nullptr;
  SceneObserver* observer_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<Transform*> roots_;
  std::vector<SceneObject*> templates_;
  std::vector<ObjectId> pendingDestroy_;
  std::size_t liveCount_ = 0;
  std::unordered_map<const ui::Widget*, SceneObject*> widgetOwners_;
  std::unique_ptr<ui::Canvas> offscreen_;
  // Reused per frame and per copy so that neither allocates once warm.
  std::vector<Behaviour*> frameBehaviours_;  // of the active live objects, in hierarchy order
  bool behaviourListStale_ = true;
  std::uint64_t structureVersion_ = 1;
  std::uint64_t activityVersion_ = 0;
  std::uint64_t listActivityVersion_ = 0;  // activityVersion_ when the list was built
  std::uint64_t behaviourListBuilds_ = 0;
  std::vector<ParticleEmitter*> emitters_;
  std::vector<Animator*> animators_;
  struct TrackedList {
    const std::type_info* type;
    std::vector<Part*> parts;
  };
  std::vector<TrackedList> tracked_;
  std::uint64_t partsVersion_ = 1;
  std::uint64_t orderVersion_ = 1;
  std::vector<SceneObject*> scratchObjects_;
  RefMap scratchMap_;

  friend class Transform;
  friend class SceneObject;
};

}  // namespace dh
