// The shop (with its markets), medal, bank, collections, bot shop, mine and exchanger windows read
// on a phone: at 720 x 1280 no text of theirs is drawn under 14 pixels, in the real game with its
// portrait layouts. The same run with a higher floor fails naming each window, so the check itself
// is known to bite.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "first_start.hpp"

namespace dh::render {
namespace {

namespace fs = std::filesystem;

// The windows a phone's player reads at arm's length.
constexpr const char* kWindows = "ShopWindow,MedalWindow,BankPanel,CollectionsWindow,BotShopWindow,MineWindow,ExchangerWindow";

struct PlayRun {
  int status = -1;
  std::string log;
};

// Plays the opening of the game in a portrait screen of its own with the windows opened in turn.
PlayRun playPortrait(const fs::path& dir, int minTextSize) {
  const fs::path script = dir / "script.txt";
  // A first start: the consent dialog is accepted first, then every window opens in turn.
  std::ofstream(script) << acceptConsentLine() << "at 80 publish openShop\n"
                           "at 84 publish openShopPage boatParts\n"
                           "at 88 publish openShopPage greenMarket\n"
                           "at 92 publish openShopPage iceMarket\n"
                           "at 96 publish openShopPage boosters\n"
                           "at 100 publish openShopPage evolution\n"
                           "at 104 publish openShopPage boatStats\n"
                           "at 110 publish openShopPage stats\n"
                           "at 120 publish closeShop\n"
                           "at 130 publish openMedals\n"
                           "at 150 publish closeMedals\n"
                           "at 160 publish openBank\n"
                           "at 180 publish closeBank\n"
                           "at 190 publish openCollections\n"
                           "at 210 publish closeCollections\n"
                           "at 220 publish openBotShop\n"
                           "at 240 publish closeBotShop\n"
                           "at 250 publish openMine\n"
                           "at 270 publish closeMine\n"
                           "at 280 publish openExchanger\n";
  const fs::path log = dir / ("log" + std::to_string(minTextSize) + ".txt");
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 LANG=de_DE.UTF-8 LC_ALL= DEEPHAUL_CONTENT=" DEEPHAUL_SOURCE_DIR
                          "/content xvfb-run -a -s '-screen 0 720x1280x24' " DEEPHAUL_EXE " --data-dir " +
                          (dir / "data").string() +
                          " play --portrait --renderer software --mute --frames 300 --check-texts --min-text-size " +
                          std::to_string(minTextSize) + " --min-text-in " + std::string(kWindows) + " --input " +
                          script.string() + " > " + log.string() + " 2>&1";
  PlayRun r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  r.log = text.str();
  return r;
}

TEST(WindowTexts, ThePortraitWindowsDrawNoTextUnderFourteenPixels) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  const fs::path dir = fs::temp_directory_path() /
                       ("deephaul_window_texts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  const PlayRun readable = playPortrait(dir, 14);
  const PlayRun strict = playPortrait(dir, 30);
  fs::remove_all(dir);
  EXPECT_EQ(readable.status, 0) << readable.log;
  EXPECT_EQ(readable.log.find(" px, under "), std::string::npos) << readable.log;
  // Above the rows' smallest texts (two thirds of 28 units is 18 pixels) every window is named.
  EXPECT_EQ(strict.status, 3) << strict.log;
  for (const char* window : {"in ShopWindow", "in MedalWindow", "in BankPanel", "in CollectionsWindow", "in BotShopWindow",
                             "in MineWindow", "in ExchangerWindow"})
    EXPECT_NE(strict.log.find(window), std::string::npos) << window << "\n" << strict.log;
}

}  // namespace
}  // namespace dh::render
