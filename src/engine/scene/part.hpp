#pragma once
// An engine part: plain data on a scene object that systems read and write and that the renderer,
// audio or physics layer consumes (sound source, particle emitter, animator, visual, ...).
#include <memory>

namespace dh {

class SceneObject;

class Part {
 public:
  Part() = default;
  Part(const Part& other) : enabled(other.enabled) {}
  Part& operator=(const Part& other) {
    enabled = other.enabled;
    return *this;
  }
  virtual ~Part() = default;

  // A copy for a new object (templates); the copy belongs to no object until added.
  [[nodiscard]] virtual std::unique_ptr<Part> clone() const = 0;

  [[nodiscard]] SceneObject& object() const { return *object_; }

  bool enabled = true;

 private:
  friend class SceneObject;
  friend class SceneGraph;
  // Which of the graph's per-kind lists holds the part (set while its object is live).
  enum class Listed : unsigned char { none, emitter, animator };
  static constexpr unsigned char untracked = 0xFF;
  SceneObject* object_ = nullptr;
  Listed listed_ = Listed::none;
  // The tracked list holding the part (SceneGraph::trackParts) and its place in it.
  unsigned char tracked_ = untracked;
  unsigned trackedIndex_ = 0;
};

// Gives a part type its copy.
template <class Derived>
class PartOf : public Part {
 public:
  [[nodiscard]] std::unique_ptr<Part> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace dh
