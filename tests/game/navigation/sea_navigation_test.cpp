// The navigation mesh of the real sea, headless: built from the scene at load, the walls, islands
// and closed gates bar the way, and a gate that opens lets paths through in the next frame.
#include <gtest/gtest.h>

#include "game/boat/main_scene_fixture.hpp"
#include "game/navigation/navigation_components.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::game {
namespace {

// Loads the main scene and asks its sea navigation for paths, checking how the status of a path
// follows the barriers on the way. Tests change the game through its global variables, let frames
// run so that barriers open and the mesh follows, then query again. The mesh version shows whether
// the live mesh was rebuilt, and a separate bake with the barriers open is compared with the live
// one.
struct SeaPaths : MainScene {
  SeaNavigation& nav() {
    // A missing navigation throws here, so the test fails with a message instead of going through
    // a null pointer.
    SeaNavigation* n = seaNavigationOf(world());
    if (n == nullptr) throw std::runtime_error("the main scene has no sea navigation");
    return *n;
  }
  nav::PathStatus status(glm::vec3 from, glm::vec3 to) { return nav().findPath(from, to).status; }
  // Fills the hold for two frames to open the start wall, then empties it again. The wall stays
  // open afterwards, and callers go on with an empty hold.
  void openStartWall() {
    global<FloatVariable>("boatCurrentCargo").setValue(4.0f);  // the first cargo level's capacity
    frames(2);
    global<FloatVariable>("boatCurrentCargo").setValue(0.0f);
  }
};

const glm::vec3 kHome{0, 0, 20};
const glm::vec3 kOuterLagoon{0, 0, 110};
const glm::vec3 kReefFlats{0, 0, 250};

TEST_F(SeaPaths, TheSeaIsBuiltAtLoadWithItsWallsIslandsAndGates) {
  ASSERT_TRUE(nav().built());
  EXPECT_EQ(nav().barrierCount(), 7u) << "four level gates, two buy gates and the start wall";
  struct Case {
    glm::vec3 to;
    nav::PathStatus expected;
    const char* why;
  };
  // A target that lies on the water but is cut off gives a partial path, while one with no water
  // under it, inside an island or off the map, gives an invalid one.
  const Case cases[] = {
      {{0, 0, 40}, nav::PathStatus::complete, "the Sprat spawner in the lagoon"},
      {{-60, 0, -20}, nav::PathStatus::complete, "round Rock 3 to the lagoon's south-west"},
      {kOuterLagoon, nav::PathStatus::partial, "behind the closed start wall"},
      {{120, 0, 20}, nav::PathStatus::partial, "beyond the lagoon's east wall"},
      {{-46, 0, 62}, nav::PathStatus::invalid, "in the middle of West Isle"},
      {{0, 0, 5000}, nav::PathStatus::invalid, "outside the sea"},
  };
  for (const Case& c : cases) EXPECT_EQ(status(kHome, c.to), c.expected) << c.why;
  nav::NavPath rock = nav().findPath(kHome, {-60, 0, -20});
  // The straight line is sqrt(60² + 40²), about 72.1, so the path must be longer than about 71.6;
  // a much shorter one would have stopped before the target.
  EXPECT_GT(rock.length(), glm::distance(kHome, glm::vec3(-60, 0, -20)) - 0.5f);
}

TEST_F(SeaPaths, AClosedZoneIsIncompleteUntilItsGateOpens) {
  ASSERT_EQ(status(kHome, kOuterLagoon), nav::PathStatus::partial);
  openStartWall();
  EXPECT_EQ(status(kHome, kOuterLagoon), nav::PathStatus::complete);
  EXPECT_GT(nav().lastRebuiltTiles(), 0) << "only the tiles round the wall were rebuilt";

  ASSERT_EQ(status(kHome, kReefFlats), nav::PathStatus::partial) << "the Reef gate is shut at level 1";
  // Taken after the start wall has opened, so a higher version later comes from the Reef gate and
  // not from the wall.
  const std::uint32_t before = nav().version();
  global<IntVariable>("boatCurrentLevel").setValue(2);
  // The gate opens when the camera has flown to it.
  for (int i = 0; i < 60 * 10 && !world().get<GateComponent>(runtime->graph().find("LevelGates/Reef gate")->entity()).opened; ++i)
    frames(1);
  // The mesh takes up an opened gate in the frame after, so one more frame has to run before the
  // paths are asked for.
  frames(1);
  ASSERT_TRUE(world().get<GateComponent>(runtime->graph().find("LevelGates/Reef gate")->entity()).opened);
  EXPECT_GT(nav().version(), before);
  nav::NavPath path = nav().findPath(kHome, kReefFlats);
  EXPECT_EQ(path.status, nav::PathStatus::complete);
  // The straight distance is 250 - 20 = 230, which leaves 30 for bends.
  EXPECT_LT(path.length(), 260.0f) << "through the start channel and the gate, nearly straight";
  EXPECT_EQ(status(kHome, {0, 0, 600}), nav::PathStatus::partial) << "the Shelf gate is still shut";
}

TEST_F(SeaPaths, QuietFramesLeaveTheMeshAlone) {
  const std::uint32_t before = nav().version();
  frames(30);
  EXPECT_EQ(nav().version(), before);
}

TEST_F(SeaPaths, AMeshWithEveryBarrierOpenReachesTheWholeSeaAndLeavesTheLiveOneAsItIs) {
  auto open = nav().bakeWithBarriersOpen();
  const glm::vec3 winter{0, 0, 1500}, boss{475, 0, 2100}, storm{-600, 0, 300};
  for (glm::vec3 to : {kOuterLagoon, kReefFlats, winter, boss, storm})
    EXPECT_EQ(open->findPath(kHome, to).status, nav::PathStatus::complete) << to.x << ", " << to.z;
  EXPECT_EQ(open->findPath(kHome, {120, 0, 20}).status, nav::PathStatus::partial) << "walls still count";
  // The same target was complete in the open bake, so a partial path here shows that the bake did
  // not touch the live mesh.
  EXPECT_EQ(status(kHome, winter), nav::PathStatus::partial) << "the bots' mesh keeps its gates shut";
}

}  // namespace
}  // namespace dh::game
