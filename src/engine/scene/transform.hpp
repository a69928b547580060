#pragma once
// Position, rotation and scale of a scene object, relative to its parent. The world matrix is cached
// and recomputed lazily: a change marks the subtree stale (stopping at nodes already stale), a read
// walks up only as far as the first fresh ancestor. Nothing here allocates except reparenting.
#include <cstddef>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/euler.hpp"

namespace dh {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : object_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] SceneObject& object() const { return *object_; }

  // Hierarchy. Children keep the order in which they were added (the scene file's order).
  [[nodiscard]] Transform* parent() const { return parent_; }
  // Moves this object under `parent` (nullptr: a root). With `worldPositionStays` the world pose is
  // kept; otherwise the local values are kept.
  void setParent(Transform* parent, bool worldPositionStays = true);
  [[nodiscard]] std::span<Transform* const> children() const { return children_; }
  [[nodiscard]] std::size_t childCount() const { return children_.size(); }
  [[nodiscard]] Transform* child(std::size_t index) const { return children_.at(index); }
  [[nodiscard]] std::size_t siblingIndex() const;
  void setSiblingIndex(std::size_t index);
  [[nodiscard]] bool isChildOf(const Transform& ancestor) const;
  [[nodiscard]] Transform* root();
  // A direct child by name, or a path "a/b/c" below this object. nullptr when absent.
  [[nodiscard]] Transform* find(std::string_view path) const;
  // The first descendant (depth first, in child order) with this name.
  [[nodiscard]] Transform* findDescendant(std::string_view name) const;

  // Local pose (relative to the parent).
  [[nodiscard]] const glm::vec3& localPosition() const { return localPosition_; }
  [[nodiscard]] const glm::quat& localRotation() const { return localRotation_; }
  [[nodiscard]] const glm::vec3& localScale() const { return localScale_; }
  void setLocalPosition(const glm::vec3& value);
  void setLocalRotation(const glm::quat& value);
  void setLocalScale(const glm::vec3& value);
  void setLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

  // World pose.
  [[nodiscard]] glm::vec3 position() const { return glm::vec3(localToWorldMatrix()[3]); }
  [[nodiscard]] glm::quat rotation() const;
  // The world scale as far as a matrix without skew can tell (like a "lossy" scale).
  [[nodiscard]] glm::vec3 lossyScale() const;
  void setPosition(const glm::vec3& world);
  void setRotation(const glm::quat& world);
  void setPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
  // Euler angles in degrees (x pitch, y yaw, z roll), applied in the order z, x, y.
  [[nodiscard]] glm::vec3 eulerAngles() const;
  void setEulerAngles(const glm::vec3& degrees);

  [[nodiscard]] const glm::mat4& localToWorldMatrix() const;
  [[nodiscard]] glm::mat4 worldToLocalMatrix() const;

  // Axes of the object in world space: forward is local +z, up +y, right +x.
  [[nodiscard]] glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  [[nodiscard]] glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  [[nodiscard]] glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  void setForward(const glm::vec3& direction);
  // Turns the object so that forward points at `target` and up leans towards `worldUp`. Does
  // nothing when the target is the object's own position.
  void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
  void lookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0)) {
    lookAt(target.position(), worldUp);
  }

  void translate(const glm::vec3& worldOffset) { setPosition(position() + worldOffset); }
  // Rotates by `delta` about the object's own axes.
  void rotate(const glm::quat& delta) { setLocalRotation(localRotation_ * delta); }

  [[nodiscard]] glm::vec3 transformPoint(const glm::vec3& local) const;
  [[nodiscard]] glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
  [[nodiscard]] glm::vec3 transformDirection(const glm::vec3& local) const { return rotation() * local; }
  [[nodiscard]] glm::vec3 inverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
  }
  [[nodiscard]] glm::vec3 transformVector(const glm::vec3& local) const;
  [[nodiscard]] glm::vec3 inverseTransformVector(const glm::vec3& world) const;

  // Set whenever the pose changed; the renderer or a system may clear it after reading.
  [[nodiscard]] bool hasChanged() const { return hasChanged_; }
  void clearChanged() { hasChanged_ = false; }

 private:
  friend class SceneGraph;
  void markStale();
  void detach();

  SceneObject* object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable bool stale_ = false;
  bool hasChanged_ = true;
  bool watched_ = false;  // the graph's observer hears of pose changes (SceneGraph::watchPose)
};

}  // namespace dh
