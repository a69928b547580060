#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "engine/render/image.hpp"
#include "first_start.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

namespace fs = std::filesystem;

class Screenshot : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window cannot be tested here";
    dir_ = fs::temp_directory_path() /
           ("deephaul_render_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs `deephaul play` for `frames` frames with the script and returns the last frame; the
  // consent dialog is accepted after the loading unless `leaveConsent`.
  Image play(const std::string& name, const std::string& script, int frames, bool leaveConsent = false) {
    const fs::path scriptFile = dir_ / (name + ".txt");
    std::ofstream(scriptFile) << script << (leaveConsent ? std::string() : acceptConsentLine());
    const fs::path shot = dir_ / (name + ".png");
    const fs::path data = dir_ / ("data-" + name);
    // The system's X and D-Bus libraries keep a few allocations until exit; they are not ours.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 DEEPHAUL_CONTENT=" DEEPHAUL_SOURCE_DIR
                            "/content " DEEPHAUL_EXE " --data-dir " +
                            data.string() + " play --renderer software --frames " +
                            std::to_string(frames) + " --input " + scriptFile.string() + " --screenshot " +
                            shot.string() + " > " + (dir_ / (name + ".log")).string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(status, 0) << cmd;
    return fs::exists(shot) ? readPng(shot) : Image{};
  }

  fs::path dir_;
};

// Mean x of the sand of the base's island (its inner beach, #c9a66b), right of the side buttons.
float sandCentre(const Image& img) {
  double sum = 0.0;
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 200; x < img.width; ++x) {
      const Rgba c = img.at(x, y);
      if (std::abs(c.r - 201) < 10 && std::abs(c.g - 166) < 10 && std::abs(c.b - 107) < 10) {
        sum += x;
        ++n;
      }
    }
  return n > 500 ? static_cast<float>(sum / n) : -1.0f;
}

// The main scene comes to life after the loading screen's second; these frames are after it.
constexpr int afterLoading = 100;

TEST_F(Screenshot, TheJoystickMovesTheBoatAndTheCameraFollows) {
  const Image still = play("still", "at 0 axes off\n", afterLoading + 30);
  const Image moved = play("moved", "at 70 axes 1 0\n", afterLoading + 30);
  ASSERT_EQ(still.width, 1280);
  ASSERT_EQ(moved.width, 1280);
  // The camera follows the boat, so the base it leaves behind slides left as the boat heads east.
  const float a = sandCentre(still);
  const float b = sandCentre(moved);
  ASSERT_GT(a, 0.0f) << "the base is not in view";
  ASSERT_GT(b, 0.0f) << "the base is not in view";
  EXPECT_LT(b, a - 60.0f) << "still " << a << " moved " << b;
}

// Pale pixels at the left and right edges of the fishing-radius ring around the boat (the screen's
// centre, where the camera keeps it; with the main camera's field of view of 40 degrees the ring
// spans x 504 to 775 at 1280 x 720).
int ringEdgePixels(const Image& img) {
  int n = 0;
  for (int y = 355; y < 376; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (!((x >= 490 && x < 525) || (x >= 755 && x < 790))) continue;
      const Rgba c = img.at(x, y);
      if (c.r > 150 && c.g > 170 && c.b > 180) ++n;
    }
  return n;
}

// Pale pixels of the fishing lines between the boat and the school just north of it.
int linePixels(const Image& img) {
  int n = 0;
  for (int y = 270; y < 335; ++y)
    for (int x = 590; x < 690; ++x) {
      const Rgba c = img.at(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 190) ++n;
    }
  return n;
}

// A new boat starts by the first school: mid-catch the ring and the lines show; once the hold is
// full the ring goes and the rods are packed away.
TEST_F(Screenshot, MidCatchTheRingAndTheLinesShowAndAFullHoldPacksThemAway) {
  const Image catching = play("catching", "at 0 axes off\n", 80);
  // The hold's fourth fish comes a little before or after frame 420 as the fish's closeness tests
  // fall (every tenth frame, at a phase the content's loading sets); at 600 it is in.
  const Image full = play("full", "at 0 axes off\n", 600);
  ASSERT_EQ(catching.width, 1280);
  ASSERT_EQ(full.width, 1280);
  EXPECT_GT(ringEdgePixels(catching), 30) << "the ring while the rods work";
  EXPECT_GT(linePixels(catching), 8) << "the lines while the rods work";
  EXPECT_LT(ringEdgePixels(full), 10) << "no ring with a full hold";
  EXPECT_LT(linePixels(full), 4) << "no lines with a full hold";
}

TEST_F(Screenshot, TheLoadingScreenCoversTheFirstFrames) {
  const Image img = play("first", "", 2);
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  const Rgba screen = img.average(600, 150, 40, 20);
  EXPECT_NEAR(screen.r, 0x0b, 8);
  EXPECT_NEAR(screen.g, 0x2a, 8);
  EXPECT_NEAR(screen.b, 0x4a, 8);
}

TEST_F(Screenshot, AfterLoadingTheSeaAndTheScreensShow) {
  const Image img = play("loaded", "", afterLoading);
  ASSERT_EQ(img.width, 1280);
  // The sea is blue: two of three patches of open water, as a fish or its label may swim over one.
  int blue = 0;
  for (const auto& [x, y] : {std::pair{600, 150}, std::pair{1100, 260}, std::pair{250, 260}}) {
    const Rgba sea = img.average(x, y, 40, 20);
    if (sea.b > sea.r + 60) ++blue;
  }
  EXPECT_GE(blue, 2) << "the sea is blue";
  const Rgba bar = img.average(250, 20, 30, 4);
  EXPECT_LT(bar.r + bar.g + bar.b, 200) << "the experience bar's dark back";
}

// A fresh installation's first screen lies under the consent notice, with its green Accept button
// in the middle and the sea dimmed; pressing Accept uncovers the sea.
TEST_F(Screenshot, TheFirstStartShowsTheConsentDialogUntilAcceptIsPressed) {
  const Image covered = play("consent", "", afterLoading, true);
  const Image accepted = play("accepted", "", afterLoading);
  ASSERT_EQ(covered.width, 1280);
  ASSERT_EQ(accepted.width, 1280);
  const Rgba button = covered.average(600, 500, 80, 20);
  EXPECT_GT(button.g, button.r + 60) << "the Accept button in the middle";
  const Rgba under = accepted.average(600, 500, 80, 20);
  EXPECT_LT(under.g, under.r + 60) << "no button once accepted";
  const Rgba seaCovered = covered.average(1100, 260, 40, 20);
  const Rgba seaOpen = accepted.average(1100, 260, 40, 20);
  EXPECT_LT((seaCovered.r + seaCovered.g + seaCovered.b) * 2, seaOpen.r + seaOpen.g + seaOpen.b)
      << "the dialog's back dims the sea";
}

// A screenshot the run was asked for and cannot save ends it with one clear line and status 1,
// not an abort; one the player takes with F12 only warns.
TEST_F(Screenshot, AnUnwritableScreenshotFailsTheRunNamingTheFile) {
  const fs::path scriptFile = dir_ / "shots.txt";
  struct Case {
    const char* what;
    std::string script;
    std::string option;
  };
  const Case cases[] = {
      {"--screenshot", "", " --screenshot /dev/null/deep/final.png"},
      {"script", "at 1 screenshot /dev/null/deep/scripted.png\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(scriptFile) << c.script << "at 1 key f12\n";
    const fs::path log = dir_ / "shots.log";
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 DEEPHAUL_CONTENT=" DEEPHAUL_SOURCE_DIR
                            "/content " DEEPHAUL_EXE
                            " --data-dir /dev/null/data play --renderer software --frames 3 --input " +
                            scriptFile.string() + c.option + " > " + log.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal: " << cmd;
    EXPECT_EQ(WEXITSTATUS(status), 1) << cmd;
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_NE(text.str().find("deephaul: cannot save the screenshot: /dev/null/deep/"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("screenshot not saved: /dev/null/data/screenshots/"), std::string::npos)
        << text.str();
  }
}

}  // namespace
}  // namespace dh::render
