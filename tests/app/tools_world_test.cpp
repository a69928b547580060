// The designer's tools over the content and the saves: `tools content check`, `tools map`,
// `tools save`, run as the built binary on small content folders written here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/process.hpp"
#include "engine/render/image.hpp"
#include "engine/store/device_store.hpp"

namespace {

namespace fs = std::filesystem;
using dh::test::ProcessResult;
using dh::test::runDeephaul;

class ToolsWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("deephaul_tools_world_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // A start scene whose boot loader loads "main", which points at an object of the start scene (so
  // main.json loads only after boot.json), and a file outside the boot chain.
  fs::path goodContent() {
    const fs::path c = dir_ / "content";
    write(c / "boot.json", R"({"scene": "boot",
      "globals": [{"name": "Score", "id": "0123456789abcdef0123456789abcdef", "type": "int", "value": 0, "saved": true}],
      "objects": [
        {"name": "BootLoader", "components": [{"type": "BootLoader", "sceneSetup": [{"scenePath": "main"}]}]},
        {"name": "Anchor", "position": [5, 0, 5]}]})");
    write(c / "main.json", R"({"scene": "main",
      "globals": [{"name": "Distance", "id": "0123456789abcdef0123456789abcd01", "type": "float", "saved": true}],
      "objects": [
        {"name": "Sea", "children": [
          {"name": "Rock", "position": [0, 0, 0], "components": [
            {"type": "Visual", "shape": "circle", "size": [6, 6], "color": "#ff0000ff"},
            {"type": "Collider", "shape": "circle", "radius": 3}]}]},
        {"name": "West fish", "position": [-20, 0, 0], "components": [{"type": "DriftProvider", "transform": "Anchor"}]},
        {"name": "East fish", "position": [20, 0, 0], "components": [{"type": "DriftProvider", "speed": 1}]}]})");
    write(c / "extra" / "shore.json", R"({"objects": [
        {"name": "Shore", "position": [0, 0, 0], "components": [
          {"type": "Visual", "shape": "box", "size": [2, 2], "color": "#00ff00ff"}]}]})");
    return c;
  }

  fs::path dir_;
};

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ToolsWorld, ContentCheckPassesOnTheGamesContent) {
  const ProcessResult run = runDeephaul({"tools", "content", "check", DEEPHAUL_CONTENT_DIR});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("no errors"), std::string::npos) << run.out;
}

TEST_F(ToolsWorld, ContentCheckNamesTheTemplateFileOfAFault) {
  const fs::path c = goodContent();
  write(c / "templates" / "rocks.json", R"({"templates": [{"name": "Rock", "components": [
      {"type": "Visual", "shape": "circle", "size": [4, 4], "color": "#808080ff"},
      {"type": "Collider", "shape": "circle", "radius": "big"}]}]})");
  write(c / "extra" / "reef.json", R"({"include": ["../templates/rocks.json"], "objects": [
      {"name": "Reef rock", "template": "Rock", "position": [9, 0, 9]},
      {"name": "Stray", "template": "Boulder", "position": [1, 0, 1]}]})");
  const ProcessResult run = runDeephaul({"tools", "content", "check", c.string()});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  // The template file's own fault, under its own name, once loaded alone and once through the scene.
  const std::string fault = (c / "templates" / "rocks.json").lexically_normal().string() +
                            ": template object \"Rock\", component \"Collider\", field \"radius\"";
  EXPECT_NE(run.out.find(fault), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 of 5 files have errors"), std::string::npos) << run.out;
}

TEST_F(ToolsWorld, ContentCheckLoadsFilesInBootOrder) {
  // main.json refers to boot.json's "Anchor": it only loads after the start scene.
  const ProcessResult run = runDeephaul({"tools", "content", "check", goodContent().string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("content check: 3 files"), std::string::npos) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

TEST_F(ToolsWorld, ContentCheckListsTheErrorsOfEveryBrokenFile) {
  const fs::path c = goodContent();
  std::string main = readAll(c / "main.json");
  main.replace(main.find("\"radius\": 3"), 11, "\"radius\": \"big\"");
  write(c / "main.json", main);
  std::string shore = readAll(c / "extra" / "shore.json");
  shore.replace(shore.find("\"size\": [2, 2]"), 14, "\"size\": \"wide\"");
  write(c / "extra" / "shore.json", shore);

  const ProcessResult run = runDeephaul({"tools", "content", "check", c.string()});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  struct Expected {
    std::string file, object, component, field;
  };
  for (const Expected& e : {Expected{"main.json", "Sea/Rock", "Collider", "radius"},
                            Expected{"shore.json", "Shore", "Visual", "size"}}) {
    // One line names the file, the object, the component and the field.
    bool found = false;
    std::size_t start = 0;
    while (start < run.out.size()) {
      std::size_t end = run.out.find('\n', start);
      if (end == std::string::npos) end = run.out.size();
      const std::string line = run.out.substr(start, end - start);
      if (line.find(e.file) != std::string::npos && line.find("\"" + e.object + "\"") != std::string::npos &&
          line.find("\"" + e.component + "\"") != std::string::npos &&
          line.find("\"" + e.field + "\"") != std::string::npos)
        found = true;
      start = end + 1;
    }
    EXPECT_TRUE(found) << e.file << " " << e.field << " not reported in:\n" << run.out;
  }
  EXPECT_NE(run.out.find("2 of 3 files have errors"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("boot.json"), std::string::npos) << "the good file is blamed:\n" << run.out;
}

TEST_F(ToolsWorld, ContentCheckReportsABrokenJsonFileAndAMissingFolder) {
  const fs::path c = goodContent();
  write(c / "main.json", "{\"objects\": [");
  const ProcessResult run = runDeephaul({"tools", "content", "check", c.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("main.json"), std::string::npos) << run.out;

  const ProcessResult missing = runDeephaul({"tools", "content", "check", (dir_ / "nothing").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("nothing"), std::string::npos) << missing.err;
}

TEST_F(ToolsWorld, MapDrawsTheSeaScaledToFit) {
  const fs::path png = dir_ / "map.png";
  const ProcessResult run =
      runDeephaul({"tools", "map", png.string(), "--content", goodContent().string(), "--size", "400"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const dh::render::Image image = dh::render::readPng(png);
  // The map is --size high; the legend adds its column to the width.
  EXPECT_EQ(image.height, 400);
  EXPECT_EQ(image.width, 660);
  // The fish at x = -20 and x = 20 frame the sea symmetrically, so the red rock at the origin
  // (with the green shore on top of it) lies in the middle of the map part.
  const dh::render::Rgba centre = image.average(200 - 2, 200 - 2, 5, 5);
  EXPECT_GT(static_cast<int>(centre.r) + centre.g, 2 * centre.b + 100)
      << int(centre.r) << " " << int(centre.g);
  const dh::render::Rgba rock = image.average(200 + 15, 200 - 2, 5, 5);  // beside the shore box
  EXPECT_GT(rock.r, 200);
  EXPECT_LT(rock.g, 80);
  // Sea in the top corner, far from anything.
  const dh::render::Rgba sea = image.at(3, 3);
  EXPECT_GT(sea.b, sea.r);
  EXPECT_NE(image.at(200, 200), sea);
  // Markers for the fish near the left and right of the map part.
  int marked = 0;
  for (int x = 0; x < 400; ++x)
    if (image.at(x, 200).g > 200 && image.at(x, 200).b < 100 && image.at(x, 200).r > 150) ++marked;
  EXPECT_GT(marked, 4);
}

TEST_F(ToolsWorld, ContentCheckListsEveryBuyGateOfTheSeaWithTheNumberItsPurchaseIsSavedUnder) {
  const ProcessResult run = runDeephaul({"tools", "content", "check"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Saved purchases follow these numbers: a gate moved under its parent would take another's.
  for (const char* line : {"buy gate BuyGates/Kelp gate: saveId 0 (\"gateLastOnline 0\"), level 3, 1500 Money",
                           "buy gate BuyGates/Maw gate: saveId 1 (\"gateLastOnline 1\"), level 9, 20 SnowFlake, open 600 s"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
}

TEST_F(ToolsWorld, MapDrawsTheStartAreaBesideTheWholeSea) {
  const fs::path out = dir_ / "sea.png";
  const ProcessResult run = runDeephaul({"tools", "map", out.string(), "--size", "400"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const fs::path inset = dir_ / "sea-start.png";
  ASSERT_TRUE(fs::exists(inset)) << run.out;
  const dh::render::Image whole = dh::render::readPng(out);
  const dh::render::Image start = dh::render::readPng(inset);
  EXPECT_EQ(start.height, whole.height);
  // The lagoon's isles (their sand colour, #e3c98f) fill a good part of the start picture; in the whole sea they are a
  // few pixels.
  auto sand = [](const dh::render::Image& im) {
    int n = 0;
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.height; ++x) {
        const dh::render::Rgba c = im.at(x, y);
        if (std::abs(c.r - 0xe3) < 10 && std::abs(c.g - 0xc9) < 10 && std::abs(c.b - 0x8f) < 10) ++n;
      }
    return n;
  };
  EXPECT_GT(sand(start), 10 * std::max(sand(whole), 1)) << sand(start) << " against " << sand(whole);
}

TEST_F(ToolsWorld, MapRefusesAnUnwritablePath) {
  // Missing folders are made, so the path goes through a plain file, which no user can write under.
  std::ofstream(dir_ / "plain") << "x";
  const fs::path out = dir_ / "plain" / "m.png";
  const ProcessResult run = runDeephaul({"tools", "map", out.string(), "--content", goodContent().string()});
  EXPECT_EQ(run.status, 2) << run.out << run.err;
  EXPECT_NE(run.err.find(out.string()), std::string::npos) << run.err;
}

TEST_F(ToolsWorld, MapOnAFullDiskFailsWithOneLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  const ProcessResult run = runDeephaul({"tools", "map", "/dev/full", "--content", goodContent().string()});
  EXPECT_NE(run.status, 0) << run.out;
  EXPECT_EQ(run.err, "deephaul: /dev/full: cannot write the PNG file (No space left on device)\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(ToolsWorld, MapMakesMissingFolders) {
  const fs::path out = dir_ / "maps" / "today" / "m.png";
  const ProcessResult run = runDeephaul({"tools", "map", out.string(), "--content", goodContent().string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(out));
}

// The table's rows after its heading line: first column -> the rest.
std::map<std::string, std::string> saveTable(const std::string& out) {
  std::map<std::string, std::string> shown;
  std::size_t start = out.find('\n') + 1;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    const std::size_t gap = line.find("  ");
    if (gap == std::string::npos) {
      ADD_FAILURE() << "no value column in: " << line;
      return shown;
    }
    shown[line.substr(0, gap)] = line.substr(line.find_first_not_of(' ', gap));
    start = end + 1;
  }
  return shown;
}

TEST_F(ToolsWorld, SaveListsTheStoreByNameWithoutWritingIt) {
  const fs::path content = goodContent();
  const fs::path data = dir_ / "data";
  auto store = dh::DeviceStore::open(dh::defaultStoreFile(data));
  store->setString("GV_0123456789abcdef0123456789abcdef", "42");        // Score (int)
  store->setString("GV_0123456789abcdef0123456789abcd01", "far away");  // Distance (float): unreadable
  store->setString("GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4001", "7");         // the speed level
  store->setInt("shopTutorial", 1);
  store->setString("GV_ffffffffffffffffffffffffffffffff", "?");  // a key nothing names
  store->commit();

  // While the game still has the store open, its last commit is in the write-ahead log.
  const ProcessResult live =
      runDeephaul({"tools", "save", "--data-dir", data.string(), "--content", content.string()});
  ASSERT_EQ(live.status, 0) << live.out << live.err;
  EXPECT_EQ(saveTable(live.out)["Score"], "42") << live.out;
  store.reset();
  const std::string before = readAll(dh::defaultStoreFile(data));

  const ProcessResult run =
      runDeephaul({"tools", "save", "--data-dir", data.string(), "--content", content.string()});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::map<std::string, std::string> shown = saveTable(run.out);
  EXPECT_EQ(shown["Score"], "42");
  EXPECT_EQ(shown["level.speed"], "7");
  EXPECT_EQ(shown["shopTutorial"], "1");
  EXPECT_EQ(shown["GV_ffffffffffffffffffffffffffffffff"], "?");
  EXPECT_EQ(shown["Distance"].rfind("unreadable", 0), 0u) << shown["Distance"];
  EXPECT_NE(shown["Distance"].find("far away"), std::string::npos);
  EXPECT_EQ(shown.size(), 5u) << run.out;
  EXPECT_EQ(run.err, "");

  const ProcessResult asJson =
      runDeephaul({"tools", "save", "--json", "--data-dir", data.string(), "--content", content.string()});
  ASSERT_EQ(asJson.status, 0) << asJson.err;
  const nlohmann::json doc = nlohmann::json::parse(asJson.out);
  std::map<std::string, nlohmann::json> byKey;
  for (const auto& v : doc.at("values")) byKey[v.at("key").get<std::string>()] = v;
  EXPECT_EQ(byKey.at("GV_0123456789abcdef0123456789abcdef").at("name"), "Score");
  EXPECT_EQ(byKey.at("GV_0123456789abcdef0123456789abcdef").at("scene"), "boot");
  EXPECT_EQ(byKey.at("GV_0123456789abcdef0123456789abcdef").at("readable"), true);
  EXPECT_EQ(byKey.at("GV_0123456789abcdef0123456789abcd01").at("readable"), false);
  EXPECT_TRUE(byKey.at("shopTutorial").at("name").is_null());
  EXPECT_EQ(byKey.at("shopTutorial").at("value"), "1");

  // Looking never writes: the file is byte for byte what the game left, SQLite left nothing beside
  // it, and nothing was kept aside.
  EXPECT_EQ(readAll(dh::defaultStoreFile(data)), before);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(data)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"store.db"});
  auto reopened = dh::DeviceStore::open(dh::defaultStoreFile(data));
  EXPECT_FALSE(reopened->hasKey("GV_0123456789abcdef0123456789abcd01.bad"));
  EXPECT_EQ(reopened->size(), 5u);
}

TEST_F(ToolsWorld, SaveOfAnEmptyDataFolderCreatesNothing) {
  const fs::path data = dir_ / "fresh";
  const ProcessResult run = runDeephaul({"tools", "save", "--data-dir", data.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("no saved progress"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(data));
}

TEST_F(ToolsWorld, ContentCheckNamesFilesLinkedInACircleInsteadOfCrashing) {
  const fs::path c = goodContent();
  fs::create_symlink("b.json", c / "a.json");
  fs::create_symlink("a.json", c / "b.json");
  const ProcessResult run = runDeephaul({"tools", "content", "check", c.string()});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  for (const char* name : {"a.json", "b.json"})
    EXPECT_NE(run.out.find((c / name).string() + ": cannot read the file (Too many levels of symbolic links)"),
              std::string::npos)
        << run.out;
  EXPECT_NE(run.out.find("2 of 5 files have errors"), std::string::npos) << run.out;
}

// Each file loads on its own, yet the game would not start cleanly: the check says so.
TEST_F(ToolsWorld, ContentCheckFailsWhereTheGameWouldFailToStart) {
  struct Case {
    const char* fault;
    std::string from, to;  // in main.json, or boot.json for the boot loader
    bool inBoot;
    std::string reported;
  };
  const std::vector<Case> cases = {
      {"a boot loader names a missing scene", "{\"scenePath\": \"main\"}",
       "{\"scenePath\": \"main\"}, {\"scenePath\": \"harbour\"}", true, "scene \"harbour\" did not load"},
      {"a collider with a negative radius", "\"radius\": 3", "\"radius\": -3", false,
       "a circle needs a positive radius"},
      {"a collider on layer 32", "\"radius\": 3", "\"radius\": 3, \"layer\": 32", false,
       "layer 32 is outside 0 .. 31"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fault);
    fs::remove_all(dir_ / "content");
    const fs::path c = goodContent();
    const fs::path file = c / (k.inBoot ? "boot.json" : "main.json");
    std::string text = readAll(file);
    ASSERT_NE(text.find(k.from), std::string::npos);
    text.replace(text.find(k.from), k.from.size(), k.to);
    write(file, text);
    const ProcessResult run = runDeephaul({"tools", "content", "check", c.string()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(k.reported), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("no errors"), std::string::npos) << run.out;
    // The same fault is listed once, not once per way of finding it, and under its file where the
    // file's own load logs it.
    EXPECT_EQ(run.out.find(k.reported), run.out.rfind(k.reported)) << run.out;
    if (!k.inBoot) {
      EXPECT_NE(run.out.find(file.string() + ": object \"Sea/Rock\", component \"Collider\""), std::string::npos)
          << run.out;
    }
  }
}

TEST_F(ToolsWorld, ContentCheckFailsWithoutTheStartScene) {
  const fs::path c = goodContent();
  fs::remove(c / "boot.json");
  const ProcessResult run = runDeephaul({"tools", "content", "check", c.string()});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find((c / "boot.json").string() + ": is missing"), std::string::npos) << run.out;
}

TEST_F(ToolsWorld, SaveRefusesAStoreLinkedToItselfWithOneLine) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  fs::create_symlink("store.db", data / "store.db");
  for (const bool asJson : {false, true}) {
    std::vector<std::string> args = {"tools", "save", "--data-dir", data.string()};
    if (asJson) args.push_back("--json");
    const ProcessResult run = runDeephaul(args);
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_EQ(run.err, "deephaul: cannot read the saved progress " + (data / "store.db").string() +
                           ": Too many levels of symbolic links\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ToolsWorld, SaveAsJsonShowsTextThatIsNotUtf8) {
  const fs::path content = goodContent();
  const fs::path data = dir_ / "data";
  {
    auto store = dh::DeviceStore::open(dh::defaultStoreFile(data));
    store->setString("GV_0123456789abcdef0123456789abcdef", "\xFF\xFE" "AB");  // Score
    store->setString("\xFF\xFE" "AB", "\xFF");                                // a key nothing names
    store->setInt("shopTutorial", 1);
    store->commit();
  }
  const ProcessResult run =
      runDeephaul({"tools", "save", "--json", "--data-dir", data.string(), "--content", content.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json doc = nlohmann::json::parse(run.out);
  std::map<std::string, nlohmann::json> byKey;
  for (const auto& v : doc.at("values")) byKey[v.at("key").get<std::string>()] = v;
  ASSERT_EQ(byKey.size(), 3u) << run.out;
  // The bytes that are not UTF-8 show as U+FFFD; the rest of the text stays.
  EXPECT_EQ(byKey.at("GV_0123456789abcdef0123456789abcdef").at("value"), "\xEF\xBF\xBD\xEF\xBF\xBD" "AB");
  EXPECT_EQ(byKey.at("\xEF\xBF\xBD\xEF\xBF\xBD" "AB").at("value"), "\xEF\xBF\xBD");
  EXPECT_EQ(byKey.at("shopTutorial").at("value"), "1");
}

}  // namespace
