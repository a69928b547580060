#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/image.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

namespace fs = std::filesystem;

class Screenshot : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window cannot be tested here";
    dir_ = fs::temp_directory_path() / ("deephaul_render_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs `deephaul play` for `frames` frames with the script and returns the last frame.
  Image play(const std::string& name, const std::string& script, int frames) {
    const fs::path scriptFile = dir_ / (name + ".txt");
    std::ofstream(scriptFile) << script;
    const fs::path shot = dir_ / (name + ".png");
    // The system's X and D-Bus libraries keep a few allocations until exit; they are not ours.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 DEEPHAUL_CONTENT=" DEEPHAUL_SOURCE_DIR "/content " DEEPHAUL_EXE
                            " play --renderer software --frames " + std::to_string(frames) + " --input " +
                            scriptFile.string() + " --screenshot " + shot.string() + " > " + (dir_ / (name + ".log")).string() +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(status, 0) << cmd;
    return fs::exists(shot) ? readPng(shot) : Image{};
  }

  fs::path dir_;
};

// Mean x of the island-green pixels in a band of rows (the island right of the boat).
float greenCentre(const Image& img, int y0, int y1) {
  double sum = 0.0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Rgba c = img.at(x, y);
      if (c.g > 130 && c.r < 130 && c.b < 110) {
        sum += x;
        ++n;
      }
    }
  return n > 50 ? static_cast<float>(sum / n) : -1.0f;
}

TEST_F(Screenshot, AClickChangesTheCounterPanelAndTheJoystickMovesTheBoat) {
  const Image still = play("still", "at 0 axes off\n", 40);
  const Image moved = play("moved", "at 5 click Counter/Button\nat 5 axes 1 0\n", 40);
  ASSERT_EQ(still.width, 1280);
  ASSERT_EQ(moved.width, 1280);
  // The counter's panel, left of its button: dark blue before, purple after the click.
  const Rgba before = still.average(1017, 635, 12, 30);
  const Rgba after = moved.average(1017, 635, 12, 30);
  EXPECT_LT(before.r, 60) << "before: " << int(before.r) << "," << int(before.g) << "," << int(before.b);
  EXPECT_GT(after.r, 110) << "after: " << int(after.r) << "," << int(after.g) << "," << int(after.b);
  EXPECT_GT(after.b, 150);
  // The camera follows the boat, so the island on the right slides left as the boat heads east.
  const float a = greenCentre(still, 230, 360);
  const float b = greenCentre(moved, 230, 360);
  ASSERT_GT(a, 0.0f) << "no island in view";
  ASSERT_GT(b, 0.0f) << "no island in view";
  EXPECT_LT(b, a - 60.0f) << "still " << a << " moved " << b;
}

TEST_F(Screenshot, TheFirstFrameIsDrawnAtTheWindowSizeWithSeaAndScreens) {
  const Image img = play("first", "", 2);
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  const Rgba sea = img.average(600, 150, 40, 20);
  EXPECT_GT(sea.b, sea.r + 60) << "the sea is blue";
  const Rgba bar = img.average(500, 22, 30, 6);
  EXPECT_LT(bar.r + bar.g + bar.b, 200) << "the top bar's dark panel";
}

}  // namespace
}  // namespace dh::render
