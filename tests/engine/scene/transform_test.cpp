/*
 * Checks the transform tree: how local position, rotation and scale combine with the parents into
 * a world pose, and how a world pose is turned back into local values. Objects are built in a
 * small graph, changed through one form and read through the other, with expected values simple
 * enough to work out by hand. Reading a world position can leave cached results on every level, so
 * some tests read before they move a parent. Reparenting, name lookup and the active flag are
 * checked on the same kind of parent chain.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/scene/scene_graph.hpp"

namespace dh {
namespace {

// Compares each axis by itself with an absolute tolerance, so eps doesn't grow with the size of
// the coordinates.
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A positive angle turns +z towards +x: yaw(90) takes (0, 0, 1) to (1, 0, 0).
glm::quat yaw(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

TEST(Transform, WorldAndLocalFormsTable) {
  struct Case {
    const char* name;
    glm::vec3 parentPos;
    glm::quat parentRot;
    glm::vec3 parentScale;
    glm::vec3 childLocal;
    glm::vec3 childWorld;
  };
  // Scale comes first, then rotation, then translation. In "all three", (0, 0, 1) scales to (0, 0,
  // 2), turns to (2, 0, 0) and moves by (5, 0, 5) to (7, 0, 5).
  const Case cases[] = {
      {"identity", {0, 0, 0}, yaw(0), {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
      {"translated", {10, 0, -5}, yaw(0), {1, 1, 1}, {1, 0, 1}, {11, 0, -4}},
      {"turned 90", {0, 0, 0}, yaw(90), {1, 1, 1}, {0, 0, 1}, {1, 0, 0}},
      {"scaled", {0, 0, 0}, yaw(0), {2, 2, 2}, {1, 0, 1}, {2, 0, 2}},
      {"all three", {5, 0, 5}, yaw(90), {2, 1, 2}, {0, 0, 1}, {7, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneGraph graph;
    SceneObject& parent = graph.create("parent");
    parent.transform().setLocalPosition(c.parentPos);
    parent.transform().setLocalRotation(c.parentRot);
    parent.transform().setLocalScale(c.parentScale);
    SceneObject& child = graph.create("child", &parent.transform());
    child.transform().setLocalPosition(c.childLocal);
    expectNear(child.transform().position(), c.childWorld);
    // The parent's point conversion must agree with the child's own world position, and the
    // inverse must lead back to the local one.
    expectNear(parent.transform().transformPoint(c.childLocal), c.childWorld);
    expectNear(parent.transform().inverseTransformPoint(c.childWorld), c.childLocal);
    // Setting the world position writes the matching local one.
    child.transform().setPosition(c.childWorld + glm::vec3(0, 0, 0));
    expectNear(child.transform().localPosition(), c.childLocal);
  }
}

TEST(Transform, MovingAParentMovesCachedChildren) {
  SceneGraph graph;
  SceneObject& a = graph.create("a");
  SceneObject& b = graph.create("b", &a.transform());
  SceneObject& c = graph.create("c", &b.transform());
  c.transform().setLocalPosition({0, 0, 1});
  expectNear(c.transform().position(), {0, 0, 1});  // caches every level
  // Only the top object changes, so the stale state has to reach c through b, two levels down.
  a.transform().setLocalPosition({3, 0, 0});
  expectNear(c.transform().position(), {3, 0, 1});
  b.transform().setLocalRotation(yaw(90));
  // b's turn takes c's local (0, 0, 1) to (1, 0, 0); with a at x = 3 that gives (4, 0, 0).
  expectNear(c.transform().position(), {4, 0, 0});
}

TEST(Transform, ForwardAndLookAt) {
  SceneGraph graph;
  SceneObject& o = graph.create("o");
  expectNear(o.transform().forward(), {0, 0, 1});
  o.transform().setPosition({1, 0, 1});
  o.transform().lookAt(glm::vec3(4, 0, 5));
  // The direction from (1, 0, 1) to (4, 0, 5) is (3, 0, 4); forward has to be a unit vector, hence
  // the normalize.
  expectNear(o.transform().forward(), glm::normalize(glm::vec3(3, 0, 4)));
  expectNear(o.transform().up(), {0, 1, 0});
  // Looking along the up vector still gives a valid forward.
  o.transform().lookAt(glm::vec3(1, 10, 1));
  // The target is straight above the object, where the up vector gives no sideways direction to
  // build the rotation from.
  expectNear(o.transform().forward(), {0, 1, 0});
  // Looking at its own position leaves the rotation alone.
  glm::quat before = o.transform().rotation();
  o.transform().lookAt(glm::vec3(1, 0, 1));
  EXPECT_NEAR(glm::dot(before, o.transform().rotation()), 1.0f, 1e-5f);
}

TEST(Transform, LookAtUnderATurnedParentPointsInWorldSpace) {
  SceneGraph graph;
  SceneObject& parent = graph.create("parent");
  parent.transform().setLocalRotation(yaw(45));
  SceneObject& child = graph.create("child", &parent.transform());
  // The child's local rotation has to make up for the parent's 45 degrees; a rotation worked out
  // in world space and stored as local would miss the target by that angle.
  child.transform().lookAt(glm::vec3(-10, 0, 0));
  expectNear(child.transform().forward(), {-1, 0, 0});
  expectNear(child.transform().inverseTransformDirection(child.transform().forward()), {0, 0, 1});
}

TEST(Transform, ReparentKeepsWorldPoseOrLocal) {
  SceneGraph graph;
  SceneObject& p = graph.create("p");
  p.transform().setLocalPosition({10, 0, 0});
  SceneObject& o = graph.create("o");
  o.transform().setLocalPosition({1, 0, 0});
  o.transform().setParent(&p.transform(), true);
  expectNear(o.transform().position(), {1, 0, 0});
  // Keeping the world pose under a parent at x = 10 makes the local x 1 - 10 = -9.
  expectNear(o.transform().localPosition(), {-9, 0, 0});
  EXPECT_EQ(graph.roots().size(), 1u);
  // With false the local values stay, so the local -9 becomes the world position once there is no
  // parent.
  o.transform().setParent(nullptr, false);
  expectNear(o.transform().position(), {-9, 0, 0});
  EXPECT_EQ(graph.roots().size(), 2u);
  o.transform().setParent(&p.transform());
  // o is already a child of p, so this would close a loop in the tree; it must be refused with an
  // exception.
  EXPECT_THROW(p.transform().setParent(&o.transform()), std::invalid_argument);
}

TEST(SceneObject, FindByNameAndPathAndActiveInHierarchy) {
  SceneGraph graph;
  SceneObject& a = graph.create("a");
  SceneObject& b = graph.create("b", &a.transform());
  SceneObject& c = graph.create("c", &b.transform());
  // find() follows a path of direct children, so the grandchild "c" needs "b/c"; findDescendant()
  // looks deeper by bare name.
  EXPECT_EQ(a.find("b/c"), &c);
  EXPECT_EQ(a.find("b"), &b);
  EXPECT_EQ(a.find("c"), nullptr);
  EXPECT_EQ(a.findDescendant("c"), &c);
  EXPECT_EQ(graph.find("a/b/c"), &c);
  EXPECT_EQ(c.path(), "a/b/c");
  b.setActive(false);
  // Switching off a parent leaves the child's own flag alone, which is why c is active again as
  // soon as b is.
  EXPECT_TRUE(c.activeSelf());
  EXPECT_FALSE(c.activeInHierarchy());
  b.setActive(true);
  EXPECT_TRUE(c.activeInHierarchy());
}

}  // namespace
}  // namespace dh

namespace dh {
namespace {

TEST(Transform, ReparentKeepsAMirroredObjectMirrored) {
  // A negative scale flips the object (a sprite facing the other way); keeping the world pose must
  // keep the flip, under a scaled parent and back at the root.
  SceneGraph graph;
  SceneObject& p = graph.create("p");
  p.transform().setLocalScale({2, 3, 1});
  SceneObject& o = graph.create("o");
  o.transform().setLocalScale({-1, 1, 2});
  o.transform().setLocalPosition({1, 2, 3});
  // A point away from the object's origin shows a lost flip, which the position alone would not.
  // Here (1, 1, 1) scales to (-1, 1, 2) and moves to (0, 3, 5).
  glm::vec3 pointBefore = o.transform().transformPoint({1, 1, 1});
  o.transform().setParent(&p.transform(), true);
  // The parent's scale is divided out per axis: -1/2, 1/3 and 2/1. The minus sign has to stay on
  // x.
  expectNear(o.transform().localScale(), {-0.5f, 1.0f / 3.0f, 2});
  expectNear(o.transform().transformPoint({1, 1, 1}), pointBefore);
  o.transform().setParent(nullptr, true);
  expectNear(o.transform().localScale(), {-1, 1, 2});
  expectNear(o.transform().transformPoint({1, 1, 1}), pointBefore);
}

TEST(Transform, EulerAnglesTurnAboutZThenXThenY) {
  SceneGraph graph;
  SceneObject& o = graph.create("o");
  // z first: the right axis goes up; then x: up goes to +z. Forward (untouched by z) goes down.
  o.transform().setEulerAngles({90, 0, 90});
  expectNear(o.transform().right(), {0, 0, 1});
  expectNear(o.transform().forward(), {0, -1, 0});
  o.transform().setEulerAngles({30, 20, 40});
  // The angles pass through a quaternion and back, so the tolerance is wider. With x well short of
  // 90 degrees the split into three angles is unambiguous.
  expectNear(o.transform().eulerAngles(), {30, 20, 40}, 1e-3f);
  // The rightmost factor acts first, so this product turns about z, then x, then y.
  glm::quat expected = glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)) *
                       glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)) *
                       glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 0, 1));
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped.
  EXPECT_NEAR(std::abs(glm::dot(o.transform().rotation(), expected)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace dh
