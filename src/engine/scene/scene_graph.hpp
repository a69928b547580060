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
  // Moves whenever objects come to life, are destroyed or change parent: what was looked up in
  // the live scene (the playtest bot's canvases) stays good while it stands still.
  [[nodiscard]] std::uint64_t structureVersion() const { return structureVersion_; }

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
  // Objects made during the frame join in the next one.
  void updateBehaviours(float deltaTime);
  void simulateParts(float deltaTime);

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
  std::uint64_t structureVersion_ = 0;
  std::unordered_map<const ui::Widget*, SceneObject*> widgetOwners_;
  std::unique_ptr<ui::Canvas> offscreen_;
  // Reused per frame and per copy so that neither allocates once warm.
  std::vector<Behaviour*> frameBehaviours_;
  std::vector<SceneObject*> scratchObjects_;
  RefMap scratchMap_;

  friend class Transform;
  friend class SceneObject;
};

}  // namespace dh
