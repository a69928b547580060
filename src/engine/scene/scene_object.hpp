#pragma once
// A scene object: a name, an active flag, a transform, engine parts and behaviours. Objects live in
// a SceneGraph, which owns them; their address is stable for their whole life, and their id (index
// and generation) tells a live object from a destroyed one.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/entity.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/scene/part.hpp"
#include "engine/scene/transform.hpp"

namespace dh {

class SceneGraph;

struct ObjectId {
  std::uint32_t index = 0xffffffffu;
  std::uint32_t generation = 0;
  [[nodiscard]] bool valid() const { return index != 0xffffffffu; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

class SceneObject {
 public:
  SceneObject(SceneGraph& graph, ObjectId id, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  [[nodiscard]] const std::string& name() const { return name_; }
  void setName(std::string name);
  std::string tag;  // physics and look-ups ("Player", "Base")
  int layer = 0;    // 0..31

  [[nodiscard]] ObjectId id() const { return id_; }
  [[nodiscard]] SceneGraph& graph() const { return *graph_; }
  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }
  [[nodiscard]] SceneObject* parent() const;
  // "root/child/object", from the object's root.
  [[nodiscard]] std::string path() const;
  // A child by name or a path "a/b/c" below this object.
  [[nodiscard]] SceneObject* find(std::string_view path) const;
  [[nodiscard]] SceneObject* findDescendant(std::string_view name) const;

  [[nodiscard]] bool activeSelf() const { return active_; }
  // Active and every ancestor active; a template or an object still loading is never active.
  [[nodiscard]] bool activeInHierarchy() const;
  void setActive(bool active);

  // Part of a template: data to copy, never live (no entities, no updates, not drawn).
  [[nodiscard]] bool isTemplate() const { return state_ == State::templateData; }
  [[nodiscard]] bool isLive() const { return state_ == State::live; }
  // Destroyed at the end of this frame.
  [[nodiscard]] bool destroyPending() const { return destroyPending_; }
  // Name of the scene file that made the object (copies take their parent's, else the template's).
  [[nodiscard]] const std::string& sceneName() const { return sceneName_; }

  // Engine parts.
  template <class T>
  T& addPart(std::unique_ptr<T> part) {
    T& ref = *part;
    attach(std::move(part));
    return ref;
  }
  template <class T>
  T& addPart() {
    return addPart(std::make_unique<T>());
  }
  // The first part of this type, or nullptr.
  template <class T>
  [[nodiscard]] T* part() const {
    for (const auto& p : parts_)
      if (auto* t = dynamic_cast<T*>(p.get())) return t;
    return nullptr;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Part>>& parts() const { return parts_; }
  // The first part of this type on this object or any descendant, depth first.
  template <class T>
  [[nodiscard]] T* partInChildren() const {
    if (T* t = part<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->object().partInChildren<T>()) return t;
    return nullptr;
  }

  // Behaviours (providers and scene behaviours). A behaviour added to a live object awakes at once.
  Behaviour& addBehaviour(std::unique_ptr<Behaviour> behaviour);
  template <class T, class... Args>
  T& addBehaviour(Args&&... args) {
    return static_cast<T&>(addBehaviour(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  template <class T>
  [[nodiscard]] T* behaviour() const {
    for (const auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  // The entity its providers filled (null without providers, before coming to life, or without a
  // world).
  [[nodiscard]] ecs::Entity entity() const { return entity_; }

 private:
  friend class SceneGraph;
  friend class SceneBuild;
  enum class State { loading, templateData, live };
  void attach(std::unique_ptr<Part> part);

  SceneGraph* graph_;
  ObjectId id_;
  std::string name_;
  std::string sceneName_;
  Transform transform_;
  std::vector<std::unique_ptr<Part>> parts_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  ecs::Entity entity_;
  bool active_ = true;
  bool destroyPending_ = false;
  State state_ = State::live;
};

}  // namespace dh
