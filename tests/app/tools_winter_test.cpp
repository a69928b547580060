// `tools bake-temperature` and `tools temperature`, run as the built binary on a copy of the game's
// content: the bake over the real sea's ways and gates, its failures, the point lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/process.hpp"
#include "engine/render/image.hpp"

namespace {

namespace fs = std::filesystem;
using dh::test::ProcessResult;
using dh::test::runDeephaul;

// Gives a test a private copy of the content, because baking rewrites temperature.json and edit()
// changes it on purpose; the game's own folder stays as it was.
class ToolsWinter : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    content_ = fs::temp_directory_path() / ("deephaul_tools_winter_" + std::to_string(::getpid()) + "_" + info->name());
    // The copy below has no overwrite option and would throw on files left by an earlier run.
    fs::remove_all(content_);
    fs::copy(DEEPHAUL_CONTENT_DIR, content_, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(content_); }

  fs::path asset() const { return content_ / "temperature.json"; }
  std::string read(const fs::path& file) const {
    // Binary mode keeps the bytes as they are, so two reads can be compared to show that the file
    // did not change.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Changes members of the map's file.
  void edit(const nlohmann::json& changes) {
    // The file is read in full before it is opened for writing, which empties it. update()
    // replaces the named top-level members whole and keeps the others; a null is stored as a value
    // and does not remove the member.
    nlohmann::json doc = nlohmann::json::parse(read(asset()));
    doc.update(changes);
    std::ofstream(asset(), std::ios::binary) << doc.dump();
  }
  float temperatureAt(float x, float z) {
    const ProcessResult r = runDeephaul({"tools", "temperature", std::to_string(x), std::to_string(z), "--content", content_.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::stof(r.out);
  }
  fs::path content_;
};

TEST_F(ToolsWinter, TheBakeMeasuresTheSeasWaysAndTheGatesAboveEight) {
  // The preview takes its width and height from this member, hence the 40 by 40 expected at the
  // end.
  edit({{"textureSize", 40}});
  const fs::path preview = content_ / "preview.png";
  // A density of 10 means 10 by 10 cells, the 100 in the progress text and in the file.
  const ProcessResult r = runDeephaul({"tools", "bake-temperature", "--content", content_.string(), "--density", "10",
                                       "--workers", "2", "--preview", preview.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("100 of 100 cells (100%)"), std::string::npos) << "progress on the terminal: " << r.err;
  const nlohmann::json doc = nlohmann::json::parse(read(asset()));
  EXPECT_EQ(doc["density"], 10);
  EXPECT_EQ(doc["temperatures"].size(), 100u);
  EXPECT_EQ(doc["surfacePosition"], nlohmann::json::array({0, 0, 1600})) << "the surface object's place";
  EXPECT_EQ(doc["surfaceScale"], nlohmann::json::array({125, 1, 125}));
  // Cells of 125 units. Near the gate it is mild, at the north wall bitter; the Maw, behind its
  // level-9 gate, is 25 degrees colder (250 units) than the open sea beside it.
  const float gate = temperatureAt(0.0f, 1100.0f);
  const float north = temperatureAt(0.0f, 2100.0f);
  const float beside = temperatureAt(250.0f, 2100.0f);
  const float maw = temperatureAt(500.0f, 2100.0f);
  EXPECT_LT(gate, 0.0f);
  EXPECT_GT(gate, -60.0f);
  EXPECT_LT(north, gate - 60.0f);
  // The two bounds form a band: if the sea beside is at -100, the Maw must lie between -145 and
  // -125. A missed gate would break the upper bound, a gate counted twice the lower one.
  EXPECT_LT(maw, beside - 25.0f) << "maw " << maw << ", beside " << beside;
  EXPECT_GT(maw, beside - 45.0f) << "one gate's surcharge and a short way round, not more";
  // Ten cells of 125 units span 1250, and z = 0 is 1600 away from the surface's place, so the
  // point is off the grid and reads exactly 0.
  EXPECT_EQ(temperatureAt(0.0f, 0.0f), 0.0f) << "outside the grid";
  const dh::render::Image picture = dh::render::readPng(preview);
  EXPECT_EQ(picture.width, 40);
  EXPECT_EQ(picture.height, 40);
}

TEST_F(ToolsWinter, AddModeOnAGridOfAnotherSizeFailsWithOneLineAndLeavesTheFile) {
  const std::string before = read(asset());
  const ProcessResult r =
      runDeephaul({"tools", "bake-temperature", "--content", content_.string(), "--mode", "add", "--density", "12"});
  // Density 12 needs 12 x 12 = 144 cells, while the game's map holds 10000, so there is nothing
  // matching to add to.
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("144 cells"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("holds 10000"), std::string::npos) << r.err;
  EXPECT_EQ(read(asset()), before);
}

TEST_F(ToolsWinter, ABakeWithoutItsBaseOrSurfaceNamesWhatIsMissing) {
  const std::string before = read(asset());
  edit({{"baseTransform", "No such base"}});
  ProcessResult r = runDeephaul({"tools", "bake-temperature", "--content", content_.string(), "--density", "4"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("BaseTransform is null"), std::string::npos) << r.err;
  // edit() builds on the file as it now stands, so the base is set to an existing name again;
  // otherwise the first fault would hide the second.
  edit({{"baseTransform", "Shelf Base"}, {"surfaceTransform", nullptr}});
  r = runDeephaul({"tools", "bake-temperature", "--content", content_.string(), "--density", "4"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("SurfaceTransform is null"), std::string::npos) << r.err;
}

TEST_F(ToolsWinter, TheLookupRefusesADamagedMapWithOneLine) {
  // The 10000 cells stay while the density now calls for 99 x 99 = 9801, so the file contradicts
  // itself.
  edit({{"density", 99}});
  const ProcessResult r = runDeephaul({"tools", "temperature", "0", "1500", "--content", content_.string()});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("temperature.json: temperatures: 10000 cells, density 99 needs 9801"), std::string::npos) << r.err;
}

}  // namespace
