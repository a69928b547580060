// The loading screen in the real window, landscape and portrait: it covers the whole window, its bar
// lies wholly on screen, and the on-screen joystick is not drawn over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

namespace fs = std::filesystem;

constexpr Rgba background{0x0b, 0x2a, 0x4a, 255};
constexpr Rgba barColour{0xf2, 0xc1, 0x4e, 255};

bool near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

class LoadingScreenShot : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window cannot be tested here";
    dir_ = fs::temp_directory_path() /
           ("deephaul_loading_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(std::hash<std::string>{}(GetParam())));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // A frame well inside the loading screen's first second.
  Image firstFrames(const std::string& options) {
    const fs::path shot = dir_ / "loading.png";
    // The system's X and D-Bus libraries keep a few allocations until exit; they are not ours.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 DEEPHAUL_CONTENT=" DEEPHAUL_SOURCE_DIR
                            "/content " DEEPHAUL_EXE " play --renderer software --frames 20 " +
                            options + " --screenshot " + shot.string() + " > " + (dir_ / "log").string() +
                            " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return fs::exists(shot) ? readPng(shot) : Image{};
  }

  fs::path dir_;
};

TEST_P(LoadingScreenShot, CoversTheWindowWithTheBarOnScreenAndNoJoystick) {
  const Image img = firstFrames(GetParam());
  ASSERT_FALSE(img.empty());
  const int w = img.width;
  const int h = img.height;

  // Every corner and edge is the loading screen's own colour.
  const int e = 8;
  for (const auto& [x, y] : {std::pair{0, 0},
                             {w - e, 0},
                             {0, h - e},
                             {w - e, h - e},
                             {w / 2, 0},
                             {w / 2, h - e},
                             {0, h / 2},
                             {w - e, h / 2}})
    EXPECT_TRUE(near(img.average(x, y, e, e), background, 6)) << "at " << x << "," << y;

  // The bar: enough of its colour, all of it clear of the window's edges.
  int minX = w, maxX = -1, minY = h, maxY = -1, count = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (near(img.at(x, y), barColour, 20)) {
        ++count;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_GT(count, w * 5) << "no loading bar in view";
  EXPECT_GT(minX, 0);
  EXPECT_LT(maxX, w - 1);
  EXPECT_GT(minY, 0);
  EXPECT_LT(maxY, h - 1);

  // The joystick rests at the bottom centre, a fifth of the height up: nothing is drawn there.
  const int r = static_cast<int>(0.11f * static_cast<float>(std::min(w, h)));
  const int cx = w / 2;
  const int cy = h - h / 5;
  for (int y = cy - r; y <= cy + r; y += 4)
    for (int x = cx - r; x <= cx + r; x += 4) {
      if (y >= minY - 4 && y <= maxY + 4) continue;  // the bar itself may pass behind
      ASSERT_TRUE(near(img.at(x, y), background, 6))
          << "something over the loading screen at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Window, LoadingScreenShot, testing::Values("", "--portrait"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] == '\0' ? "Landscape1280x720"
                                                                    : "Portrait720x1280");
                         });

}  // namespace
}  // namespace dh::render
