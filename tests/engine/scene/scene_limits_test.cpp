// Scene files that are not JSON a scene can be: every one fails the load with the one scene error.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "scene_fixture.hpp"

namespace dh {
namespace {

using Fixture = test::SceneFixture;

TEST(SceneFileLimits, NumbersBeyondADoubleAndDeepNestingFailTheLoadNamingTheFile) {
  const std::string deepList = std::string(60000, '[') + std::string(60000, ']');
  struct Case {
    const char* name;
    std::string text;
    const char* messagePart;
  };
  const Case cases[] = {
      {"huge field",
       R"({"objects": [{"name": "A", "components": [{"type": "TargetProvider", "speed": 1e999}]}]})",
       "not valid JSON: number overflow parsing '1e999'"},
      {"huge negative", R"({"objects": [{"name": "A", "layer": -1e400}]})", "number overflow"},
      {"deep list in a field",
       R"({"objects": [{"name": "A", "components": [{"type": "TargetProvider", "list": )" + deepList +
           "}]}]}",
       "nested deeper than"},
      {"deep objects", std::string(60000, '{'), "nested deeper than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    try {
      f.scenes.loadSceneFromText("content/main.json", c.text);
      ADD_FAILURE() << "loaded";
    } catch (const SceneLoadError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("content/main.json: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    }
    EXPECT_EQ(f.graph.objectCount(), 0u);
  }
}

TEST(SceneFileLimits, AWrongValueDeepInsideAFieldIsDescribedShortly) {
  Fixture f;
  // Deep, but within the bound: the message quotes the start of the value, not all of it.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  try {
    f.scenes.loadSceneFromText(
        "bad.json",
        R"({"objects": [{"name": "A", "components": [{"type": "TargetProvider", "speed": )" + deep + "}]}]}");
    ADD_FAILURE() << "loaded";
  } catch (const SceneLoadError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("expected a number, found a list [[[["), std::string::npos) << message;
    EXPECT_LT(message.size(), 200u) << message;
  }
}

TEST(SceneFileLimits, AFolderInPlaceOfTheSceneFileSaysSo) {
  const auto dir = std::filesystem::temp_directory_path() / "dh_scene_folder_in_place";
  std::filesystem::create_directories(dir / "main.json");
  Fixture f;
  SceneManager scenes(f.graph, &f.world, dir);
  try {
    scenes.loadScene("main");
    ADD_FAILURE() << "loaded";
  } catch (const SceneLoadError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message, (dir / "main.json").string() + ": is a folder, not a scene file");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dh
