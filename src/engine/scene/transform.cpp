/*
 * Turns each node's local position, rotation and scale into world poses and keeps the parent/child
 * tree consistent. The local setters store a value and call markStale, which flags the subtree.
 * The world setters first convert into the parent's space and then go through the local ones.
 * Matrix reads rebuild the cached world matrix on demand, parents first, while rotation()
 * multiplies quaternions up the chain without the cache. Changes of parent, sibling order and
 * watched poses are reported to the scene graph.
 */
#include "engine/scene/transform.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>
#include <stdexcept>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"

namespace dh {

// Keeps the rule that everything below a stale node is stale too. The changed flag and the watcher
// call come before the early return, so a second move with no matrix read in between is still
// reported for this node.
void Transform::markStale() {
  hasChanged_ = true;
  if (watched_) object_->graph().poseWatched(*object_);
  if (stale_) return;  // a stale node's subtree is already stale
  stale_ = true;
  for (Transform* child : children_) child->markStale();
}

// Returns a reference to the cache, which a later read may overwrite after the pose changes. Copy
// the matrix to keep an old pose, as setParent does.
const glm::mat4& Transform::localToWorldMatrix() const {
  if (stale_) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    // The recursion refreshes every stale ancestor first, so a fresh node never sits under a stale
    // one; markStale's early return relies on that.
    world_ = parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
    stale_ = false;
  }
  return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}

// Multiplies the local rotations only, so scale and skew in the matrices cannot distort the
// result. A parent yawed 90 degrees with a child yawed 30 gives 120.
glm::quat Transform::rotation() const {
  glm::quat q = localRotation_;
  for (const Transform* p = parent_; p != nullptr; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

// Measures the lengths of the matrix's axis columns, so signs are lost: a root scaled (-2, 1, 1)
// reports (2, 1, 1).
glm::vec3 Transform::lossyScale() const {
  const glm::mat4& m = localToWorldMatrix();
  return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

void Transform::setLocalPosition(const glm::vec3& value) {
  localPosition_ = value;
  markStale();
}
void Transform::setLocalRotation(const glm::quat& value) {
  localRotation_ = glm::normalize(value);
  markStale();
}
void Transform::setLocalScale(const glm::vec3& value) {
  localScale_ = value;
  markStale();
}
void Transform::setLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  localPosition_ = position;
  localRotation_ = glm::normalize(rotation);
  markStale();
}

// With an unrotated parent at x = 10 scaled by 2, world x = 14 is stored as local x = 2.
void Transform::setPosition(const glm::vec3& world) {
  setLocalPosition(parent_ != nullptr ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(world, 1.0f))
                                      : world);
}

void Transform::setRotation(const glm::quat& world) {
  setLocalRotation(parent_ != nullptr ? glm::inverse(parent_->rotation()) * world : world);
}

void Transform::setPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  setPosition(position);
  setRotation(rotation);
}

// Pitch comes back within -90 to 90 degrees, so a 100 degree turn about x reads as pitch 80 with
// yaw and roll of 180 in size: the same rotation in other numbers.
glm::vec3 Transform::eulerAngles() const {
  glm::vec3 r;
  glm::extractEulerAngleYXZ(glm::mat4_cast(rotation()), r.y, r.x, r.z);
  return glm::degrees(r);
}

void Transform::setEulerAngles(const glm::vec3& degrees) {
  setRotation(eulerRotation(degrees));
}

// Directions shorter than about 1e-6 are ignored, since normalizing zero gives NaN. Within about
// 0.8 degrees of vertical, +z replaces +y as the up vector, because parallel vectors define no
// roll.
void Transform::setForward(const glm::vec3& direction) {
  if (glm::dot(direction, direction) < 1e-12f) return;
  glm::vec3 dir = glm::normalize(direction);
  glm::vec3 up(0, 1, 0);
  if (std::abs(glm::dot(dir, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
  setRotation(glm::quatLookAtLH(dir, up));
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  dir = glm::normalize(dir);
  glm::vec3 up = worldUp;
  // Looking straight along the up vector leaves the roll undefined; pick any stable one.
  if (glm::dot(up, up) < 1e-12f || std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f)
    up = std::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
  setRotation(glm::quatLookAtLH(dir, glm::normalize(up)));
}

// w = 1 lets the translation apply to points; the vector versions below use w = 0 and get only
// rotation and scale.
glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::transformVector(const glm::vec3& local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 0.0f));
}
glm::vec3 Transform::inverseTransformVector(const glm::vec3& world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 0.0f));
}

// Only unlinks the node from both sides. It neither marks the pose stale nor tells the graph, so
// the caller must do both.
void Transform::detach() {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
}

// Rejects cycles before changing anything, since the upward walks would never end in one. A new
// child goes last among its siblings; passing the current parent changes nothing, order included.
void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent != nullptr && (parent == this || parent->isChildOf(*this)))
    throw std::invalid_argument("setParent: an object cannot become a child of itself or of its own child");
  // Both world values depend on the old parent chain, so they must be taken before detach().
  glm::mat4 world = localToWorldMatrix();
  glm::quat worldRotation = rotation();
  bool wasRoot = parent_ == nullptr;
  detach();
  if (parent != nullptr) {
    parent->children_.push_back(this);
    parent_ = parent;
  }
  // Under an unrotated parent at x = 10 scaled by 2, a node at world x = 14 with scale 1 gets
  // local x = 2 and scale 0.5.
  if (worldPositionStays) {
    glm::mat4 local = parent_ != nullptr ? parent_->worldToLocalMatrix() * world : world;
    localRotation_ = glm::normalize(parent_ != nullptr ? glm::inverse(parent_->rotation()) * worldRotation
                                                       : worldRotation);
    localPosition_ = glm::vec3(local[3]);
    // What is left of the local matrix once the rotation is taken out; its diagonal is the scale,
    // signs (mirroring) included. Skew from a turned, unevenly scaled parent cannot be kept.
    glm::mat3 scale = glm::mat3_cast(glm::inverse(localRotation_)) * glm::mat3(local);
    localScale_ = {scale[0][0], scale[1][1], scale[2][2]};
  }
  stale_ = false;  // force the subtree walk
  markStale();
  object().graph().reparented(object(), wasRoot);
}

std::size_t Transform::siblingIndex() const {
  if (parent_ == nullptr) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// The index counts positions after this node is taken out, and too large a value means last. In
// [a, b, c, d], moving b to 2 gives [a, c, b, d].
void Transform::setSiblingIndex(std::size_t index) {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(siblingIndex()));
  index = std::min(index, siblings.size());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
  object().graph().orderChanged();
}

// The walk starts at this node, so an object counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p != nullptr; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return t;
}

// Empty segments are skipped, so "/a//b" equals "a/b", and a path without names gives nullptr.
// There is no backtracking: if two children are called "a", only the first is searched for "b".
Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* c : at->children_)
      if (c->object().name() == name) {
        next = c;
        break;
      }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::findDescendant(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->object().name() == name) return c;
    if (Transform* found = c->findDescendant(name)) return found;
  }
  return nullptr;
}

}  // namespace dh
