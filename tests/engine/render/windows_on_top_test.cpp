// A window the player opens covers the whole heads-up display: the on-screen joystick (which the
// window draws itself) and the buttons of every scene's heads-up canvas lie under its dimmed back
// and its panel, in the real game at 1280 x 720.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/image.hpp"
#include "first_start.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

namespace fs = std::filesystem;

int brightness(const Rgba& c) {
  return c.r + c.g + c.b;
}

TEST(WindowsOnTop, TheSettingsWindowCoversTheJoystickAndTheBossButton) {
  if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
  const fs::path dir =
      fs::temp_directory_path() /
      ("deephaul_windows_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  const fs::path script = dir / "script.txt";
  std::ofstream(script) << acceptConsentLine() << "at 80 screenshot " << (dir / "closed.png").string() << "\n"
                        << "at 81 click SettingsButton\n"
                        << "at 120 screenshot " << (dir / "open.png").string() << "\n";
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 DEEPHAUL_CONTENT=" DEEPHAUL_SOURCE_DIR
                          "/content " DEEPHAUL_EXE " --data-dir " +
                          (dir / "data").string() + " play --renderer software --frames 121 --input " +
                          script.string() + " > " + (dir / "log.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const Image closed = readPng(dir / "closed.png");
  const Image open = readPng(dir / "open.png");
  fs::remove_all(dir);
  ASSERT_EQ(open.width, 1280);
  ASSERT_EQ(open.height, 720);

  // The joystick rests at the bottom centre (640, 576 from the top): a pale knob over the sea.
  const Rgba knobClosed = closed.average(630, 566, 20, 20);
  EXPECT_GT(brightness(knobClosed), 450) << "the resting knob shows while no window is open";
  // The settings panel's red Close button lies over that place once the window is open.
  const Rgba knobOpen = open.average(630, 566, 20, 20);
  EXPECT_GT(knobOpen.r, knobOpen.g + 80) << "the Close button, not the knob, at the joystick's place";

  // The boss button (bottom right, another scene's canvas) is dimmed by the window's back.
  const Rgba bossClosed = closed.average(1110, 660, 120, 30);
  const Rgba bossOpen = open.average(1110, 660, 120, 30);
  EXPECT_LT(brightness(bossOpen) * 10, brightness(bossClosed) * 6)
      << "closed " << brightness(bossClosed) << " open " << brightness(bossOpen);
  // So is the settings button itself (bottom left, its own canvas, under the window's).
  const Rgba settingsClosed = closed.average(40, 665, 160, 30);
  const Rgba settingsOpen = open.average(40, 665, 160, 30);
  EXPECT_LT(brightness(settingsOpen) * 10, brightness(settingsClosed) * 6);
}

}  // namespace
}  // namespace dh::render
