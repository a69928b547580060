/*
 * Loads scenes from JSON and checks the objects, entities, globals and templates that result, or
 * the error when the content is wrong. Each test starts from a fixture with its own graph, world
 * and scene manager. Most pass text straight to loadSceneFromText, then look objects up by path in
 * the graph and their components by entity in the world. The asynchronous tests write files to a
 * temporary directory instead and step a second manager over the same graph and world with
 * update(). A load that fails must leave the graph and world as they were before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/widget.hpp"
#include "scene_fixture.hpp"

namespace dh {
namespace {

using test::TagComponent;
using test::TargetComponent;

using Fixture = test::SceneFixture;

// Puts a comma-separated list of objects, without brackets of its own, into an otherwise empty
// scene file.
std::string wrap(const std::string& objects) {
  return R"({"objects": [)" + objects + "]}";
}

TEST(SceneFile, ErrorsNameTheFileTheObjectAndTheField) {
  struct Case {
    const char* name;
    std::string text;
    // Empty when the error belongs to the file and not to an object, and "?" when the object at
    // fault has no name to give.
    std::string objectPath;
    // Empty when no single field is to blame. Otherwise it may carry a place in a list, counted
    // from zero.
    std::string field;
    // Only a piece of the message, so the wording around it may change without breaking the case.
    std::string messagePart;
  };
  // Left open inside Rock's component list. A case appends one component and then closes the
  // components, Rock, the children and Sea with "]}]}".
  const std::string sea = R"({"name": "Sea", "children": [{"name": "Rock", "components": [)";
  // A few need a closer look. In the bad list the number 3 is the second element, hence list[1].
  // The count of 1.5 fails because it is not whole. In "far apart" the B under C is no sibling of
  // the others, so the clash is between the first and the fourth child of A, which a check of
  // neighbours alone would miss.
  const Case cases[] = {
      {"bad json", "{\"objects\": [", "", "", "not valid JSON"},
      {"unknown file key", R"({"objectz": []})", "", "objectz", "unknown key"},
      {"object without name", wrap(R"({"active": true})"), "?", "", "needs a \"name\""},
      {"unknown object key", wrap(R"({"name": "A", "colour": 1})"), "A", "colour", "unknown key"},
      {"unknown component", wrap(sea + R"({"type": "Nope"}]}]})"), "Sea/Rock", "components[0].type",
       "unknown component type \"Nope\""},
      {"unknown field", wrap(sea + R"({"type": "TargetProvider", "sped": 1}]}]})"), "Sea/Rock", "sped",
       "unknown field of TargetProvider"},
      {"wrong type", wrap(sea + R"({"type": "TargetProvider", "speed": "fast"}]}]})"), "Sea/Rock", "speed",
       "expected a number, found text \"fast\""},
      {"int out of range", wrap(sea + R"({"type": "TargetProvider", "count": 1.5}]}]})"), "Sea/Rock", "count",
       "expected a whole number"},
      {"bad enum", wrap(sea + R"({"type": "TargetProvider", "kind": "huge"}]}]})"), "Sea/Rock", "kind",
       "\"huge\" is not a Kind (one of: small, big)"},
      {"dangling object", wrap(sea + R"({"type": "TargetProvider", "other": "Sea/Nothing"}]}]})"), "Sea/Rock",
       "other", "no object at path \"Sea/Nothing\""},
      {"missing part", wrap(sea + R"({"type": "TargetProvider", "sound": "Sea"}]}]})"), "Sea/Rock", "sound",
       "has no SoundSource"},
      {"dangling template", wrap(sea + R"({"type": "TargetProvider", "prefab": "Ghost"}]}]})"), "Sea/Rock",
       "prefab", "no template named \"Ghost\""},
      {"bad list element", wrap(sea + R"({"type": "TargetProvider", "list": ["Sea", 3]}]}]})"), "Sea/Rock",
       "list[1]", "expected an object path"},
      {"dangling global", wrap(sea + R"({"type": "TargetProvider", "event": "OnNothing"}]}]})"), "Sea/Rock",
       "event", "no global \"OnNothing\""},
      {"engine part field", wrap(sea + R"({"type": "Collider", "radius": [1]}]}]})"), "Sea/Rock", "radius",
       "expected a number"},
      {"duplicate sibling", wrap(R"({"name": "A", "children": [{"name": "B"}, {"name": "B"}]})"), "A/B", "",
       "two children of \"A\" are named \"B\""},
      {"duplicate sibling far apart",
       wrap(R"({"name": "A", "children": [{"name": "B"}, {"name": "C", "children": [{"name": "B"}]}, {"name": "D"},
           {"name": "B"}]})"),
       "A/B", "", "two children of \"A\" are named \"B\""},
      {"duplicate root", wrap(R"({"name": "A"}, {"name": "B"}, {"name": "A"})"), "A", "",
       "two root objects are named \"A\""},
      {"unknown system", R"({"systems": ["NoSuchSystem"]})", "", "systems[0]", "no system named"},
      {"bad global id", R"({"globals": [{"name": "g", "id": "xyz", "type": "int"}]})", "", "globals[0].id",
       "32 hexadecimal digits"},
      {"global value type", R"({"globals": [{"name": "g", "type": "int", "value": "x"}]})", "",
       "globals[0].value", "expected a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so that the checks for leftovers below see only what this load did.
    Fixture f;
    try {
      f.scenes.loadSceneFromText("content/bad.json", c.text);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const SceneLoadError& e) {
      std::string message = e.what();
      // Searching backwards from position 0 can match only at the very start, so this tests that
      // the message begins with the file name.
      EXPECT_EQ(message.rfind("content/bad.json:", 0), 0u) << message;
      EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
      EXPECT_EQ(e.objectPath, c.objectPath) << message;
      EXPECT_EQ(e.field, c.field) << message;
      // The message has to quote the full path as well, which makes sense only where there is a
      // real one.
      if (!c.objectPath.empty() && c.objectPath != "?") {
        EXPECT_NE(message.find("\"" + c.objectPath + "\""), std::string::npos) << message;
      }
    }
    // Nothing half-loaded stays behind.
    EXPECT_EQ(f.graph.objectCount(), 0u);
    EXPECT_EQ(f.world.entityCount(), 0u);
    EXPECT_TRUE(f.scenes.scenes().empty());
  }
}

// Names only need to tell siblings apart: the same name under other parents, as a root and as a
// template is no clash.
TEST(SceneFile, TheSameNameUnderDifferentParentsLoads) {
  Fixture f;
  const LoadedScene& scene = f.scenes.loadSceneFromText("content/names.json", R"({
      "templates": [{"name": "B", "children": [{"name": "B"}]}],
      "objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "B"}]}]},
                  {"name": "C", "children": [{"name": "B"}]}, {"name": "B"}]})");
  // The roots are A, C and the outer B. Live objects are A, A/B, A/B/B, C, C/B and B, six in all,
  // and the two objects of the template are not among them.
  EXPECT_EQ(scene.roots.size(), 3u);
  EXPECT_EQ(scene.templates.size(), 1u);
  EXPECT_EQ(f.graph.objectCount(), 6u);  // a template is not a live object
}

// The second file first declares a valid global and then fails on a text where a number belongs.
// Nothing of that global may remain, and the first scene must not notice.
TEST(SceneFile, FailedLoadLeavesEarlierScenesAndGlobalsAlone) {
  Fixture f;
  f.scenes.loadSceneFromText("a.json",
                             R"({"globals": [{"name": "Score", "id": "0123456789abcdef0123456789abcdef",
      "type": "int", "value": 5}], "objects": [{"name": "A", "components": [{"type": "TagProvider", "value": 1}]}]})");
  // Taken after the first load, so these counts include what has to survive.
  std::size_t entities = f.world.entityCount();
  std::size_t globals = f.world.globals().size();
  EXPECT_THROW(f.scenes.loadSceneFromText("b.json", R"({"globals": [{"name": "Other", "type": "event"}],
      "objects": [{"name": "B", "components": [{"type": "TagProvider", "value": "x"}]}]})"),
               SceneLoadError);
  EXPECT_EQ(f.graph.objectCount(), 1u);
  EXPECT_EQ(f.world.entityCount(), entities);
  EXPECT_EQ(f.world.globals().size(), globals);
  EXPECT_EQ(f.world.globals().findByName("Other"), nullptr);
  // The file wrote the identifier in small letters. Finding it in capitals shows that letter case
  // does not matter.
  auto* score = f.world.globals().find<ecs::GlobalVariable<int>>("0123456789ABCDEF0123456789ABCDEF");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->value(), 5);
}

// One component takes a field of each kind the loader can fill here: plain values, a colour, an
// enum, and references to objects, parts, templates, globals and widgets.
TEST(SceneFile, FieldsReferencesAndValidation) {
  Fixture f;
  // Boat refers to its child Hull and to the template Fish, both of which come later in the text,
  // so references can be resolved only after the objects have been built. "." means the object
  // itself and "./Hull" starts from it, while "Boat/Hull" starts from the roots. The event is
  // given by identifier here and not by name.
  const auto& scene = f.scenes.loadSceneFromText("main.json", R"({
    "globals": [{"name": "OnThing", "id": "abcdefabcdefabcdefabcdefabcdefab", "type": "event"}],
    "objects": [
      {"name": "Screen", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "components": [{"type": "Widget", "kinds": ["slider"], "value": 0.25}]}]},
      {"name": "Boat", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [
        {"type": "SoundSource", "clip": "horn"},
        {"type": "TargetProvider", "speed": 2.5, "count": 3, "flag": true, "label": "boat", "offset": [1, 0, 0],
         "tint": "#ff000080", "kind": "big", "other": "Boat/Hull", "sound": ".", "prefab": "Fish",
         "list": ["Boat", "./Hull", "Screen/Bar"], "event": "abcdefabcdefabcdefabcdefabcdefab",
         "slider": "Screen/Bar"}],
       "children": [{"name": "Hull", "active": false}]}
    ],
    "templates": [{"name": "Fish", "components": [{"type": "TagProvider", "value": 7}]}]
  })");
  // The scene's name is the file name without its extension.
  EXPECT_EQ(scene.name, "main");
  SceneObject* boat = f.graph.find("Boat");
  ASSERT_NE(boat, nullptr);
  auto* provider = boat->behaviour<Provider<TargetComponent>>();
  ASSERT_NE(provider, nullptr);
  // The provider is what the file describes, but its values end up in the component on the
  // object's entity, so they are read from the world.
  TargetComponent& c = f.world.get<TargetComponent>(boat->entity());
  EXPECT_FLOAT_EQ(c.speed, 2.5f);
  EXPECT_EQ(c.count, 3);
  EXPECT_TRUE(c.flag);
  EXPECT_EQ(c.label, "boat");
  EXPECT_EQ(c.kind, test::Kind::big);
  // The last two digits of "#ff000080" are the alpha: hexadecimal 80 is 128, so 128 / 255 or about
  // 0.502.
  EXPECT_NEAR(c.tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(c.transform, &boat->transform()) << "validation fills the own transform";
  EXPECT_EQ(c.other, f.graph.find("Boat/Hull"));
  // The file gave "." for this field, so it must be the sound part of the boat itself.
  EXPECT_EQ(c.sound, boat->part<SoundSource>());
  EXPECT_EQ(c.prefab.root, f.graph.findTemplate("Fish"));
  ASSERT_EQ(c.list.size(), 3u);
  EXPECT_EQ(c.list[1], f.graph.find("Boat/Hull"));
  EXPECT_EQ(c.event, f.world.globals().findByName("OnThing"));
  // The path names an object, but the field points at the slider of that object's widget. Its
  // value of 0.25 was set on Bar, which proves that it is the right one.
  ASSERT_NE(c.slider, nullptr);
  EXPECT_FLOAT_EQ(c.slider->value(), 0.25f);
  EXPECT_FALSE(f.graph.find("Boat/Hull")->activeInHierarchy());
  // Angles are read in degrees: 90 about the y axis turns forward onto +x. The tolerance takes up
  // the rounding of the rotation.
  EXPECT_NEAR(boat->transform().forward().x, 1.0f, 1e-5f);
  // Templates are data: no entity, not in the live scene.
  EXPECT_EQ(f.graph.find("Fish"), nullptr);
  EXPECT_FALSE(f.world.isAlive(f.graph.findTemplate("Fish")->entity()));
}

// A bar that only shows a value is not interactable (the renderer then draws no handle); the flag
// reaches every kind that has one, stays on by default and survives a copy.
TEST(SceneFile, WidgetsTakeTheirInteractableFlag) {
  Fixture f;
  f.scenes.loadSceneFromText("hud.json", R"({"objects": [
      {"name": "Screen", "components": [{"type": "Canvas"}], "children": [
        {"name": "Shown", "components": [{"type": "Widget", "kinds": ["slider"], "interactable": false}]},
        {"name": "Dragged", "components": [{"type": "Widget", "kinds": ["slider"]}]},
        {"name": "Locked", "components": [{"type": "Widget", "kinds": ["button", "toggle", "inputField"],
          "interactable": false}]}]}]})");
  // Follows the path without checks, so it has to name an object that carries a widget part.
  const auto widget = [&](const char* path) { return f.graph.find(path)->part<WidgetPart>()->widget(); };
  EXPECT_FALSE(widget("Screen/Shown")->slider()->interactable);
  // Dragged says nothing about the flag, so this is the default.
  EXPECT_TRUE(widget("Screen/Dragged")->slider()->interactable);
  // Locked has three kinds in one widget and gives the flag once. The loader must hand it to each
  // of them, not just to the first.
  EXPECT_FALSE(widget("Screen/Locked")->button()->interactable);
  EXPECT_FALSE(widget("Screen/Locked")->toggle()->interactable);
  EXPECT_FALSE(widget("Screen/Locked")->inputField()->interactable);
  // Placed under Screen, so that the copy belongs to a canvas as the original does.
  SceneObject& copy =
      f.graph.instantiate(*f.graph.find("Screen/Shown"), &f.graph.find("Screen")->transform());
  EXPECT_FALSE(copy.part<WidgetPart>()->widget()->slider()->interactable);
}

// Feedback that flies over a window (coins on their way to the counter) lets the taps through to
// the buttons below: the flag reaches images and texts, stays on by default and survives a copy.
TEST(SceneFile, WidgetsTakeTheirRaycastTargetFlag) {
  Fixture f;
  f.scenes.loadSceneFromText("hud.json", R"({"objects": [
      {"name": "Screen", "components": [{"type": "Canvas"}], "children": [
        {"name": "Coin", "components": [{"type": "Widget", "kinds": ["image"], "raycastTarget": false}]},
        {"name": "Label", "components": [{"type": "Widget", "kinds": ["text", "richText"], "raycastTarget": false}]},
        {"name": "Close", "components": [{"type": "Widget", "kinds": ["image", "button"]}]}]}]})");
  const auto widget = [&](const char* path) { return f.graph.find(path)->part<WidgetPart>()->widget(); };
  EXPECT_FALSE(widget("Screen/Coin")->image()->raycastTarget);
  // Text and rich text are separate kinds on the same widget, and the one flag has to reach both.
  EXPECT_FALSE(widget("Screen/Label")->text()->raycastTarget);
  EXPECT_FALSE(widget("Screen/Label")->richText()->raycastTarget);
  // Close leaves the flag out, and its image still takes taps.
  EXPECT_TRUE(widget("Screen/Close")->image()->raycastTarget);
  SceneObject& copy = f.graph.instantiate(*f.graph.find("Screen/Coin"), &f.graph.find("Screen")->transform());
  EXPECT_FALSE(copy.part<WidgetPart>()->widget()->image()->raycastTarget);
}

// A phone layout: the canvas's tall reference and a widget's portrait fields reach the widget, in
// copies too; a misspelt portrait field fails the load naming it.
TEST(SceneFile, WidgetsTakeTheirPortraitLayout) {
  Fixture f;
  f.scenes.loadSceneFromText("hud.json", R"({"objects": [
      {"name": "Screen", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080],
        "portraitReferenceResolution": [1080, 1920]}], "children": [
        {"name": "Panel", "components": [{"type": "Widget", "kinds": ["text"], "sizeDelta": [1640, 960], "fontSize": 28,
          "portrait": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "fontSize": 36}}]}]}]})");
  ui::Canvas& canvas = f.graph.find("Screen")->part<CanvasPart>()->canvas();
  ui::Widget* panel = f.graph.find("Screen/Panel")->part<WidgetPart>()->widget();
  // No portrait screen has been set yet, so the ordinary size of 28 applies.
  EXPECT_FLOAT_EQ(panel->text()->fontSize, 28.0f);
  // Taller than wide, which makes the canvas use its portrait reference of 1080 by 1920. The scale
  // is then 720 / 1080, about 0.667.
  canvas.setScreenSize({720.0f, 1280.0f});
  EXPECT_NEAR(canvas.scaleFactor(), 720.0f / 1080.0f, 1e-5f);
  EXPECT_FLOAT_EQ(panel->text()->fontSize, 36.0f);
  // The portrait anchors span the whole parent and the size delta is zero, so the panel fills the
  // screen: 1080 by 1920 units times 0.667 is 720 by 1280. The ordinary delta of 1640 by 960 must
  // no longer count.
  EXPECT_EQ(panel->screenRect().size(), glm::vec2(720.0f, 1280.0f));
  // Made while the canvas is already in portrait, so the copy must show 36 without another change
  // of screen size.
  SceneObject& copy = f.graph.instantiate(*f.graph.find("Screen/Panel"), &f.graph.find("Screen")->transform());
  EXPECT_FLOAT_EQ(copy.part<WidgetPart>()->widget()->text()->fontSize, 36.0f);

  // A second fixture, so the faulty file meets an empty graph and not the Screen loaded above.
  Fixture g;
  try {
    // The value is a well-formed pair and only the key is wrong, so the error has to be about the
    // name of the field.
    g.scenes.loadSceneFromText("hud.json", R"({"objects": [{"name": "Screen", "components": [{"type": "Canvas"}],
        "children": [{"name": "Panel", "components": [{"type": "Widget", "portrait": {"anchor": [1, 1]}}]}]}]})");
    FAIL() << "a misspelt portrait field loaded";
  } catch (const SceneLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("no portrait field \"anchor\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Screen/Panel"), std::string::npos) << e.what();
  }
}

// The second file refers to an object and a global that the first one brought in. Loads add to the
// graph, so both scenes stay and the one loaded first remains the active one.
TEST(SceneFile, AdditiveLoadsResolveAcrossFilesAndShareGlobals) {
  Fixture f;
  f.scenes.loadSceneFromText("boot.json",
                             R"({"globals": [{"name": "Go", "id": "11111111111111111111111111111111",
      "type": "event"}], "objects": [{"name": "Loader"}]})");
  f.scenes.loadSceneFromText("main.json",
                             R"({"globals": [{"name": "Go", "id": "11111111111111111111111111111111",
      "type": "event"}], "objects": [{"name": "Main", "components": [
      {"type": "TargetProvider", "other": "Loader", "event": "Go"}]}]})");
  EXPECT_EQ(f.scenes.scenes().size(), 2u);
  EXPECT_EQ(f.scenes.activeSceneName(), "boot");
  const TargetComponent& c = f.world.get<TargetComponent>(f.graph.find("Main")->entity());
  // "Loader" is not in main.json. The path was resolved against what was already live.
  EXPECT_EQ(c.other, f.graph.find("Loader"));
  EXPECT_EQ(c.event, f.world.globals().findByName("Go"));
  // Both files declare the same identifier with the same kind, so the second declaration joins the
  // existing global instead of adding one.
  EXPECT_EQ(f.world.globals().size(), 1u);
  // An object remembers the scene it came from, even though all of them share one graph.
  EXPECT_EQ(f.graph.find("Main")->sceneName(), "main");
  // The same id as another kind is an error.
  EXPECT_THROW(f.scenes.loadSceneFromText("x.json", R"({"globals": [{"name": "Go",
      "id": "11111111111111111111111111111111", "type": "int"}]})"),
               SceneLoadError);
}

// The two providers add their components to the entity of their object. An entity for each
// provider would make the count 2 and split the data.
TEST(SceneFile, OneEntityPerObjectCarriesEveryProvidersComponent) {
  Fixture f;
  f.scenes.loadSceneFromText("a.json", R"({"objects": [{"name": "A", "components": [
      {"type": "TagProvider", "value": 4}, {"type": "TargetProvider", "count": 9}]}]})");
  ecs::Entity e = f.graph.find("A")->entity();
  EXPECT_EQ(f.world.get<TagComponent>(e).value, 4);
  EXPECT_EQ(f.world.get<TargetComponent>(e).count, 9);
  EXPECT_EQ(f.world.entityCount(), 1u);
}

TEST(SceneFile, AsynchronousLoadRisesToNinetyPercentAndWaitsForActivation) {
  Fixture f;
  std::string objects;
  // Builds O0 to O19, each with one provider, with a comma in front of all but the first.
  for (int i = 0; i < 20; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) +
               R"(", "components": [{"type": "TagProvider", "value": 1}]})";
  auto dir = std::filesystem::temp_directory_path() / "dh_scene_async_test";
  std::filesystem::create_directories(dir);
  {
    // The inner block closes the stream, so the whole file is on disk before the load opens it.
    std::ofstream out(dir / "big.json");
    out << wrap(objects);
  }
  // Works on the fixture's graph and world but reads from the temporary directory. The fixture's
  // own manager takes no part in this test.
  SceneManager scenes(f.graph, &f.world, dir);
  // Kept below the number of objects, so that the load is spread over several updates and its
  // progress can be watched.
  scenes.setWorkPerFrame(8);
  auto op = scenes.loadSceneAsync("big");
  op->allowSceneActivation = false;
  // Below zero, so that a first progress of 0 passes the comparison.
  float last = -1.0f;
  // Far more updates than the load needs. The surplus shows that it waits at 0.9 and does not
  // activate by itself.
  for (int frame = 0; frame < 30; ++frame) {
    scenes.update();
    EXPECT_GE(op->progress(), last);
    EXPECT_LE(op->progress(), 0.9f);
    last = op->progress();
    EXPECT_EQ(f.graph.objectCount(), 0u) << "nothing is live before activation";
  }
  // Building the objects accounts for the first nine tenths. The rest is kept for the activation,
  // which is still held back.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  op->allowSceneActivation = true;
  // A single update must bring all twenty objects to life at once, with one entity for each.
  scenes.update();
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(f.graph.objectCount(), 20u);
  EXPECT_EQ(f.world.entityCount(), 20u);
  std::filesystem::remove_all(dir);
}

// Two loads fail side by side for different reasons, one on a field and one on a missing file.
// Each must end with its own message and must not hold up the other.
TEST(SceneFile, FailedAsynchronousLoadIsDoneWithItsMessageAndNothingLoaded) {
  Fixture f;
  auto dir = std::filesystem::temp_directory_path() / "dh_scene_async_bad";
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "bad.json");
    // The value is a boolean where the field expects a number, so the file is valid JSON and fails
    // only when the field is read.
    out << wrap(R"({"name": "A", "components": [{"type": "TagProvider", "value": true}]})");
  }
  SceneManager scenes(f.graph, &f.world, dir);
  auto op = scenes.loadSceneAsync("bad");
  auto missing = scenes.loadSceneAsync("missing");
  // The updates are not expected to throw: what went wrong is kept in the operation for whoever
  // asked for the load.
  for (int i = 0; i < 5; ++i) scenes.update();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_NE(op->error().find("field \"value\""), std::string::npos) << op->error();
  EXPECT_TRUE(missing->failed());
  // A file that is not there is reported in the same way as bad content, through the operation and
  // not at the call that requested it.
  EXPECT_NE(missing->error().find("cannot open"), std::string::npos) << missing->error();
  EXPECT_EQ(f.graph.objectCount(), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dh
