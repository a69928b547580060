// The frame walks lists of what has work (behaviours of active objects, particle emitters), kept
// as objects come to life, change activity or place, and go: the order and membership must be what
// a walk of the whole hierarchy would give.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/animator.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/visual.hpp"

namespace dh {
namespace {

// Appends its object's name to a shared log on every update.
struct NameLogger : BehaviourOf<NameLogger> {
  // Set by make() right after the behaviour is added. update() uses it unchecked, so a logger
  // added any other way needs its log before the first frame.
  std::vector<std::string>* log = nullptr;
  void update() override { log->push_back(object().name()); }
};

// GoogleTest builds a new fixture for each test, so the graph and the log start empty.
struct FrameLists : ::testing::Test {
  SceneGraph graph;
  std::vector<std::string> log;

  // Without a parent the object becomes a root, placed after the roots already there. The graph
  // owns it, and the reference holds until the object is destroyed.
  SceneObject& make(const char* name, SceneObject* parent = nullptr) {
    SceneObject& o = graph.create(name, parent != nullptr ? &parent->transform() : nullptr);
    o.addBehaviour<NameLogger>().log = &log;
    return o;
  }
  // Runs one frame and returns a copy of the names it logged. The log is cleared first, so names
  // from an earlier frame cannot make a wrong order look right.
  std::vector<std::string> frame() {
    log.clear();
    graph.updateBehaviours(1.0f / 60.0f);
    return log;
  }
};

using Names = std::vector<std::string>;

// The cases run in turn on one graph, so each expected list rests on the changes before it.
// Adding, removing or swapping a case changes what the later ones should expect.
TEST_F(FrameLists, BehavioursUpdateInHierarchyOrderAfterEveryKindOfChange) {
  // a (b, c), d
  SceneObject& a = make("a");
  SceneObject& b = make("b", &a);
  SceneObject& c = make("c", &a);
  SceneObject& d = make("d");
  ASSERT_EQ(frame(), (Names{"a", "b", "c", "d"}));

  struct Case {
    const char* change;
    std::function<void()> apply;
    Names expected;
  };
  // Traced: c in front of b gives a(c, b), d. With d under b the names read the same, since d
  // still follows b. With c as the last root it is a(b(d)), c, so switching b off hides d too and
  // leaves a, c. Then e joins behind b, and its copy comes last as a root. The copy logs to the
  // same log, so instantiate must carry the log pointer over.
  const std::vector<Case> cases = {
      {"a child moved in front of its sibling", [&] { c.transform().setSiblingIndex(0); }, {"a", "c", "b", "d"}},
      {"a root moved under another object", [&] { d.transform().setParent(&b.transform()); }, {"a", "c", "b", "d"}},
      {"an object moved out to be a root", [&] { c.transform().setParent(nullptr); }, {"a", "b", "d", "c"}},
      {"a subtree deactivated", [&] { b.setActive(false); }, {"a", "c"}},
      {"the subtree active again", [&] { b.setActive(true); }, {"a", "b", "d", "c"}},
      {"a new object under an existing one", [&] { make("e", &a); }, {"a", "b", "d", "e", "c"}},
      {"a copy made as a root", [&] { graph.instantiate(*graph.find("a/e")); }, {"a", "b", "d", "e", "c", "e"}},
      {"an object destroyed", [&] {
         // Takes d along as b's child. The flush comes before the next frame, so that frame
         // already walks a list without them.
         graph.destroy(b);
         graph.flushDestroyed();
       }, {"a", "e", "c", "e"}},
  };
  for (const Case& k : cases) {
    k.apply();
    EXPECT_EQ(frame(), k.expected) << k.change;
    // Nothing changed since the frame before, so this catches a list that is right only when it
    // has just been rebuilt.
    EXPECT_EQ(frame(), k.expected) << k.change << ", one frame later";
  }
}

// The host carries no logger, so an empty first frame means that neither the woken object nor the
// new one ran. In the second, sleeper comes before late because it was created first, though late
// was made before sleeper woke.
TEST_F(FrameLists, AnObjectMadeOrWokenDuringTheFrameJoinsInTheNextOne) {
  struct Spawner : BehaviourOf<Spawner> {
    std::function<void()> once;
    void update() override {
      // The exchange empties the member before the call runs, so the spawning happens in the first
      // frame only and later frames do nothing here.
      if (once) std::exchange(once, nullptr)();
    }
  };
  SceneObject& host = graph.create("host");
  SceneObject& sleeper = make("sleeper");
  sleeper.setActive(false);
  host.addBehaviour<Spawner>().once = [&] {
    make("late");
    sleeper.setActive(true);
  };
  EXPECT_EQ(frame(), Names{});
  EXPECT_EQ(frame(), (Names{"sleeper", "late"}));
}

// The target is created after the switching object, so its turn comes second. It was active when
// the frame began, and only a check at its own turn can keep it from logging.
TEST_F(FrameLists, ABehaviourThatDeactivatesALaterObjectStopsItsUpdateInTheSameFrame) {
  struct Switch : BehaviourOf<Switch> {
    SceneObject* target = nullptr;
    void update() override { target->setActive(false); }
  };
  SceneObject& first = graph.create("first");
  SceneObject& later = make("later");
  first.addBehaviour<Switch>().target = &later;
  EXPECT_EQ(frame(), Names{});
}

TEST_F(FrameLists, AFrameWithoutChangesKeepsItsList) {
  SceneObject& a = make("a");
  make("b", &a);
  // The first frame builds the list, so the count read next is a baseline that already includes
  // that build.
  frame();
  const std::uint64_t builds = graph.behaviourListBuilds();
  a.setActive(true);  // no change
  a.transform().setPosition({3, 0, 0});
  frame();
  frame();
  EXPECT_EQ(graph.behaviourListBuilds(), builds);
  // Takes both a and b out of the walk, yet counts as one rebuild, made when the next frame needs
  // the list.
  a.setActive(false);
  frame();
  EXPECT_EQ(graph.behaviourListBuilds(), builds + 1);
}

TEST_F(FrameLists, EmittersOfLiveObjectsAreListedFromTheirFirstFrameAndLeaveWithTheirObject) {
  SceneObject& boat = graph.create("Boat");
  auto& wake = boat.addPart<ParticleEmitter>();
  wake.startLifetime = 10.0f;
  wake.emit(3);
  auto& anim = boat.addPart<Animator>();
  SceneObject& smoke = graph.create("Smoke");
  auto& puff = smoke.addPart<ParticleEmitter>();
  puff.startLifetime = 0.5f;
  puff.emit(2);
  EXPECT_EQ(graph.particleEmitters().size(), 2u);
  ASSERT_EQ(graph.animators().size(), 1u);
  EXPECT_EQ(graph.animators()[0], &anim);

  // A step of 0.6 is past the puff's lifetime of 0.5 and far below the wake's 10, so two particles
  // vanish and three stay at age 0.6.
  graph.simulateParts(0.6f);
  EXPECT_EQ(puff.particleCount(), 0) << "simulated: its particles aged out";
  EXPECT_EQ(wake.particleCount(), 3);
  EXPECT_FLOAT_EQ(wake.particles()[0].age, 0.6f);

  // A copy brings its own emitter; destroying an object takes its emitter off the list.
  SceneObject& copy = graph.instantiate(boat);
  auto* copied = copy.part<ParticleEmitter>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(graph.particleEmitters().size(), 3u);
  EXPECT_EQ(graph.animators().size(), 2u);
  graph.destroy(boat);
  graph.flushDestroyed();
  // Three emitters less the boat's leaves those of the smoke and the copy. Of two animators the
  // copy's remains.
  EXPECT_EQ(graph.particleEmitters().size(), 2u);
  EXPECT_EQ(graph.animators().size(), 1u);
  // The newest particle is the last one, and its age is this single step, which shows that the
  // copy's emitter is simulated as well.
  copied->emit(1);
  graph.simulateParts(0.25f);
  EXPECT_FLOAT_EQ(copied->particles().back().age, 0.25f);
}

// The parts of a tracked type on live objects, as a walk of the whole scene finds them.
std::vector<const Part*> walked(const SceneGraph& graph, const std::type_info& type) {
  std::vector<const Part*> found;
  // A lambda has no name for itself, so it is passed to itself as self. The written return type is
  // needed because the body calls itself before a type could be deduced.
  auto walk = [&](auto& self, const Transform& t) -> void {
    // typeid of the reference gives the part's actual class, and the match is exact: a part of a
    // class derived from the wanted one is not counted.
    for (const auto& p : t.object().parts())
      if (const Part& part = *p; typeid(part) == type) found.push_back(p.get());
    for (const Transform* c : t.children()) self(self, *c);
  };
  for (const Transform* root : graph.roots()) walk(walk, *root);
  // Sorted by address, as in listed(), so that the comparison is about membership and not about
  // order.
  std::sort(found.begin(), found.end());
  return found;
}

// Sorts a copy, which leaves the graph's own list in the order it keeps.
std::vector<const Part*> listed(const SceneGraph& graph, std::size_t list) {
  std::vector<const Part*> parts(graph.trackedParts(list).begin(), graph.trackedParts(list).end());
  std::sort(parts.begin(), parts.end());
  return parts;
}

TEST_F(FrameLists, TrackedPartListsHoldThePartsAWalkFindsAfterEveryKindOfChange) {
  SceneObject& boat = graph.create("Boat");
  boat.addPart<Visual>();
  boat.addPart<SoundSource>();
  SceneObject& hull = graph.create("Hull", &boat.transform());
  hull.addPart<Visual>();
  // Lists made after objects exist take in the parts already live; a type is listed once.
  const std::size_t visuals = graph.trackParts(typeid(Visual));
  const std::size_t sounds = graph.trackParts(typeid(SoundSource));
  EXPECT_EQ(graph.trackParts(typeid(Visual)), visuals);
  EXPECT_NE(visuals, sounds);
  // Filled by the case that copies the subtree and read by the one that destroys the copy, so
  // those two must keep their order.
  SceneObject* copy = nullptr;
  struct Case {
    const char* change;
    std::function<void()> apply;
    // True demands a new version. False demands nothing, so a version that moves without need
    // would still pass.
    bool partsChange;
  };
  // Visuals in turn: boat and hull make 2, the rock 3, the copied subtree 5. Destroying the boat
  // takes the hull along and leaves 3, and destroying the copy leaves 1.
  const std::vector<Case> cases = {
      {"tracked at once", [] {}, false},
      {"a new object with a part", [&] { graph.create("Rock").addPart<Visual>(); }, true},
      {"a part added to a live object", [&] { hull.addPart<SoundSource>(); }, true},
      {"a copy of a subtree", [&] { copy = &graph.instantiate(boat); }, true},
      {"an object switched off keeps its parts listed", [&] { boat.setActive(false); }, false},
      {"the first listed object destroyed", [&] {
         graph.destroy(boat);
         graph.flushDestroyed();
       }, true},
      {"the copy destroyed", [&] {
         graph.destroy(*copy);
         graph.flushDestroyed();
       }, true},
  };
  for (const Case& k : cases) {
    const std::uint64_t before = graph.partsVersion();
    k.apply();
    EXPECT_EQ(listed(graph, visuals), walked(graph, typeid(Visual))) << k.change;
    EXPECT_EQ(listed(graph, sounds), walked(graph, typeid(SoundSource))) << k.change;
    if (k.partsChange) {
      EXPECT_NE(graph.partsVersion(), before) << k.change << ": the lists' version moves";
    }
  }
  EXPECT_EQ(graph.trackedParts(visuals).size(), 1u) << "only the rock is left";
}

TEST_F(FrameLists, TheOrderVersionMovesOnlyWhenObjectsChangePlaces) {
  SceneObject& a = graph.create("a");
  SceneObject& b = graph.create("b", &a.transform());
  SceneObject& c = graph.create("c", &a.transform());
  std::vector<std::uint32_t> keyB, keyC;
  graph.hierarchyKey(b, keyB);
  graph.hierarchyKey(c, keyC);
  // Vectors compare element by element, so a smaller key means an earlier place in the hierarchy.
  EXPECT_LT(keyB, keyC);
  std::uint64_t order = graph.orderVersion();
  graph.create("d");
  graph.destroy(b);
  graph.flushDestroyed();
  EXPECT_EQ(graph.orderVersion(), order) << "objects that come and go leave the others in their order";
  SceneObject& e = graph.create("e", &a.transform());
  e.transform().setSiblingIndex(0);
  EXPECT_NE(graph.orderVersion(), order);
  std::vector<std::uint32_t> keyE;
  graph.hierarchyKey(e, keyE);
  // Read again, because the move of e to the front may have shifted c's place and made the old key
  // stale.
  graph.hierarchyKey(c, keyC);
  EXPECT_LT(keyE, keyC);
  order = graph.orderVersion();
  c.transform().setParent(nullptr);
  EXPECT_NE(graph.orderVersion(), order);
  graph.hierarchyKey(c, keyC);
  // The roots are now a, d and c. Places count from zero, and a root has no ancestors, so the key
  // is the single number 2.
  EXPECT_EQ(keyC, (std::vector<std::uint32_t>{2})) << "the third root";
}

}  // namespace
}  // namespace dh
