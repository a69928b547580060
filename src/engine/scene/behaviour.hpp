#pragma once
// Code attached to a scene object: providers (which turn the object into an entity) and the few
// scene behaviours that are not systems (the boot loader, the loading screen, widget behaviours).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/routine.hpp"

namespace dh {

class SceneObject;
class SceneGraph;
class Transform;
struct SceneType;

class Behaviour {
 public:
  Behaviour() = default;
  // A copy keeps the settings, not the run-time state (routines, started).
  Behaviour(const Behaviour& other) : enabled(other.enabled), type_(other.type_) {}
  Behaviour& operator=(const Behaviour&) = delete;
  virtual ~Behaviour() = default;

  // A copy for a template's copy. Registered types are copied by their registration; others need
  // this (BehaviourOf<T> gives it) or are left out of copies.
  [[nodiscard]] virtual std::unique_ptr<Behaviour> clone() const { return nullptr; }

  // Once, when the object comes to life: when its scene file is activated or its copy is made, after
  // every reference of the file or copy is resolved.
  virtual void awake() {}
  // Once, in the first frame in which the object is active, before the first update.
  virtual void start() {}
  // Every frame while enabled and active in the hierarchy.
  virtual void update() {}
  // When the object is destroyed (at the end of the frame).
  virtual void onDestroy() {}
  // Trigger contacts of the object's colliders with `other`'s, after each physics step of the frame:
  // enter in the first step of an overlap, stay in every later one, exit in the first step apart (or
  // when either collider is disabled or destroyed). Enabled behaviours only.
  virtual void onTriggerEnter(SceneObject& /*other*/) {}
  virtual void onTriggerStay(SceneObject& /*other*/) {}
  virtual void onTriggerExit(SceneObject& /*other*/) {}

  [[nodiscard]] SceneObject& object() const { return *object_; }
  [[nodiscard]] Transform& transform() const;
  [[nodiscard]] SceneGraph& graph() const;
  // The registered type (name, fields); nullptr for a behaviour added by code without registration.
  [[nodiscard]] const SceneType* type() const { return type_; }
  [[nodiscard]] bool started() const { return started_; }

  // Runs `routine` over frames; it stops when the behaviour's object is destroyed and pauses while
  // the object is inactive. A failure before its first pause is thrown here.
  void startRoutine(Routine routine);
  void stopAllRoutines() {
    routines_.clear();
    ++routineStops_;
  }
  [[nodiscard]] bool hasRoutines() const { return !routines_.empty(); }

  bool enabled = true;

 private:
  friend class SceneObject;
  friend class SceneGraph;
  friend class SceneTypes;
  friend class SceneBuild;
  void stepRoutines(float dt);

  SceneObject* object_ = nullptr;
  const SceneType* type_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  std::vector<Routine> routines_;
  std::uint64_t routineStops_ = 0;  // tells a routine's step that it stopped them all
};

template <class Derived>
class BehaviourOf : public Behaviour {
 public:
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace dh
