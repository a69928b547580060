// Scene files that are not JSON a scene can be: every one fails the load with the one scene error.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"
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

// A field reader that trusts its value's kind (asks the JSON library for a text where the file has a
// number) or a standard function that refuses its argument: the load still ends in the one scene
// error naming the file and the field, never in an uncaught exception.
TEST(SceneFileLimits, AReaderThatAsksForTheWrongKindOfValueFailsTheLoadNamingTheField) {
  static SceneTypes types = [] {
    SceneTypes t;
    t.provider<test::TagComponent>("Trusting");
    auto* type = const_cast<SceneType*>(t.find("Trusting"));
    FieldInfo word;
    word.name = "word";
    word.read = [](void*, const nlohmann::json& j, ReadContext&) { (void)j.get<std::string>(); };
    type->fields.push_back(word);
    FieldInfo digits;
    digits.name = "digits";
    digits.read = [](void*, const nlohmann::json& j, ReadContext&) { (void)std::stoi(j.get<std::string>()); };
    type->fields.push_back(digits);
    return t;
  }();
  struct Case {
    const char* field;
    const char* value;
    const char* messagePart;
  };
  for (const Case& c : {Case{"word", "5", "type must be string, but is number"},
                        Case{"digits", "\"many\"", "stoi"}, Case{"digits", "\"99999999999\"", "stoi"}}) {
    SCOPED_TRACE(c.field + std::string(" ") + c.value);
    ecs::World world;
    SceneGraph graph(&world, &types);
    SceneManager scenes(graph, &world);
    try {
      scenes.loadSceneFromText("content/main.json",
                               std::string(R"({"objects": [{"name": "A", "components": [)") +
                                   R"({"type": "Trusting", ")" + c.field + "\": " + c.value + "}]}]}");
      ADD_FAILURE() << "loaded";
    } catch (const SceneLoadError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("content/main.json: object \"A\", component \"Trusting\", field \"", 0), 0u)
          << message;
      EXPECT_NE(message.find(c.field), std::string::npos) << message;
      EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    }
    EXPECT_EQ(graph.objectCount(), 0u);
  }
}

}  // namespace
}  // namespace dh
