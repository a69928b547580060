// The open icon set turned into the game's pictures: the table's checks, the set's aliases and the
// geometry of the SVG each row becomes; on the real content, every row's icon is in the installed
// set and the build drew every picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/platform/window.hpp"
#include "engine/render/art_set.hpp"
#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"

// Small JSON texts go through readArtTable and IconSet::parse, and the SVG that svgOf returns is
// checked by searching for parts of its text, so those tests need neither files nor a display. One
// test then repeats the path on the real table, the installed set and the drawn PNGs, which must
// exist before it runs. The last one loads pictures through a real renderer from a temporary
// folder, and it alone asks haveDisplay, defined in display_main.cpp, whether to skip.
bool haveDisplay();

namespace dh::render {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error here; both parsers refuse empty
// text with an ArtError, so the failure shows there.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The row is pasted in as raw text, so a case can also pass two rows joined by a comma (the
// duplicate sprite) or something that is no object at all, such as 7.
std::string table(const std::string& row) {
  return R"({"set": "test-set", "sprites": [)" + row + "]}";
}

TEST(ArtTable, ReadsEveryFieldOfARow) {
  const ArtTable t = readArtTable(
      table(R"({"sprite": "fish_sprat", "icon": "tropical-fish", "size": 96, "turn": 270, "flip": true,
                "hue": -40, "saturation": 0.5, "crop": [0, 2, 32, 22]})"),
      "art.json");
  EXPECT_EQ(t.set, "test-set");
  // Fatal, because the next line indexes the first row.
  ASSERT_EQ(t.rows.size(), 1u);
  const ArtRow& r = t.rows[0];
  EXPECT_EQ(r.sprite, "fish_sprat");
  EXPECT_EQ(r.icon, "tropical-fish");
  EXPECT_EQ(r.size, 96);
  EXPECT_EQ(r.turn, 270);
  EXPECT_TRUE(r.flip);
  EXPECT_FLOAT_EQ(r.hue, -40.0f);
  EXPECT_FLOAT_EQ(r.saturation, 0.5f);
  ASSERT_TRUE(r.crop.has_value());
  // w is the vec4's fourth component, so this is the crop's height of 22, not its width of 32.
  EXPECT_FLOAT_EQ(r.crop->w, 22.0f);
}

TEST(ArtTable, RefusesABadRowNamingItsRowAndField) {
  struct Case {
    const char* text;
    const char* field;
  };
  // A sprite name becomes a file name: nothing that leaves the folder.
  const Case cases[] = {
      {R"({"sprite": "../boat", "icon": "fish"})", "sprite"},
      {R"({"sprite": "Fish", "icon": "fish"})", "sprite"},
      {R"({"sprite": "", "icon": "fish"})", "sprite"},
      {R"({"icon": "fish"})", "sprite"},
      {R"({"sprite": "fish", "icon": "fish_1"})", "icon"},
      {R"({"sprite": "fish", "icon": 3})", "icon"},
      {R"({"sprite": "fish", "icon": "fish", "size": 7})", "size"},
      {R"({"sprite": "fish", "icon": "fish", "size": 1025})", "size"},
      {R"({"sprite": "fish", "icon": "fish", "size": "big"})", "size"},
      {R"({"sprite": "fish", "icon": "fish", "turn": 45})", "turn"},
      {R"({"sprite": "fish", "icon": "fish", "turn": -90})", "turn"},
      {R"({"sprite": "fish", "icon": "fish", "flip": 1})", "flip"},
      {R"({"sprite": "fish", "icon": "fish", "hue": 361})", "hue"},
      {R"({"sprite": "fish", "icon": "fish", "saturation": -0.1})", "saturation"},
      {R"({"sprite": "fish", "icon": "fish", "crop": [0, 0, 0, 32]})", "crop"},
      {R"({"sprite": "fish", "icon": "fish", "crop": [0, 0, 32]})", "crop"},
      {R"({"sprite": "fish", "icon": "fish", "crop": [0, 0, 32, "a"]})", "crop"},
      {R"({"sprite": "fish", "icon": "fish"}, {"sprite": "fish", "icon": "shark"})", "sprite"},
      {R"(7)", "the row"},
  };
  // A plain EXPECT_THROW would not show the message, and the message is the point: whoever edits
  // the table must learn which row and which field to mend. An exception of another type is not
  // caught here and fails the test.
  for (const Case& c : cases) {
    try {
      (void)readArtTable(table(c.text), "art.json");
      ADD_FAILURE() << "read " << c.text;
    } catch (const ArtError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("art.json: row "), std::string::npos) << m;
      EXPECT_NE(m.find(c.field), std::string::npos) << c.text << " -> " << m;
    }
  }
}

// The first and last texts are broken JSON; those between parse but have the wrong shape: a bare
// array, no set, a set name with a space, and an object where the list belongs.
TEST(ArtTable, RefusesAFileWithoutSetOrList) {
  for (const char* text : {"", "[]", R"({"sprites": []})", R"({"set": "a b", "sprites": []})",
                           R"({"set": "x", "sprites": {}})", R"({"set": "x", "sprites": [)"})
    EXPECT_THROW((void)readArtTable(text, "art.json"), ArtError) << text;
}

// A 32 x 32 set: a plain icon, a taller one, an alias that turns and mirrors, a chain, a loop.
const char* const testSet = R"({
  "prefix": "test-set", "width": 32, "height": 32,
  "icons": {
    "dot": {"body": "<circle cx='4' cy='4' r='4'/>"},
    "tall": {"body": "<rect width='16' height='32'/>", "width": 16},
    "turned": {"body": "<path d='M0 0h8v8z'/>", "rotate": 1}
  },
  "aliases": {
    "dot-left": {"parent": "dot", "hFlip": true},
    "dot-left-down": {"parent": "dot-left", "rotate": 1},
    "loop-a": {"parent": "loop-b"},
    "loop-b": {"parent": "loop-a"},
    "orphan": {"parent": "nothing"}
  }
})";

// A longer side of 128 over a 32-unit box gives a scale of 4, so expected sizes are easy to work
// out: 16 units become 64 pixels and 22 become 88. Turn, mirror, colour and crop keep the defaults
// of ArtRow.
ArtRow rowOf(const std::string& icon) {
  ArtRow r;
  r.sprite = "x";
  r.icon = icon;
  r.size = 128;
  return r;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// An alias that never reaches an icon counts as absent: has answers false, while svgOf throws. The
// loop must be noticed in both, or following loop-a to loop-b and back would not end.
TEST(IconSet, ResolvesAliasesAndRefusesLoopsAndOrphans) {
  const IconSet set = IconSet::parse(testSet, "icons.json");
  EXPECT_EQ(set.prefix(), "test-set");
  for (const char* name : {"dot", "tall", "dot-left", "dot-left-down"}) EXPECT_TRUE(set.has(name)) << name;
  for (const char* name : {"loop-a", "orphan", "none"}) EXPECT_FALSE(set.has(name)) << name;
  EXPECT_THROW((void)set.svgOf(rowOf("loop-a")), ArtError);
  try {
    (void)set.svgOf(rowOf("none"));
    ADD_FAILURE();
  } catch (const ArtError& e) {
    EXPECT_TRUE(contains(e.what(), "\"none\"")) << e.what();
  }
}

TEST(IconSet, TurnsMirrorsAndCropsAsTheRowSays) {
  const IconSet set = IconSet::parse(testSet, "icons.json");
  struct Case {
    const char* icon;
    int turn;
    bool flip;
    std::optional<glm::vec4> crop;
    const char* size;       // the picture's pixels
    const char* viewBox;
    const char* transform;  // the turn and mirror about the box's centre
  };
  // The box turns about its own centre. The crop 0 2 32 22 has its centre at 16 13; a quarter turn
  // makes it 22 by 32, so the view starts at 16 - 11 = 5 and 13 - 16 = -3, and the picture is 22 *
  // 4 = 88 by 128. The tall icon's centre is 8 16, so at 270 the view starts at 8 - 16 = -8 and 16
  // - 8 = 8.
  const Case cases[] = {
      {"dot", 0, false, {}, R"(width="128" height="128")", R"(viewBox="0 0 32 32")", "rotate(0) scale(1 1)"},
      {"dot", 90, false, {}, R"(width="128" height="128")", R"(viewBox="0 0 32 32")", "rotate(90) scale(1 1)"},
      {"dot", 0, true, {}, R"(width="128" height="128")", R"(viewBox="0 0 32 32")", "rotate(0) scale(-1 1)"},
      // The longer side takes the size; a quarter turn swaps the sides round the centre.
      {"tall", 0, false, {}, R"(width="64" height="128")", R"(viewBox="0 0 16 32")", "rotate(0)"},
      {"tall", 270, false, {}, R"(width="128" height="64")", R"(viewBox="-8 8 32 16")", "rotate(270)"},
      {"dot", 90, false, glm::vec4{0, 2, 32, 22}, R"(width="88" height="128")", R"(viewBox="5 -3 22 32")",
       "translate(16 13) rotate(90)"},
      // The set's own turns come first: a mirrored alias turned once more is the row's turn less its own.
      {"dot-left", 0, false, {}, R"(width="128")", R"(viewBox="0 0 32 32")", "rotate(0) scale(-1 1)"},
      {"dot-left-down", 0, false, {}, R"(width="128")", R"(viewBox="0 0 32 32")", "rotate(270) scale(-1 1)"},
      {"dot-left-down", 90, true, {}, R"(width="128")", R"(viewBox="0 0 32 32")", "rotate(180) scale(1 1)"},
      {"turned", 90, false, {}, R"(width="128")", R"(viewBox="0 0 32 32")", "rotate(180) scale(1 1)"},
  };
  for (const Case& c : cases) {
    ArtRow r = rowOf(c.icon);
    // The row's turn and mirror act on the already resolved alias. A mirror reverses the sense of
    // a turn made before it: dot-left-down has its own 90 and a mirror, which comes out as 0 - 90
    // = 270. With a row turn of 90 and a flip, the two mirrors cancel and the turn is 90 - 270 =
    // -180, written as 180.
    r.turn = c.turn;
    r.flip = c.flip;
    r.crop = c.crop;
    const std::string svg = set.svgOf(r);
    const std::string what = std::string(c.icon) + " turn " + std::to_string(c.turn) + (c.flip ? " flipped" : "");
    EXPECT_TRUE(contains(svg, c.size)) << what << "\n" << svg;
    EXPECT_TRUE(contains(svg, c.viewBox)) << what << "\n" << svg;
    EXPECT_TRUE(contains(svg, c.transform)) << what << "\n" << svg;
    // No row here changes hue or saturation, so the filter must be left out altogether.
    EXPECT_FALSE(contains(svg, "dhArtTone")) << what;
  }
}

TEST(IconSet, RecolouringWrapsTheIconInOneFilter) {
  const IconSet set = IconSet::parse(testSet, "icons.json");
  ArtRow r = rowOf("dot");
  r.hue = 120;
  r.saturation = 0.5f;
  const std::string svg = set.svgOf(r);
  EXPECT_TRUE(contains(svg, R"(type="hueRotate" values="120")")) << svg;
  EXPECT_TRUE(contains(svg, R"(type="saturate" values="0.5")")) << svg;
  // The raw string needs the x delimiter, since the text itself holds a bracket followed by a
  // quote, which would end a plain one.
  EXPECT_TRUE(contains(svg, R"x(<g filter="url(#dhArtTone)">)x")) << svg;
  // The body must come through unchanged, followed by exactly two group ends and the end of the
  // SVG; one more wrapper would break the match.
  EXPECT_TRUE(contains(svg, "<circle cx='4' cy='4' r='4'/></g></g></svg>")) << svg;
}

TEST(IconSet, RefusesWhatIsNoIconSet) {
  for (const char* text : {"", "{}", R"({"icons": []})", R"({"icons": {"a": {}}})", R"({"icons": {"a": {"body": 1}}})",
                           R"({"icons": {"a": {"body": "", "width": 0}}})"})
    EXPECT_THROW((void)IconSet::parse(text, "icons.json"), ArtError) << text;
}

// The content's table against the set scripts/setup installed, and the pictures the build drew.
TEST(GameArt, EveryRowIsInTheInstalledSetAndWasDrawn) {
  const fs::path content = fs::path(DEEPHAUL_SOURCE_DIR) / "content";
  const ArtTable t = readArtTable(readFile(content / "art.json"), "art.json");
  const fs::path setFile = fs::path(DEEPHAUL_SOURCE_DIR) / "deps/node_modules/@iconify-json" / t.set / "icons.json";
  // Checked before reading, so that a missing set is reported with its remedy and not as a parse
  // error on empty text.
  ASSERT_TRUE(fs::exists(setFile)) << setFile << " is missing: run scripts/setup";
  const IconSet set = IconSet::parse(readFile(setFile), setFile.string());
  const fs::path art = fs::path(DEEPHAUL_BINARY_DIR) / "art";
  for (const ArtRow& r : t.rows) {
    EXPECT_TRUE(set.has(r.icon)) << r.sprite << ": " << r.icon;
    const fs::path png = art / (r.sprite + ".png");
    ASSERT_TRUE(fs::exists(png)) << png << " was not drawn";
    const Image image = readPng(png);
    // Only the longer side equals the row's size; a crop or an icon that is not square makes the
    // other side shorter.
    EXPECT_EQ(std::max(image.width, image.height), r.size) << r.sprite;
  }
  // The world's hulls are seen from above: the set draws boats from the side, so the table leaves
  // them to the generated pictures.
  for (const char* generated : {"hull_1", "hull_5", "button", "panel", "star", "particle"}) {
    // A row with one of these names would put a picture in the art folder, which hides the
    // generated one of the same name when that folder is searched first.
    for (const ArtRow& r : t.rows) EXPECT_NE(r.sprite, generated);
    EXPECT_TRUE(fs::exists(content / "sprites" / (std::string(generated) + ".png"))) << generated;
  }
}

TEST(SpriteLibrary, TheArtFolderComesFirstAndAKindFallsBackToItsFamily) {
  if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("dh_art_" + std::to_string(::getpid()));
  fs::create_directories(root / "art");
  fs::create_directories(root / "sprites");
  // Each readable picture has its own width (8, 4, 6 and 5), so the texture's width alone tells
  // which file was loaded.
  writePng(root / "art/coin.png", Image(8, 8, {255, 200, 0, 255}));
  writePng(root / "sprites/coin.png", Image(4, 4, {90, 90, 90, 255}));
  writePng(root / "sprites/fish.png", Image(6, 6, {255, 255, 255, 255}));
  {
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // library looks for it.
    std::ofstream(root / "art/broken.png") << "not a picture";
  }
  writePng(root / "sprites/broken.png", Image(5, 5, {1, 2, 3, 255}));
  platform::WindowOptions options;
  options.hidden = true;
  platform::Window window(options);
  RendererOptions ro;
  ro.vsync = false;
  ro.driver = "software";
  Renderer renderer(window, ro);
  // The order of the folders is their priority. The library uses the renderer and the renderer the
  // window, so they are declared in that order and destroyed in reverse.
  SpriteLibrary sprites(renderer, std::vector<fs::path>{root / "art", root / "sprites"});

  ASSERT_NE(sprites.get("coin"), TextureId::none);
  EXPECT_EQ(renderer.textureSize(sprites.get("coin")).x, 8);
  EXPECT_EQ(sprites.sourceOf("coin"), root / "art/coin.png");
  // A damaged picture of the set leaves the generated one to show.
  EXPECT_EQ(renderer.textureSize(sprites.get("broken")).x, 5);
  // No picture of its own: its family's.
  ASSERT_NE(sprites.get("fish_sprat"), TextureId::none);
  // The same id, not merely an equal picture: the part before the underscore names the family, and
  // its texture is shared.
  EXPECT_EQ(sprites.get("fish_sprat"), sprites.get("fish"));
  EXPECT_EQ(sprites.sourceOf("fish_sprat"), root / "sprites/fish.png");
  EXPECT_EQ(sprites.get("shark"), TextureId::none);
  // Nothing stands before the underscore, so there is no family to fall back to.
  EXPECT_EQ(sprites.get("_"), TextureId::none);
  // Names are file stems only.
  EXPECT_EQ(sprites.get("../sprites/coin"), TextureId::none);
  fs::remove_all(root);
}

}  // namespace
}  // namespace dh::render
