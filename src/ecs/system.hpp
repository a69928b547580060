#pragma once
// Systems and initializers. The world builds each once, in the order the scene lists them, and keeps
// it for its whole life; a system keeps its filters and globals as fields. A class may take `World&`
// in its constructor (so fields can be initialised from it) or be default-constructible and use
// world() from onAwake() on.
#include <stdexcept>

namespace dh::ecs {

class World;

class System {
 public:
  virtual ~System() = default;
  // Runs once, before the system's first frame (after every initializer).
  virtual void onAwake() {}
  virtual void onUpdate(float deltaTime) = 0;

  // The world running this system; throws std::logic_error before the world took the system.
  [[nodiscard]] World& world() const {
    if (world_ == nullptr) throw std::logic_error("system used before a world took it");
    return *world_;
  }

 private:
  friend class World;
  World* world_ = nullptr;
  bool awoken_ = false;
};

class Initializer {
 public:
  virtual ~Initializer() = default;
  // Runs once when the world starts, before any system wakes up.
  virtual void onAwake() = 0;

  [[nodiscard]] World& world() const {
    if (world_ == nullptr) throw std::logic_error("initializer used before a world took it");
    return *world_;
  }

 private:
  friend class World;
  World* world_ = nullptr;
  bool awoken_ = false;
};

}  // namespace dh::ecs
