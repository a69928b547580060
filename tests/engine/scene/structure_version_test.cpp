// Whoever caches lookups over the live scene (the playtest bot's canvases) trusts the structure
// version to move whenever objects come, go or change parent.
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/transform.hpp"

namespace dh {
namespace {

// Each case gets its own graph holding two roots, so no change can lean on an earlier one. Only
// inequality is checked: the version may move by any amount.
TEST(SceneStructure, TheVersionMovesWhenObjectsComeGoOrChangeParent) {
  struct Case {
    const char* what;
    std::function<void(SceneGraph&, SceneObject& a, SceneObject& b)> change;
  };
  const Case cases[] = {
      {"a new root", [](SceneGraph& g, SceneObject&, SceneObject&) { g.create("c"); }},
      {"a new child", [](SceneGraph& g, SceneObject& a, SceneObject&) { g.create("c", &a.transform()); }},
      {"a copy", [](SceneGraph& g, SceneObject& a, SceneObject&) { g.instantiate(a); }},
      {"an object destroyed at the end of the frame",
       [](SceneGraph& g, SceneObject&, SceneObject& b) {
         // destroy() only marks the object and flushDestroyed() removes it. The version is
         // compared after both, so this case doesn't say which call moves it.
         g.destroy(b);
         g.flushDestroyed();
       }},
      {"an object moved under another",
       [](SceneGraph&, SceneObject& a, SceneObject& b) { b.transform().setParent(&a.transform()); }},
      {"a child moved to the roots",
       [](SceneGraph& g, SceneObject& a, SceneObject&) {
         SceneObject& c = g.create("c", &a.transform());
         // Creating c may already move the version, so it is read again here; otherwise the outer
         // check could pass without setParent() doing anything.
         const std::uint64_t before = g.structureVersion();
         c.transform().setParent(nullptr);
         EXPECT_NE(g.structureVersion(), before);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneGraph graph;
    SceneObject& a = graph.create("a");
    SceneObject& b = graph.create("b");
    // Read after a and b exist, so that their own creation can't satisfy the check.
    const std::uint64_t before = graph.structureVersion();
    c.change(graph, a, b);
    EXPECT_NE(graph.structureVersion(), before);
  }
}

}  // namespace
}  // namespace dh
