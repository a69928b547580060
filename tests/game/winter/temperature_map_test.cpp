// The temperature map: the lookup, the travel distance with its gate surcharge, the bake's two modes,
// the neighbour filling, the debug print and the asset file's reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <atomic>
#include <thread>

#include "engine/core/log.hpp"
#include "game/winter/temperature_asset.hpp"
#include "game/winter/temperature_baker.hpp"

namespace dh::game {
namespace {

// A grid of density 100 over a surface of scale (50, 1, 50) at `centre`: cells of 5 x 5 units, each
// holding -(its index + 1) so that a lookup tells which cell it read.
TemperatureBaker numberedGrid(glm::vec3 centre = glm::vec3(0.0f)) {
  TemperatureBaker b;
  // Cell size is scale times factor over density: 50 * 10 / 100 = 5 units.
  b.density = 100;
  b.scaleFactor = 10;
  b.surfacePosition = centre;
  b.surfaceScale = glm::vec3(50.0f, 1.0f, 50.0f);
  b.temperatures.resize(100 * 100);
  // Numbering starts at -1 because 0 is what a lookup returns outside the grid.
  for (int i = 0; i < 100 * 100; ++i) b.temperatures[static_cast<std::size_t>(i)] = -static_cast<float>(i + 1);
  return b;
}

// The cell (row, column) a lookup read, from the numbered grid's value.
std::pair<int, int> cellRead(float value) {
  // Undoes the numbering: -5051 is index 5050, so row 50, column 50. The 0 of an outside lookup
  // becomes row 0, column -1, which matches no real cell.
  const int index = static_cast<int>(-value) - 1;
  return {index / 100, index % 100};
}

// Cell centres run from -250 to 245, not evenly around the surface: with an even density the
// surface's position is the centre of cell (50, 50). Columns grow to the east, while rows grow to
// the south, against z.
TEST(TemperatureMap, CellsAreFiveUnitsOverFiveHundredAroundTheSurface) {
  const TemperatureBaker b = numberedGrid();
  EXPECT_FLOAT_EQ(b.XPart(), 5.0f);
  EXPECT_FLOAT_EQ(b.YPart(), 5.0f);
  // The grid's corners: row 0 column 0 is the north-west cell, centred 250 west and north.
  EXPECT_EQ(cellRead(b.GetTemperature({-250.0f, 0.0f, 250.0f})), std::make_pair(0, 0));
  EXPECT_EQ(cellRead(b.GetTemperature({245.0f, 0.0f, -245.0f})), std::make_pair(99, 99));
  EXPECT_EQ(b.GetTemperature({-255.0f, 0.0f, 0.0f}), 0.0f) << "one cell beyond the west edge";
  EXPECT_EQ(b.GetTemperature({250.0f, 0.0f, 0.0f}), 0.0f) << "column 100 is outside";
  EXPECT_EQ(b.GetTemperature({0.0f, 0.0f, -250.0f}), 0.0f) << "row 100 is outside";
}

// A tie goes to the even neighbour, where ordinary rounding would go away from zero: 2.5 units are
// 0.5 cells and stay in column 50 instead of moving to 51. The offset of 40 in height has no
// influence on the cell.
TEST(TemperatureMap, LookupTakesTheNearestCellWithHalvesToEven) {
  const glm::vec3 centre(100.0f, 3.0f, -40.0f);
  const TemperatureBaker b = numberedGrid(centre);
  struct Case {
    float east, north;
    int row, column;
  } cases[] = {
      {0.0f, 0.0f, 50, 50},    // the surface's own position
      {2.5f, 0.0f, 50, 50},    // half a cell east: 0.5 goes to 0
      {7.5f, 0.0f, 50, 52},    // one and a half: 1.5 goes to 2
      {-2.5f, 0.0f, 50, 50},   // -0.5 goes to 0
      {-7.5f, 0.0f, 50, 48},   // -1.5 goes to -2
      {2.6f, 0.0f, 50, 51},    // past the half
      {0.0f, 5.0f, 49, 50},    // north is a smaller row
      {0.0f, 12.5f, 48, 50},   // 2.5 goes to 2
      {0.0f, -12.5f, 52, 50},  // -2.5 goes to -2
  };
  for (const Case& c : cases) {
    const float value = b.GetTemperature(centre + glm::vec3(c.east, 40.0f, c.north));
    EXPECT_EQ(cellRead(value), std::make_pair(c.row, c.column)) << c.east << " east, " << c.north << " north";
  }
}

TEST(TemperatureMap, AnEmptyOrDegenerateMapReadsZeroEverywhere) {
  TemperatureBaker empty;
  empty.density = 0;
  EXPECT_EQ(empty.GetTemperature({0.0f, 0.0f, 0.0f}), 0.0f);
  EXPECT_EQ(empty.GetTemperature({1e30f, 0.0f, -1e30f}), 0.0f);
  TemperatureBaker flat = numberedGrid();
  // At the surface's position the offset is 0 / 0, which is not a number, and 3 units away it is 3
  // / 0, which is infinite. Neither may reach a conversion to an integer index, which C++ leaves
  // undefined for such values.
  flat.surfaceScale = glm::vec3(0.0f);  // cells of no size
  EXPECT_EQ(flat.GetTemperature({0.0f, 0.0f, 0.0f}), 0.0f);
  EXPECT_EQ(flat.GetTemperature({3.0f, 0.0f, 0.0f}), 0.0f);
  const TemperatureBaker grid = numberedGrid();
  EXPECT_EQ(grid.GetTemperature({std::numeric_limits<float>::infinity(), 0.0f, 0.0f}), 0.0f);
  EXPECT_EQ(grid.GetTemperature({std::nanf(""), 0.0f, 0.0f}), 0.0f);
}

// A sea of straight lines: every point is reached directly except those named unreachable; the
// path bends through `via` when given, and each segment reports the gate level set for it.
class LineSea : public TemperatureBakeSea {
 public:
  std::vector<glm::vec3> via;
  std::vector<int> segmentGates;  // the gate level each segment's ray hits (0: none)
  float unreachableBeyondX = 1e9f;
  // Counts path queries so that a test can tell a skipped cell from one recomputed to the same
  // value. It is mutable because findPath is const.
  mutable std::atomic<int> queries{0};

  bool findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const override {
    ++queries;
    // Appends without clearing, so the caller must hand over an empty vector. The distance test
    // below reuses one vector for all its cases, and leftover corners would lengthen the later
    // paths.
    corners.push_back(from);
    for (const glm::vec3& v : via) corners.push_back(v);
    // Leaves the corners gathered so far in the vector, as a partial path, and reports the failure
    // only through the return value.
    if (to.x > unreachableBeyondX) return false;
    corners.push_back(to);
    return true;
  }
  int gateLevelHit(const glm::vec3& from, const glm::vec3&) const override {
    // Segment k starts at the base (k = 0) or at via[k - 1].
    for (std::size_t k = 0; k < segmentGates.size(); ++k) {
      // Segments are recognised by exact equality of their start, which works because the corners
      // are passed on unchanged. The list may hold at most one gate more than there are via
      // points, or the index would run past the end.
      const glm::vec3 start = k == 0 ? glm::vec3(0.0f) : via[k - 1];
      if (start == from) return segmentGates[k];
    }
    return 0;
  }
};

// The surcharge is (level - 8) * 250 for the highest gate on the path, added once. Gates 12 and 10
// give 400 + 1000 = 1400; adding both would give 1900. Level 9 is the lowest that counts, with
// 250.
TEST(TemperatureMap, OnlyTheHighestGateAboveEightAddsItsSurcharge) {
  TemperatureBaker b;
  std::vector<glm::vec3> corners;
  LineSea sea;
  sea.via = {{0.0f, 0.0f, 100.0f}, {100.0f, 0.0f, 100.0f}, {100.0f, 0.0f, 200.0f}};
  const glm::vec3 end(200.0f, 0.0f, 200.0f);  // four segments of 100
  struct Case {
    std::vector<int> gates;
    float distance;
  } cases[] = {
      {{}, 400.0f},
      {{12, 10, 0, 0}, 1400.0f},  // gates of levels 12 and 10 and a wall without a gate: (12 - 8) x 250
      {{0, 10, 12, 0}, 1400.0f},  // the order of the walls does not matter
      {{8, 5, 0, 8}, 400.0f},     // gates of level 8 or lower add nothing
      {{9, 0, 0, 0}, 650.0f},
  };
  for (const Case& c : cases) {
    sea.segmentGates = c.gates;
    EXPECT_FLOAT_EQ(b.CalculateDistance(sea, end, corners), c.distance) << c.gates.size();
  }
  // The end lies at x = 200, beyond the limit, so the path stops at its last via point. The result
  // is -1 and not the length travelled.
  sea.unreachableBeyondX = 150.0f;
  EXPECT_EQ(b.CalculateDistance(sea, end, corners), -1.0f) << "a path that only gets part of the way";
}

// The bake on one sea, one worker.
void bake(TemperatureBaker& b, const TemperatureBakeSea& sea, glm::vec3 position, glm::vec3 scale) {
  const TemperatureBakeSea* seas[] = {&sea};
  b.Calculate(seas, position, scale);
}

// With density 4 and scale 4 a cell measures 4 * 10 / 4 = 10 units. The corner cell is centred at
// (-20, 20), sqrt(800) or about 28.3 units from the base, and so holds about -2.83.
TEST(TemperatureMap, TheBakeStoresMinusOneTenthOfTheTravelDistance) {
  TemperatureBaker b;
  b.density = 4;
  b.scaleFactor = 10;
  LineSea sea;  // straight from the base at the origin
  bake(b, sea, {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
  ASSERT_EQ(b.temperatures.size(), 16u);
  // Cells of 10 units; row 0 is z +20, column 0 is x -20.
  EXPECT_FLOAT_EQ(b.temperatures[static_cast<std::size_t>(b.GetIdx(2, 2))], 0.0f) << "the base's own cell";
  EXPECT_FLOAT_EQ(b.temperatures[static_cast<std::size_t>(b.GetIdx(0, 0))], -0.1f * std::sqrt(800.0f));
  // GetIdx takes the column first and then the row, the reverse of the pairs cellRead returns.
  EXPECT_FLOAT_EQ(b.temperatures[static_cast<std::size_t>(b.GetIdx(3, 2))], -1.0f) << "10 east";
  EXPECT_FLOAT_EQ(b.temperatures[static_cast<std::size_t>(b.GetIdx(2, 1))], -1.0f) << "10 north";
  EXPECT_EQ(b.surfacePosition, glm::vec3(0.0f));
  EXPECT_EQ(b.surfaceScale, glm::vec3(4.0f, 1.0f, 4.0f));
}

// An unreachable cell has distance -1, and -0.1 * -1 gives +0.1. The positive sign sets it apart
// from reached cells, which are 0 or colder.
TEST(TemperatureMap, PartlyReachedCellsHoldPlusOneTenth) {
  TemperatureBaker b;
  b.density = 4;
  LineSea sea;
  sea.unreachableBeyondX = 5.0f;  // columns 3 (x = 10) and beyond
  bake(b, sea, {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
  for (int row = 0; row < 4; ++row) {
    EXPECT_FLOAT_EQ(b.temperatures[static_cast<std::size_t>(b.GetIdx(3, row))], 0.1f) << "row " << row;
    EXPECT_LE(b.temperatures[static_cast<std::size_t>(b.GetIdx(2, row))], 0.0f) << "row " << row;
  }
}

// What counts is the size without the sign: values between -1 and 1 are recomputed, and -1 itself
// is already kept.
TEST(TemperatureMap, AddModeRecomputesOnlyCellsBelowOneDegree) {
  TemperatureBaker b;
  b.density = 2;
  b.mode = TemperatureBaker::TemperatureBakerMode::Add;
  b.temperatures = {-0.5f, -1.0f, 0.1f, -0.99f};
  LineSea sea;
  bake(b, sea, {0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
  // Cells of 10 units: (row 0, col 0) centre (-10, 10), col 1 (0, 10), row 1 col 0 (-10, 0), col 1 (0, 0).
  EXPECT_FLOAT_EQ(b.temperatures[0], -0.1f * std::sqrt(200.0f)) << "-0.5 is recomputed";
  EXPECT_FLOAT_EQ(b.temperatures[1], -1.0f) << "-1.0 is kept";
  EXPECT_FLOAT_EQ(b.temperatures[2], -1.0f) << "+0.1 (unreached before) is recomputed";
  EXPECT_FLOAT_EQ(b.temperatures[3], 0.0f) << "-0.99 is recomputed: the base's own cell";
  // This count is the real proof for the cell that is kept. Its centre is 10 units from the base,
  // so a recomputation would have given -1.0 as well, and the value alone could not show that it
  // was skipped.
  EXPECT_EQ(sea.queries, 3);
}

// Add mode needs the old grid cell for cell, so a density of 3 with 4 stored values cannot be
// continued. The check has to come before any path query and before the surface is recorded, so
// that a failed bake leaves the baker as it was.
TEST(TemperatureMap, AddModeOnAGridOfAnotherSizeFailsNamingBothSizesAndKeepsTheGrid) {
  TemperatureBaker b;
  b.density = 3;
  b.mode = TemperatureBaker::TemperatureBakerMode::Add;
  b.temperatures = {-0.5f, -2.0f, -3.0f, -4.0f};
  LineSea sea;
  try {
    // The position differs from the default of zero, so recording it too early would show up
    // below.
    bake(b, sea, {1.0f, 0.0f, 1.0f}, {2.0f, 1.0f, 2.0f});
    // Reached only if nothing was thrown. The try block replaces EXPECT_THROW because the text of
    // the message is checked too.
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("9 cells"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("holds 4"), std::string::npos) << e.what();
  }
  EXPECT_EQ(b.temperatures, (std::vector<float>{-0.5f, -2.0f, -3.0f, -4.0f}));
  EXPECT_EQ(b.surfacePosition, glm::vec3(0.0f)) << "nothing recorded";
  EXPECT_EQ(sea.queries, 0);
}

TEST(TemperatureMap, TheBakeGivesTheSameGridOnAnyNumberOfWorkersAndCountsEveryCell) {
  LineSea seaA, seaB, seaC;
  seaA.via = seaB.via = seaC.via = {{5.0f, 0.0f, 30.0f}};
  seaA.segmentGates = seaB.segmentGates = seaC.segmentGates = {10};
  // Cells are 5 units wide and their centres run from -60 to 55, so the columns at 45, 50 and 55
  // are unreached. The comparison thus covers both kinds of cell.
  seaA.unreachableBeyondX = seaB.unreachableBeyondX = seaC.unreachableBeyondX = 40.0f;
  TemperatureBaker one;
  one.density = 24;
  bake(one, seaA, {0.0f, 0.0f, 0.0f}, {12.0f, 1.0f, 12.0f});

  TemperatureBaker three;
  three.density = 24;
  // Each worker gets a sea of its own, all three set up alike, so it cannot matter which worker
  // takes which cell.
  const TemperatureBakeSea* seas[] = {&seaA, &seaB, &seaC};
  int lastDone = 0;
  int calls = 0;
  three.Calculate(
      seas, {0.0f, 0.0f, 0.0f}, {12.0f, 1.0f, 12.0f},
      [](int workers, const std::function<void(int)>& work) {
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w) threads.emplace_back(work, w);
        // All threads are joined before the runner returns, because the work refers to data of the
        // running bake.
        for (std::thread& t : threads) t.join();
      },
      [&](int done, int total) {
        EXPECT_EQ(total, 24 * 24);
        EXPECT_GT(done, lastDone) << "progress only grows";
        // Plain integers without a lock: the test relies on progress reports never overlapping,
        // whichever thread makes them.
        lastDone = done;
        ++calls;
      });
  EXPECT_EQ(three.temperatures, one.temperatures);
  EXPECT_EQ(lastDone, 24 * 24);
  // How often progress is reported is left open; only growth and the final total of 576 are fixed.
  EXPECT_GE(calls, 1);
  // The first sea also served the single-worker bake, hence twice 576 = 1152 queries in total.
  EXPECT_EQ(seaA.queries + seaB.queries + seaC.queries, 2 * 24 * 24) << "each cell once on each run";
}

TEST(TemperatureMap, NeighboursFillNearZeroCellsWithTheColdestAndTheBorderCountsAsZero) {
  TemperatureBaker b;
  b.density = 3;  // 2h = 2: the last row and column are outside the pass
  b.temperatures = {
      0.1f,  -5.0f, -7.0f,   //
      -0.5f, -3.0f, 0.0f,    //
      -9.0f, 0.0f,  -20.0f,  //
  };
  // Reads come from the grid as it was before the pass: the first cell takes -5, not the -9 that
  // the cell below it receives in the same pass. Working in place would let cold values spread
  // along the grid.
  b.NeighborsFilter();
  EXPECT_FLOAT_EQ(b.temperatures[0], -5.0f) << "the coldest of -5 and -0.5, reads of the old grid";
  EXPECT_FLOAT_EQ(b.temperatures[3], -9.0f) << "-0.5 takes -9 from below";
  EXPECT_FLOAT_EQ(b.temperatures[1], -5.0f) << "|-5| >= 1 stays";
  EXPECT_FLOAT_EQ(b.temperatures[5], 0.0f) << "outside the pass of density 3";

  TemperatureBaker border;
  border.density = 2;
  border.temperatures = {0.1f, 0.5f, 0.3f, 0.9f};  // warm neighbours only
  border.NeighborsFilter();
  // In a 2 x 2 grid every cell lies in a corner and lacks two neighbours. Each of these counts as
  // 0, which is colder than the positive values around it, so the warm cells all end at 0.
  for (float v : border.temperatures) EXPECT_FLOAT_EQ(v, 0.0f) << "the missing neighbour is 0, the coldest";
}

TEST(TemperatureMap, DebugPrintShowsFiftyDegreeBandsRowByRow) {
  TemperatureBaker b;
  b.density = 2;
  b.temperatures = {-1.0f, -49.9f, -50.0f, -175.5f};
  // Every number is followed by a space, the last one of a row included, hence the space before
  // each line break.
  EXPECT_EQ(b.PrintDebug(), "0 1 \n0 -2 \n");
}

// --- the asset file

std::string assetText(const std::string& cells, int density = 2) {
  // The cell list is pasted in as raw text, so a caller can put in a wrong count or entries that
  // are not numbers. With the default density of 2 a valid list has 4 cells.
  return R"({"baseTransform": "Base", "surfaceTransform": "Surface", "density": )" + std::to_string(density) +
         R"(, "scaleFactor": 10, "surfacePosition": [1, 2, 3], "surfaceScale": [4, 1, 4], "temperatures": )" +
         cells + "}";
}

TEST(TemperatureAssetFile, WhatIsWrittenReadsBackTheSame) {
  TemperatureAsset asset;
  asset.baseTransform = "Shelf Base";
  asset.surfaceTransform = "TemperatureSurface";
  asset.baker = numberedGrid({12.5f, 0.0f, -3.25f});
  // A value without a short decimal form, so a writer that rounds would fail the exact comparison
  // below.
  asset.baker.temperatures[7] = -0.1f * 1234.567f;
  asset.baker.mode = TemperatureBaker::TemperatureBakerMode::Add;
  std::string fault;
  const auto back = parseTemperatureAsset(temperatureAssetText(asset), fault);
  // Has to be a fatal check, because the lines below dereference the result.
  ASSERT_TRUE(back.has_value()) << fault;
  EXPECT_EQ(back->baker.temperatures, asset.baker.temperatures);
  EXPECT_EQ(back->baker.surfacePosition, asset.baker.surfacePosition);
  EXPECT_EQ(back->baker.surfaceScale, asset.baker.surfaceScale);
  EXPECT_EQ(back->baker.density, 100);
  EXPECT_EQ(back->baker.mode, TemperatureBaker::TemperatureBakerMode::Add);
  EXPECT_EQ(back->baseTransform, "Shelf Base");
  EXPECT_EQ(back->surfaceTransform, "TemperatureSurface");
}

TEST(TemperatureAssetFile, EveryFaultIsRefusedNamingItsField) {
  // Each text has a single fault, so the message cannot be about something else; the expected part
  // only needs to occur somewhere in it. 1e39 is valid JSON and fits a double, but the largest
  // float is about 3.4e38. The texts written out in full use density 1, which needs just one cell.
  struct Case {
    std::string text;
    std::string fault;
  } cases[] = {
      {assetText("[0, -1, -2]"), "temperatures: 3 cells, density 2 needs 4"},
      {assetText("[0, -1, -2, -3, -4]"), "temperatures: 5 cells"},
      {assetText("[0, -1, \"cold\", -3]"), "temperatures[2]"},
      {assetText("[0, -1, null, -3]"), "temperatures[2]"},
      {assetText("[0, -1, 1e39, -3]"), "temperatures[2]"},  // beyond a float
      {assetText("[0, -1, -2, -3]", 0), "density"},
      {assetText("[0, -1, -2, -3]", 100000), "density"},
      {R"({"density": 1, "surfaceScale": [1, 1, 1], "temperatures": [0]})", "surfacePosition: missing"},
      {R"({"density": 1, "surfacePosition": [1, 1], "surfaceScale": [1, 1, 1], "temperatures": [0]})", "surfacePosition"},
      {R"({"density": 1, "surfacePosition": [0, 0, 0], "surfaceScale": [1, 1, 1], "temperatures": [0], "mode": "Fast"})", "mode"},
      {R"({"density": 1.5, "surfacePosition": [0, 0, 0], "surfaceScale": [1, 1, 1], "temperatures": [0]})", "density"},
      {"[1, 2]", "not an object"},
      {"{\"density\": ", "JSON"},
  };
  for (const Case& c : cases) {
    std::string fault;
    EXPECT_FALSE(parseTemperatureAsset(c.text, fault).has_value()) << c.text;
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.text << " gave: " << fault;
  }
}

TEST(TemperatureAssetFile, AFileTheGameCannotUseLeavesZeroDegreesAndOneLineNamingTheFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "deephaul_winter_asset_test";
  std::filesystem::create_directories(dir);
  const std::filesystem::path bad = dir / "temperature.json";
  {
    // The inner scope closes the stream, so the text is on disk before the file is loaded.
    std::ofstream out(bad);
    out << assetText("[-10, -20, -30]");
  }
  for (const std::filesystem::path& file : {bad, dir / "missing.json"}) {
    // A new capture for each file, so the count of one error applies to that file alone.
    log::Capture capture;
    const TemperatureAsset asset = loadTemperatureAsset(file);
    EXPECT_EQ(asset.baker.GetTemperature({1.0f, 0.0f, 3.0f}), 0.0f);
    EXPECT_EQ(asset.baker.GetTemperature({-1000.0f, 0.0f, 500.0f}), 0.0f);
    ASSERT_EQ(capture.count(log::Level::error), 1u) << file;
    EXPECT_TRUE(capture.contains(log::Level::error, file.string())) << capture.lines().front().text;
  }
  {
    std::ofstream out(bad);
    // Opening the stream again replaces the old content, so the same path now holds a valid grid
    // of 4 cells.
    out << assetText("[-10, -20, -30, -40]");
  }
  log::Capture capture;
  const TemperatureAsset good = loadTemperatureAsset(bad);
  EXPECT_EQ(capture.count(log::Level::error), 0u);
  // The lookup is at the surface's own position, which falls in row 1, column 1 for density 2:
  // index 1 * 2 + 1 = 3, the last of the four values.
  EXPECT_FLOAT_EQ(good.baker.GetTemperature({1.0f, 2.0f, 3.0f}), -40.0f) << "the centre is row 1, column 1";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dh::game
