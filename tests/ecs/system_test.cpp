/*
 * Checks the order in which a world runs initializers, systems and late systems, when it wakes
 * them and where it commits. The helper types append lines to one shared journal, and three of the
 * four tests compare it whole, so an extra, lost or swapped call shows as a difference. Types are
 * added to a world either directly or by the name that SetUp registered for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"

namespace dh::ecs {
namespace {

// Shared by all the helpers in the order they run; SetUp empties it, so lines from one test do not
// leak into the next.
std::vector<std::string> journal;

struct CatchingMarker {};
struct Fish {
  int health = 1;
};

// Marks fish; the next system must see the markers because the runner commits in between.
struct MarkSystem : System {
  // Marked fish leave this filter at the commit, so the second update finds nothing to mark and
  // the count stays at 1.
  explicit MarkSystem(World& w) : fish(w.filter().with<Fish>().without<CatchingMarker>().build()) {}
  void onAwake() override { journal.push_back("awake mark"); }
  void onUpdate(float) override {
    journal.push_back("update mark");
    for (Entity e : fish) world().add<CatchingMarker>(e);
  }
  Filter fish;
};

struct CountSystem : System {
  void onAwake() override {
    catching = world().filter().with<Fish, CatchingMarker>().build();
    journal.push_back("awake count");
  }
  void onUpdate(float dt) override {
    journal.push_back("update count " + std::to_string(catching.size()) + " " + std::to_string(dt));
  }
  Filter catching;
};

struct LateSystem : System {
  void onAwake() override { journal.push_back("awake late"); }
  void onUpdate(float) override { journal.push_back("update late"); }
};

struct SpawnInitializer : Initializer {
  void onAwake() override {
    journal.push_back("init spawn");
    world().add<Fish>(world().create());
  }
};

struct CheckInitializer : Initializer {
  void onAwake() override {
    // The spawner's entity is already visible: the world commits after every initializer.
    journal.push_back("init check " + std::to_string(world().filter().with<Fish>().build().size()));
  }
};

// Adds a marker and refreshes the filters in the middle of its own update.
struct RefreshingSystem : System {
  void onUpdate(float) override {
    Filter catching = world().filter().with<Fish, CatchingMarker>().build();
    for (Entity e : world().filter().with<Fish>().build()) world().add<CatchingMarker>(e);
    // The filter still has its old content here, because the markers added above wait for the
    // commit.
    std::size_t before = catching.size();
    world().commit();
    journal.push_back("refresh " + std::to_string(before) + " -> " + std::to_string(catching.size()));
  }
};

class SystemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    // SetUp runs before each test, so the same name and type are registered repeatedly; only a
    // different type under a taken name is refused.
    SystemRegistry::add<MarkSystem>("MarkSystem");
    SystemRegistry::add<CountSystem>("CountSystem");
    SystemRegistry::add<LateSystem>("LateSystem");
    SystemRegistry::add<SpawnInitializer>("SpawnInitializer");
    SystemRegistry::add<CheckInitializer>("CheckInitializer");
  }
};

TEST_F(SystemsTest, TheWorldRunsTheListedOrderWithACommitAfterEachSystem) {
  World w;
  // Added first but expected last in the journal: late systems run after the ordinary ones
  // whatever the order of adding.
  w.addLateSystem("LateSystem");
  w.addSystem("MarkSystem");
  w.addSystem("CountSystem");
  w.addInitializer("SpawnInitializer");
  w.addInitializer("CheckInitializer");
  w.start();
  w.update(0.5f);
  w.update(0.25f);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"init spawn", "init check 1", "awake mark", "awake count", "awake late",
                                      "update mark", "update count 1 0.500000", "update late", "update mark",
                                      "update count 1 0.250000", "update late"}));
}

TEST_F(SystemsTest, UpdateStartsAnUnstartedWorldAndLateAddedSystemsWakeOnce) {
  World w;
  w.addSystem("CountSystem");
  w.update(1);
  w.addSystem<LateSystem>();
  w.start();  // already started: nothing runs again
  w.update(1);
  w.update(1);
  // The late system wakes just before its own first update, after the count system has already
  // updated in that frame, and not when it is added or when start() is called.
  EXPECT_EQ(journal, (std::vector<std::string>{"awake count", "update count 0 1.000000",
                                               "update count 0 1.000000", "awake late", "update late",
                                               "update count 0 1.000000", "update late"}));
}

TEST_F(SystemsTest, ASystemMayRefreshTheFiltersInTheMiddleOfItsUpdate) {
  World w;
  w.add<Fish>(w.create());
  w.add<Fish>(w.create());
  w.addSystem<RefreshingSystem>();
  w.update(0);
  EXPECT_EQ(journal, std::vector<std::string>{"refresh 0 -> 2"});
}

TEST_F(SystemsTest, UnknownOrMismatchedNamesAreRefusedByName) {
  World w;
  struct Case {
    std::string name;
    bool asSystem;
    std::string message;
  };
  // Each message is matched as a fragment. The last two names are registered, but as the other
  // kind, so the lookup must check the kind as well as the name.
  for (const Case& c : std::vector<Case>{{"NoSuchSystem", true, "unknown system \"NoSuchSystem\""},
                                         {"NoSuchInit", false, "unknown initializer \"NoSuchInit\""},
                                         {"SpawnInitializer", true, "is an initializer"},
                                         {"MarkSystem", false, "is a system"}}) {
    try {
      if (c.asSystem) {
        w.addSystem(c.name);
      } else {
        w.addInitializer(c.name);
      }
      ADD_FAILURE() << c.name;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The name already belongs to MarkSystem, and a second type may not take it over.
  EXPECT_THROW(SystemRegistry::add<LateSystem>("MarkSystem"), std::invalid_argument);
  EXPECT_TRUE(SystemRegistry::contains("MarkSystem"));
}

}  // namespace
}  // namespace dh::ecs
