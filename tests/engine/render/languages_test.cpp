// The game's five languages on screen: the fonts have a glyph for every character of every phrase,
// and the settings screen drawn in English, Japanese and Korean shows its texts (the Japanese and
// Korean ones from the fallback font rather than as empty boxes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/window.hpp"
#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"
#include "first_start.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> phraseFields() {
  std::ifstream in(fs::path(DEEPHAUL_SOURCE_DIR) / "content/phrases.txt", std::ios::binary);
  std::vector<std::string> fields;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t start = 0;
    while (true) {
      const std::size_t tilde = line.find('~', start);
      fields.push_back(line.substr(start, tilde == std::string::npos ? std::string::npos : tilde - start));
      if (tilde == std::string::npos) break;
      start = tilde + 1;
    }
  }
  return fields;
}

TEST(Languages, TheFontsProvideEveryGlyphOfEveryPhrase) {
  if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
  platform::WindowOptions options;
  options.hidden = true;
  platform::Window window(options);
  RendererOptions ro;
  ro.vsync = false;
  ro.driver = "software";
  Renderer renderer(window, ro);
  const std::vector<std::string> fields = phraseFields();
  ASSERT_GT(fields.size(), 250u);
  int missing = 0;
  for (const std::string& f : fields) {
    for (bool bold : {false, true}) {
      TextStyle style;
      style.bold = bold;
      if (!renderer.glyphsProvided(f, style)) {
        ADD_FAILURE() << "no glyph for some character of \"" << f << "\"" << (bold ? " (bold)" : "");
        if (++missing > 10) return;
      }
    }
  }
  // The check itself can fail: a character that no font of the game has.
  EXPECT_FALSE(
      renderer.glyphsProvided("\xF0\x9F\x9B\xB8 \xEE\x80\x80"));  // a flying saucer, a private-use mark
}

class LanguageShots : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
    dir_ = fs::temp_directory_path() /
           ("deephaul_languages_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  Image shot(const std::string& name) { return readPng(dir_ / (name + ".png")); }
  fs::path dir_;
};

bool white(const Rgba& c) {
  return c.r > 200 && c.g > 200 && c.b > 200;
}

// Pixels of white text in a rectangle of the screen (the settings panel is dark blue).
int whitePixels(const Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += white(img.at(x, y)) ? 1 : 0;
  return n;
}

// Pixels in a rectangle that are white text in one picture and not in the other. A font without a
// script's glyphs draws the same box for every character, so two titles of as many characters in
// two such scripts would come out alike.
int inkDifference(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += white(a.at(x, y)) != white(b.at(x, y)) ? 1 : 0;
  return n;
}

TEST_F(LanguageShots, TheSettingsScreenShowsItsTextsInEnglishJapaneseAndKorean) {
  const fs::path script = dir_ / "script.txt";
  std::ofstream(script) << acceptConsentLine() << "at 80 click SettingsButton\n"
                           "at 110 screenshot "
                        << (dir_ / "en.png").string()
                        << "\n"
                           "at 111 click SettingsWindow/Panel/Languages/Japanese\n"
                           "at 120 screenshot "
                        << (dir_ / "ja.png").string()
                        << "\n"
                           "at 121 click SettingsWindow/Panel/Languages/Korean\n"
                           "at 130 screenshot "
                        << (dir_ / "ko.png").string()
                        << "\n"
                           "at 131 click SettingsWindow/Panel/Languages/English\n";
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 DEEPHAUL_CONTENT=" DEEPHAUL_SOURCE_DIR
                          "/content LANG=en_US.UTF-8 LC_ALL= " DEEPHAUL_EXE " --data-dir " +
                          (dir_ / "data").string() + " play --renderer software --frames 135 --input " +
                          script.string() + " > " + (dir_ / "log.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const Image en = shot("en");
  const Image ja = shot("ja");
  const Image ko = shot("ko");
  ASSERT_EQ(en.width, 1280);
  // The title row of the panel: "Settings", "設定", "설정" in white.
  const int x0 = 440, x1 = 840, y0 = 120, y1 = 180;
  const int enTitle = whitePixels(en, x0, y0, x1, y1);
  const int jaTitle = whitePixels(ja, x0, y0, x1, y1);
  const int koTitle = whitePixels(ko, x0, y0, x1, y1);
  EXPECT_GT(enTitle, 150);
  EXPECT_GT(jaTitle, 150) << "the Japanese title is drawn";
  EXPECT_GT(koTitle, 150) << "the Korean title is drawn";
  // "設定" and "설정" are two characters each: drawn as glyphs they differ.
  const int differing = inkDifference(ja, ko, x0, y0, x1, y1);
  EXPECT_GT(differing, 150) << "the Japanese and Korean titles look alike: boxes for missing glyphs?";
  // The log reports no font that could not be opened.
  std::ifstream log(dir_ / "log.txt");
  std::stringstream all;
  all << log.rdbuf();
  EXPECT_EQ(all.str().find("no fallback font"), std::string::npos) << all.str();
}

}  // namespace
}  // namespace dh::render
