// Routines and asynchronous loads whose owners change or go while they run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ecs/global_event.hpp"
#include "ecs/world.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"
#include "scene_fixture.hpp"

namespace dh {
namespace {

// Both routines take what they use as parameters and capture nothing: a coroutine keeps its
// parameters, while captures stay behind in the lambda object.
TEST(Routine, ARoutineThatStopsEveryRoutineOfItsBehaviourEndsThemAll) {
  SceneGraph graph;
  SceneObject& o = graph.create("o");
  auto& b = o.addBehaviour<test::CountingBehaviour>();
  std::vector<int> marks;
  auto stopper = [](Behaviour& owner, std::vector<int>& out) -> Routine {
    co_await NextFrame{};
    out.push_back(1);
    // Called from inside one of the routines it stops. The body still runs on to its next co_await
    // and is never resumed from there.
    owner.stopAllRoutines();
    co_await NextFrame{};
    out.push_back(2);  // stopped: never reached
  };
  auto other = [](std::vector<int>& out) -> Routine {
    for (;;) {
      co_await NextFrame{};
      out.push_back(10);
    }
  };
  // The stopper is started first so that it has its turn first. The other way round, a 10 would be
  // logged before the stop.
  b.startRoutine(stopper(b, marks));
  b.startRoutine(other(marks));
  graph.updateBehaviours(0.01f);
  EXPECT_EQ(marks, std::vector<int>({1})) << "the later routine is stopped before its turn";
  EXPECT_FALSE(b.hasRoutines());
  graph.updateBehaviours(0.01f);
  EXPECT_EQ(marks, std::vector<int>({1}));
  // A routine started after the stop runs.
  b.startRoutine(other(marks));
  graph.updateBehaviours(0.01f);
  EXPECT_EQ(marks, std::vector<int>({1, 10}));
}

// The new routine is started by a routine that has itself just been stopped, in the same turn. The
// stop must cover what existed at that moment and spare what is added after it.
TEST(Routine, ARoutineStoppingAllThenStartingANewOneKeepsOnlyTheNewOne) {
  SceneGraph graph;
  SceneObject& o = graph.create("o");
  auto& b = o.addBehaviour<test::CountingBehaviour>();
  int ticks = 0;
  auto ticker = [](int& n) -> Routine {
    for (;;) {
      co_await NextFrame{};
      ++n;
    }
  };
  // This one does capture. That holds because the lambda object lives in the test body until after
  // the last update that resumes the routine.
  auto restarter = [&ticker](Behaviour& owner, int& n) -> Routine {
    co_await NextFrame{};
    owner.stopAllRoutines();
    owner.startRoutine(ticker(n));
  };
  b.startRoutine(restarter(b, ticks));
  graph.updateBehaviours(0.01f);
  EXPECT_TRUE(b.hasRoutines());
  graph.updateBehaviours(0.01f);
  graph.updateBehaviours(0.01f);
  // The first update only replaces the restarter by the ticker. The second and third each add one.
  EXPECT_EQ(ticks, 2);
}

// A behaviour that starts another load from its awake step (a scene that pulls in the next one).
struct ChainLoader : BehaviourOf<ChainLoader> {
  // Read from the scene file and already set when awake() runs. Empty ends the chain, so no
  // further load starts.
  std::string next;
  // Keeps the second load reachable, so the test can ask how it ended.
  std::shared_ptr<SceneLoadOperation> operation;
  void awake() override {
    // Reaches the loader through the graph, so setSceneManager() must have been called before such
    // a scene is loaded.
    if (!next.empty()) operation = graph().sceneManager()->loadSceneAsync(next);
  }
};

// Built on the first call and kept until the program ends, so a graph can be given its address
// without owning it.
SceneTypes& chainTypes() {
  static SceneTypes types = [] {
    SceneTypes t;
    t.behaviour<ChainLoader>("ChainLoader").field("next", &ChainLoader::next);
    return t;
  }();
  return types;
}

// A directory for scene files that lasts as long as the object. Leftovers of an earlier run under
// the same name are cleared first, so tests that might run side by side need different names.
struct ContentDir {
  std::filesystem::path dir;
  explicit ContentDir(const std::string& name) : dir(std::filesystem::temp_directory_path() / name) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~ContentDir() { std::filesystem::remove_all(dir); }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a load can open it.
  void write(const std::string& file, const std::string& text) const { std::ofstream(dir / file) << text; }
};

// The second load is requested from inside scenes.update(), while the first is being activated, so
// the manager must cope with a new operation arriving in the middle of its own step.
TEST(SceneManager, ALoadStartedByAnAwakeStepOfAnAsynchronousLoadRuns) {
  ContentDir content("dh_scene_chain");
  content.write("a.json",
                R"({"objects": [{"name": "A", "components": [{"type": "ChainLoader", "next": "b"}]}]})");
  content.write("b.json", R"({"objects": [{"name": "B"}]})");
  ecs::World world;
  SceneGraph graph(&world, &chainTypes());
  SceneManager scenes(graph, &world, content.dir);
  graph.setSceneManager(&scenes);
  auto a = scenes.loadSceneAsync("a");
  // Six updates have to be enough for both loads, one after the other. No behaviours are updated
  // here, so the awake step must come from the load.
  for (int i = 0; i < 6; ++i) scenes.update();
  ASSERT_TRUE(a->isDone());
  EXPECT_FALSE(a->failed()) << a->error();
  auto* loader = graph.find("A")->behaviour<ChainLoader>();
  ASSERT_NE(loader->operation, nullptr);
  EXPECT_TRUE(loader->operation->isDone());
  EXPECT_FALSE(loader->operation->failed()) << loader->operation->error();
  EXPECT_NE(graph.find("B"), nullptr);
}

TEST(SceneManager, ALoadStillRunningWhenTheLoaderGoesIsRolledBackAndCanOutliveTheGraph) {
  ContentDir content("dh_scene_quit");
  std::string objects;
  // The comma goes in front of each object but the first, giving O0 to O9 as a valid JSON list.
  for (int i = 0; i < 10; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + R"("})";
  content.write("big.json", R"({"objects": [)" + objects + "]}");
  ecs::World world;
  auto graph = std::make_unique<SceneGraph>(&world, &chainTypes());
  auto scenes = std::make_unique<SceneManager>(*graph, &world, content.dir);
  // Small against ten objects, so two updates leave the load unfinished.
  scenes->setWorkPerFrame(2);
  std::shared_ptr<SceneLoadOperation> op = scenes->loadSceneAsync("big");
  scenes->update();
  scenes->update();  // part of the file is built (staged objects exist)
  ASSERT_FALSE(op->isDone());
  // The manager goes in the middle of the load. It must end the operation as failed and remove the
  // staged objects while the graph still exists.
  scenes.reset();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_EQ(graph->objectCount(), 0u);
  // The graph goes before the operation on purpose: letting go of the operation afterwards must
  // not touch the graph.
  graph.reset();
  op.reset();  // the last owner of the operation, after the graph has gone
}

TEST(SceneManager, TwoLoadsInFlightThatDeclareTheSameGlobalShareIt) {
  ContentDir content("dh_scene_shared_global");
  const std::string file =
      R"({"globals": [{"name": "Go", "id": "00112233445566778899aabbccddeeff", "type": "event"}],
    "objects": [{"name": "NAME", "components": [{"type": "TargetProvider", "event": "Go"}]}]})";
  auto named = [&](const std::string& n) {
    std::string s = file;
    // The search is case-sensitive, so it skips the "name" keys and replaces only the capital
    // placeholder.
    s.replace(s.find("NAME"), 4, n);
    return s;
  };
  content.write("one.json", named("One"));
  content.write("two.json", named("Two"));
  test::SceneFixture f;
  SceneManager scenes(f.graph, &f.world, content.dir);
  auto one = scenes.loadSceneAsync("one");
  // Requested before any update, so both loads are under way when the first of them creates the
  // global.
  auto two = scenes.loadSceneAsync("two");
  for (int i = 0; i < 8; ++i) ASSERT_NO_THROW(scenes.update());
  ASSERT_TRUE(one->isDone());
  ASSERT_TRUE(two->isDone());
  EXPECT_FALSE(one->failed()) << one->error();
  EXPECT_FALSE(two->failed()) << two->error();
  auto* shared = f.world.globals().find<ecs::GlobalSignal>("00112233445566778899aabbccddeeff");
  ASSERT_NE(shared, nullptr);
  // Gives null for a missing object. As shared is known not to be null, the comparison then fails
  // instead of passing by accident.
  auto eventOf = [&](const char* name) {
    SceneObject* o = f.graph.find(name);
    return o != nullptr ? o->behaviour<Provider<test::TargetComponent>>()->component.event : nullptr;
  };
  EXPECT_EQ(eventOf("One"), shared);
  EXPECT_EQ(eventOf("Two"), shared);
}

TEST(SceneManager, AGlobalTakenWhileALoadWaitedFailsThatLoadAndLeavesNothing) {
  ContentDir content("dh_scene_taken_global");
  content.write("late.json",
                R"({"globals": [{"name": "Go", "id": "00112233445566778899aabbccddeeff", "type": "event"}],
    "systems": [], "objects": [{"name": "Late", "components": [{"type": "TagProvider", "value": 1}]}]})");
  test::SceneFixture f;
  SceneManager scenes(f.graph, &f.world, content.dir);
  auto late = scenes.loadSceneAsync("late");
  // Holds the load just short of activation, which opens the gap in which the identifier can be
  // taken.
  late->allowSceneActivation = false;
  for (int i = 0; i < 3; ++i) scenes.update();
  // Meanwhile code registers the identifier as another kind.
  f.world.globals().create<ecs::GlobalEvent<int>>("Other", "00112233445566778899aabbccddeeff");
  // Counted after the other global exists, so equal numbers at the end mean that the failed load
  // added nothing.
  std::size_t globalsBefore = f.world.globals().size();
  std::size_t entitiesBefore = f.world.entityCount();
  late->allowSceneActivation = true;
  // The clash shows only now, at activation. It is reported through the operation, and the update
  // itself must not throw.
  ASSERT_NO_THROW(scenes.update());
  EXPECT_TRUE(late->isDone());
  EXPECT_TRUE(late->failed());
  EXPECT_NE(late->error().find("late.json"), std::string::npos) << late->error();
  EXPECT_NE(late->error().find("00112233445566778899aabbccddeeff"), std::string::npos) << late->error();
  EXPECT_EQ(f.graph.objectCount(), 0u);
  EXPECT_EQ(f.world.globals().size(), globalsBefore);
  EXPECT_EQ(f.world.entityCount(), entitiesBefore);
}

}  // namespace
}  // namespace dh
