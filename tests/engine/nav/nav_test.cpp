#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <stdexcept>

#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace {

using namespace dh::nav;
using glm::vec3;

float flatDistance(vec3 a, vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// A 200 x 200 sea with a 40 x 40 island in the middle and, in the north-east, a pond walled in by
// four boxes (water inside from 50 to 90 on both axes).
SeaInput seaWithIslandAndPond() {
  SeaInput sea;
  sea.min = {-100, -100};
  sea.max = {100, 100};
  sea.obstacles.push_back(BoxObstacle{{0, 0}, {20, 20}});
  sea.obstacles.push_back(BoxObstacle{{70, 47}, {25, 3}});
  sea.obstacles.push_back(BoxObstacle{{70, 93}, {25, 3}});
  sea.obstacles.push_back(BoxObstacle{{47, 70}, {3, 25}});
  sea.obstacles.push_back(BoxObstacle{{93, 70}, {3, 25}});
  return sea;
}

struct NavScene : ::testing::Test {
  NavMesh mesh;
  NavScene() { mesh.build(seaWithIslandAndPond(), NavSettings{2.0f, 1.0f}); }
};

TEST_F(NavScene, APathAroundTheIslandIsCompleteAndKeepsClearOfIt) {
  NavPath path = mesh.findPath({-60, 0, 0}, {60, 0, 0});
  ASSERT_EQ(path.status, PathStatus::complete);
  ASSERT_GE(path.corners.size(), 3u);  // it has to turn round the island
  EXPECT_LT(flatDistance(path.corners.front(), {-60, 0, 0}), 0.5f);
  EXPECT_LT(flatDistance(path.corners.back(), {60, 0, 0}), 0.5f);
  for (const vec3& c : path.corners) {
    bool onIsland = std::abs(c.x) < 21.9f && std::abs(c.z) < 21.9f;  // island plus the agent radius
    EXPECT_FALSE(onIsland) << c.x << ", " << c.z;
  }
  // Round two corners of the island: longer than straight across, shorter than round three sides.
  EXPECT_GT(path.length(), 125.0f);
  EXPECT_LT(path.length(), 150.0f);
}

TEST_F(NavScene, OpenWaterGivesAStraightPath) {
  NavPath path = mesh.findPath({-80, 0, -60}, {80, 0, -60});
  ASSERT_EQ(path.status, PathStatus::complete);
  EXPECT_EQ(path.corners.size(), 2u);
  EXPECT_NEAR(path.length(), 160.0f, 0.5f);
}

TEST_F(NavScene, APathIntoTheEnclosedPondIsPartial) {
  NavPath path = mesh.findPath({-60, 0, 0}, {70, 0, 70});
  EXPECT_EQ(path.status, PathStatus::partial);
  ASSERT_FALSE(path.corners.empty());
  EXPECT_GT(flatDistance(path.corners.back(), {70, 0, 70}), 10.0f);  // it stops outside the walls
  EXPECT_EQ(mesh.findPath({60, 0, 60}, {80, 0, 80}).status, PathStatus::complete);  // inside the pond
}

TEST_F(NavScene, PointsAwayFromTheWaterGiveAnInvalidPath) {
  EXPECT_EQ(mesh.findPath({-60, 0, 0}, {0, 0, 0}).status, PathStatus::invalid);    // mid-island
  EXPECT_EQ(mesh.findPath({-60, 0, 0}, {500, 0, 0}).status, PathStatus::invalid);  // outside the sea
  NavPath invalid = mesh.findPath({0, 0, 0}, {60, 0, 0});
  EXPECT_TRUE(invalid.corners.empty());
  EXPECT_EQ(invalid.length(), 0.0f);
  // Just off the coast of the island counts as reached only within the agent's radius.
  EXPECT_EQ(mesh.findPath({-60, 0, 0}, {-21, 0, 30}).status, PathStatus::complete);
  EXPECT_EQ(mesh.findPath({-60, 0, 0}, {-17, 0, 0}).status, PathStatus::partial);
}

TEST(NavPathLength, IsTheSumOfTheCornerDistances) {
  NavPath path;
  EXPECT_EQ(path.length(), 0.0f);
  path.corners = {{0, 0, 0}};
  EXPECT_EQ(path.length(), 0.0f);
  path.corners = {{0, 0, 0}, {3, 0, 4}, {3, 0, 10}};
  EXPECT_FLOAT_EQ(path.length(), 11.0f);
}

TEST(NavBuild, RebuildingPicksUpANewObstacleAndBadInputIsRejected) {
  NavMesh mesh;
  EXPECT_THROW(mesh.rebuild(), std::logic_error);
  SeaInput sea;
  sea.min = {0, 0};
  sea.max = {100, 100};
  mesh.build(sea, {});
  EXPECT_EQ(mesh.version(), 1u);
  EXPECT_NEAR(mesh.findPath({10, 0, 50}, {90, 0, 50}).length(), 80.0f, 0.5f);
  sea.obstacles.push_back(CircleObstacle{{50, 50}, 15});
  mesh.build(sea, {});
  EXPECT_EQ(mesh.version(), 2u);
  EXPECT_GT(mesh.findPath({10, 0, 50}, {90, 0, 50}).length(), 85.0f);
  mesh.rebuild();
  EXPECT_EQ(mesh.version(), 3u);

  SeaInput empty;
  EXPECT_THROW(mesh.build(empty, {}), std::invalid_argument);
  sea.obstacles.push_back(CircleObstacle{{10, 10}, 0});
  EXPECT_THROW(mesh.build(sea, {}), std::invalid_argument);
  EXPECT_THROW(mesh.build(seaWithIslandAndPond(), NavSettings{2.0f, 0.0f}), std::invalid_argument);
  EXPECT_EQ(mesh.version(), 3u);  // the old mesh stays
  EXPECT_TRUE(mesh.built());
}

// --- agents ---

struct CrowdScene : NavScene {
  NavCrowd crowd{mesh};
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) crowd.update(1.0f / 60.0f);
  }
};

TEST_F(CrowdScene, AnAgentSailsRoundTheIslandToItsDestination) {
  AgentId bot = crowd.addAgent({-60, 0, 0}, AgentParams{2.0f, 2.0f, 20.0f, 40.0f});
  EXPECT_FALSE(crowd.pathPending(bot));
  ASSERT_TRUE(crowd.setDestination(bot, {60, 0, 0}));
  EXPECT_TRUE(crowd.pathPending(bot));
  EXPECT_LT(flatDistance(crowd.destination(bot), {60, 0, 0}), 0.5f);
  crowd.update(1.0f / 60.0f);
  EXPECT_FALSE(crowd.pathPending(bot));
  run(0.5f);
  EXPECT_GT(glm::length(crowd.desiredVelocity(bot)), 10.0f);
  EXPECT_LE(glm::length(crowd.velocity(bot)), 20.0f + 1e-3f);
  run(12.0f);
  EXPECT_LT(flatDistance(crowd.position(bot), {60, 0, 0}), 1.5f);
}

TEST_F(CrowdScene, CalculatePathTellsWhetherTheAgentCanGetThere) {
  AgentId bot = crowd.addAgent({-60, 0, 0});
  EXPECT_EQ(crowd.calculatePath(bot, {60, 0, 0}).status, PathStatus::complete);
  EXPECT_EQ(crowd.calculatePath(bot, {70, 0, 70}).status, PathStatus::partial);
  EXPECT_FALSE(crowd.pathPending(bot));                // asking does not change its course
  EXPECT_FALSE(crowd.setDestination(bot, {0, 0, 0}));  // no water near the island's middle
}

TEST_F(CrowdScene, AgentsKeepTheirPlaceAndCourseWhenTheMeshIsRebuilt) {
  AgentId bot = crowd.addAgent({-60, 0, -60}, AgentParams{2.0f, 2.0f, 20.0f, 40.0f});
  crowd.setDestination(bot, {60, 0, -60});
  run(2.0f);
  vec3 before = crowd.position(bot);
  mesh.rebuild();
  EXPECT_LT(flatDistance(crowd.position(bot), before), 0.5f);
  run(8.0f);
  EXPECT_LT(flatDistance(crowd.position(bot), {60, 0, -60}), 1.5f);
}

TEST_F(CrowdScene, RemovedAgentsAreGoneAndBadAgentsAreRejected) {
  AgentId a = crowd.addAgent({-60, 0, 0});
  crowd.removeAgent(a);
  EXPECT_FALSE(crowd.contains(a));
  EXPECT_THROW((void)crowd.position(a), std::out_of_range);
  AgentId b = crowd.addAgent({-60, 0, 0});
  EXPECT_NE(a, b);
  EXPECT_THROW(crowd.addAgent({0, 0, 0}), std::runtime_error);  // on the island
  EXPECT_THROW(crowd.addAgent({-60, 0, 0}, AgentParams{5.0f}), std::invalid_argument);
  crowd.warp(b, {60, 0, -60});
  EXPECT_LT(flatDistance(crowd.position(b), {60, 0, -60}), 0.5f);
  crowd.setSpeed(b, 3.0f);
  EXPECT_EQ(crowd.speed(b), 3.0f);
}

// Two boats crossing head-on in open water steer round each other and both arrive; a lone boat
// and boats parked side by side do without the velocity sampling.
TEST_F(CrowdScene, OnlyAgentsSailingWithOthersNearSteerRoundThem) {
  const AgentParams boat{1.5f, 2.0f, 18.0f, 40.0f};
  AgentId lone = crowd.addAgent({-60, 0, 60}, boat);
  crowd.setDestination(lone, {-10, 0, 60});
  run(1.0f);
  EXPECT_EQ(crowd.avoidingAgents(), 0) << "alone it follows its corridor";

  AgentId a = crowd.addAgent({-70, 0, -60}, boat);
  AgentId b = crowd.addAgent({-20, 0, -60}, boat);
  crowd.setDestination(a, {-20, 0, -60});
  crowd.setDestination(b, {-70, 0, -60});
  int mostAvoiding = 0;
  float closest = 1e9f;
  for (int frame = 0; frame < 60 * 6; ++frame) {
    crowd.update(1.0f / 60.0f);
    mostAvoiding = std::max(mostAvoiding, crowd.avoidingAgents());
    closest = std::min(closest, flatDistance(crowd.position(a), crowd.position(b)));
  }
  EXPECT_EQ(mostAvoiding, 2) << "both steer while they pass";
  EXPECT_GT(closest, 2.5f) << "they pass side by side, not through each other";
  EXPECT_LT(flatDistance(crowd.position(a), {-20, 0, -60}), 1.5f);
  EXPECT_LT(flatDistance(crowd.position(b), {-70, 0, -60}), 1.5f);
  run(2.0f);
  EXPECT_EQ(crowd.avoidingAgents(), 0) << "arrived, nobody samples";
}

TEST_F(NavScene, AFullCrowdRefusesAnAgentAndStaysUsable) {
  NavCrowd small(mesh, 1);
  AgentId first = small.addAgent({-60, 0, 0});
  EXPECT_THROW(small.addAgent({60, 0, 0}), std::runtime_error);
  EXPECT_TRUE(small.contains(first));
  EXPECT_FALSE(small.contains(AgentId{1, 0})) << "the refused agent left nothing behind";
  small.removeAgent(first);
  AgentId second = small.addAgent({60, 0, 0});
  EXPECT_EQ(second.index, first.index) << "the freed place is taken again";
  EXPECT_NE(second, first);
  EXPECT_LT(flatDistance(small.position(second), {60, 0, 0}), 0.5f);
}


// A 600 x 600 sea (5 x 5 tiles) cut in two by a wall along z = 0 whose gap (x -16 to 16) a gate's
// barrier closes.
SeaInput walledSea(bool gateClosed) {
  SeaInput sea;
  sea.min = {-300, -300};
  sea.max = {300, 300};
  sea.obstacles.push_back(BoxObstacle{{-158, 0}, {142, 1}});
  sea.obstacles.push_back(BoxObstacle{{158, 0}, {142, 1}});
  if (gateClosed) sea.obstacles.push_back(BoxObstacle{{0, 0}, {16, 1.5f}});
  return sea;
}

TEST(NavRebuild, OnlyTheTilesAroundAChangeAreRebuiltAndTheyFollowIt) {
  NavMesh mesh;
  mesh.build(walledSea(true), NavSettings{});
  const vec3 south{0, 0, -100}, north{0, 0, 100};
  ASSERT_EQ(mesh.findPath(south, north).status, PathStatus::partial);
  const std::uint32_t before = mesh.version();

  int tiles = mesh.rebuildArea(walledSea(false), {-16, -1.5f}, {16, 1.5f});
  EXPECT_GT(tiles, 0);
  EXPECT_LT(tiles, 25) << "a gate touches a few tiles, not the whole sea";
  EXPECT_GT(mesh.version(), before);
  NavPath through = mesh.findPath(south, north);
  EXPECT_EQ(through.status, PathStatus::complete);
  EXPECT_NEAR(through.length(), 200.0f, 1.0f) << "straight through the open gap";

  // A change reported far from the gate leaves the gate's tiles as they were.
  EXPECT_GT(mesh.rebuildArea(walledSea(true), {250, 250}, {260, 260}), 0);
  EXPECT_EQ(mesh.findPath(south, north).status, PathStatus::complete);
  // Reported where it is, it closes the way again.
  mesh.rebuildArea(walledSea(true), {-16, -1.5f}, {16, 1.5f});
  EXPECT_EQ(mesh.findPath(south, north).status, PathStatus::partial);
}

TEST(NavRebuild, ABarrierBesideATileEdgeRebuildsTheTilesItsErosionReaches) {
  // Tiles of 128 from -300: an edge at z = -44. The barrier lies just north of it (z -43.5 to
  // -40.5), yet the water south of the edge loses the agent radius round it too.
  SeaInput open;
  open.min = {-300, -300};
  open.max = {300, 300};
  open.obstacles.push_back(BoxObstacle{{-158, -42}, {142, 1}});
  open.obstacles.push_back(BoxObstacle{{158, -42}, {142, 1}});
  SeaInput closed = open;
  closed.obstacles.push_back(BoxObstacle{{0, -42}, {16, 1.5f}});
  NavMesh mesh;
  mesh.build(open, NavSettings{});
  ASSERT_EQ(mesh.findPath({0, 0, -150}, {0, 0, 60}).status, PathStatus::complete);
  mesh.rebuildArea(closed, {-16, -43.5f}, {16, -40.5f});
  EXPECT_EQ(mesh.findPath({0, 0, -150}, {0, 0, 60}).status, PathStatus::partial);
  NavMesh whole;
  whole.build(closed, NavSettings{});
  EXPECT_EQ(mesh.polygonCount(), whole.polygonCount()) << "the same mesh as one built whole";
  EXPECT_NEAR(mesh.findPath({0, 0, -150}, {0, 0, -20}).length(), whole.findPath({0, 0, -150}, {0, 0, -20}).length(),
              0.01f);
}

TEST(NavRebuild, AnotherSeaOrNoMeshYetBuildsTheWholeMesh) {
  NavMesh mesh;
  EXPECT_EQ(mesh.rebuildArea(walledSea(false), {-16, -2}, {16, 2}), -1);
  EXPECT_TRUE(mesh.built());
  SeaInput bigger = walledSea(false);
  bigger.max = {400, 300};
  EXPECT_EQ(mesh.rebuildArea(bigger, {-16, -2}, {16, 2}), -1);
  EXPECT_EQ(mesh.findPath({350, 0, -100}, {350, 0, 100}).status, PathStatus::complete)
      << "the new part of the sea exists";
  EXPECT_THROW(mesh.rebuildArea(bigger, {10, 10}, {0, 0}), std::invalid_argument);
}

}  // namespace
