// Scenes built from template files: what an object built from a template ends up with, and the
// errors a designer meets, each naming the file that holds the fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/scene_error.hpp"
#include "engine/scene/transform.hpp"
#include "scene_fixture.hpp"

namespace dh {
namespace {

namespace fs = std::filesystem;
using test::TagComponent;
using test::TargetComponent;

// A content folder of its own with a template file for the kinds below.
struct ComposeFixture : test::SceneFixture, ::testing::Test {
  // The process id and the test's name keep test processes running side by side, and the tests
  // within one process, out of each other's folders. It is declared before loader because members
  // are initialised in order and loader is built from this path.
  fs::path dir =
      fs::temp_directory_path() / ("dh_compose_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  SceneManager loader{graph, &world, dir};

  // Every test gets a fresh folder holding the same three kinds. Fish has two components and a
  // child, BigFish starts from Fish and changes some of it, and Pair repeats one component type.
  // Removing the folder first clears what an earlier process with the same id may have left when
  // it ended without running the destructor.
  ComposeFixture() {
    fs::remove_all(dir);
    fs::create_directories(dir / "templates");
    write("templates/kinds.json", R"({
      "//": "one kind per template",
      "templates": [
        {"name": "Fish", "tag": "Fish", "components": [
           {"type": "TargetProvider", "speed": 2.5, "count": 1, "label": "fish", "transform": "./Body"},
           {"type": "TagProvider", "value": 1}],
         "children": [{"name": "Body", "position": [0, 0, 1], "components": [{"type": "TagProvider", "value": 7}]}]},
        {"name": "BigFish", "template": "Fish", "scale": 2,
         "components": [{"type": "TargetProvider", "kind": "big", "count": 5}]},
        {"name": "Pair", "components": [{"type": "SoundSource", "clip": "a0"}, {"type": "SoundSource", "clip": "b0"}]}
      ]})");
  }
  ~ComposeFixture() override { fs::remove_all(dir); }

  // The name may hold subfolders, which are made as needed, and a file already there is replaced.
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before a loader opens it.
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
  }
  // Each call overwrites main.json, so a test can load several scenes one after another through
  // the same loader and graph.
  const LoadedScene& load(const std::string& text) {
    write("main.json", text);
    return loader.loadScene("main");
  }
  // Only SceneLoadError becomes text; any other exception leaves the function and fails the test.
  // A scene that loads gives "(loaded)", which begins with no file path and so cannot pass for an
  // expected error.
  std::string loadError(const std::string& text) {
    try {
      load(text);
    } catch (const SceneLoadError& e) {
      return e.what();
    }
    return "(loaded)";
  }
  // The path must name an object of the loaded scene that has a TargetProvider, as the result of
  // find is used without a check.
  TargetComponent& target(const std::string& path) {
    return world.get<TargetComponent>(graph.find(path)->entity());
  }
};

TEST_F(ComposeFixture, AnObjectStartsFromItsTemplateWithItsOwnKeysOnTop) {
  // Sprat's Body has the same name as Fish's child, so its z of 2 replaces the template's 1, while
  // Fin matches nothing. Plain changes only its position and comes after Sprat, so it would show a
  // count of 6 or a z of 2 if Sprat's keys had been written into the shared template.
  load(R"({"include": ["templates/kinds.json"], "objects": [
    {"name": "Sprat", "template": "Fish", "position": [3, 0, 40],
     "components": [{"type": "TargetProvider", "count": 6}],
     "children": [{"name": "Body", "position": [0, 0, 2]}, {"name": "Fin"}]},
    {"name": "Plain", "template": "Fish", "position": [-3, 0, 40]}]})");
  SceneObject* sprat = graph.find("Sprat");
  ASSERT_NE(sprat, nullptr);
  EXPECT_EQ(sprat->tag, "Fish") << "the template's keys stay where the object has none";
  EXPECT_EQ(sprat->transform().position(), glm::vec3(3, 0, 40));
  const TargetComponent& c = target("Sprat");
  EXPECT_EQ(c.count, 6) << "the object's field";
  EXPECT_FLOAT_EQ(c.speed, 2.5f) << "the template's field beside it";
  EXPECT_EQ(c.label, "fish");
  // This compares addresses, so the Body of the template or of Plain would not pass, whatever its
  // values.
  EXPECT_EQ(c.transform, &sprat->find("Body")->transform()) << "a relative reference points into the copy";
  EXPECT_EQ(world.get<TagComponent>(sprat->entity()).value, 1) << "a component the object does not name";
  EXPECT_EQ(sprat->find("Body")->transform().localPosition(), glm::vec3(0, 0, 2)) << "a child merged by name";
  EXPECT_EQ(world.get<TagComponent>(sprat->find("Body")->entity()).value, 7);
  EXPECT_NE(sprat->find("Fin"), nullptr) << "a child the template lacks is added";
  // Body and Fin make two; adding Sprat's Body beside the template's instead of merging them would
  // make three.
  EXPECT_EQ(sprat->transform().children().size(), 2u);
  EXPECT_EQ(target("Plain").count, 1) << "one object's changes are not another's";
  EXPECT_EQ(graph.find("Plain")->find("Body")->transform().localPosition(), glm::vec3(0, 0, 1));
}

// A field is settled along the chain Fish, BigFish, Whale, where the last to name it wins. Count
// goes from 1 to 5, the label from "fish" to "whale", and speed stays 2.5 because only Fish names
// it.
TEST_F(ComposeFixture, TemplatesBuildOnTemplatesAndStayTemplatesOfTheScene) {
  const LoadedScene& scene = load(R"({"include": ["templates/kinds.json"],
    "objects": [{"name": "Whale", "template": "BigFish", "components": [{"type": "TargetProvider", "label": "whale"}]},
                {"name": "Keeper", "components": [{"type": "TargetProvider", "prefab": "BigFish"}]}]})");
  const TargetComponent& whale = target("Whale");
  EXPECT_EQ(whale.kind, test::Kind::big);
  EXPECT_EQ(whale.count, 5);
  EXPECT_FLOAT_EQ(whale.speed, 2.5f) << "from the template the template starts from";
  EXPECT_EQ(whale.label, "whale");
  EXPECT_EQ(graph.find("Whale")->transform().localScale(), glm::vec3(2.0f));
  // Fish, BigFish and Pair are counted, though no object here uses Pair.
  EXPECT_EQ(scene.templates.size(), 3u) << "the included file's templates belong to the scene";
  SceneObject* big = graph.findTemplate("BigFish");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(target("Keeper").prefab.root, big) << "a template field names an included template";
  // Only Fish declares Body, so finding it here shows that BigFish was itself composed from Fish.
  EXPECT_NE(big->find("Body"), nullptr) << "the template's own copy is built out too";
}

// The first SoundSource an object lists changes the template's first, the second its second, and
// so on. A lists one, so b0 stays; B lists three, so c1 has no counterpart and is added at the
// end.
TEST_F(ComposeFixture, ComponentsOfOneTypeAreMatchedInTheirOrder) {
  load(R"({"include": ["templates/kinds.json"], "objects": [
    {"name": "A", "template": "Pair", "components": [{"type": "SoundSource", "clip": "a1"}]},
    {"name": "B", "template": "Pair", "components": [{"type": "SoundSource", "clip": "a1"}, {"type": "SoundSource", "clip": "b1"},
                                                     {"type": "SoundSource", "clip": "c1"}]}]})");
  // Collects the clips in the order of the object's parts; the cast passes over parts of other
  // types.
  auto clips = [&](const char* name) {
    std::vector<std::string> v;
    for (const auto& p : graph.find(name)->parts())
      if (const auto* sound = dynamic_cast<const SoundSource*>(p.get())) v.push_back(sound->clip);
    return v;
  };
  EXPECT_EQ(clips("A"), (std::vector<std::string>{"a1", "b0"}));
  EXPECT_EQ(clips("B"), (std::vector<std::string>{"a1", "b1", "c1"}));
}

TEST_F(ComposeFixture, NotesAreSkippedWhereverTheyStand) {
  // Notes stand here at the top of the scene, in an object and in a component, each beside keys
  // that must still be read. The kinds file has one too, so every test that includes it also
  // relies on notes being skipped.
  load(R"({"//": "the lagoon", "include": ["templates/kinds.json"], "objects": [
    {"name": "Sprat", "//": "first catch", "template": "Fish",
     "components": [{"type": "TargetProvider", "//": "six at a time", "count": 6}]}]})");
  EXPECT_EQ(target("Sprat").count, 6);
}

TEST_F(ComposeFixture, ErrorsNameTheFileTheObjectAndTheKey) {
  // Each of these four files holds one kind of fault, which a case below meets by including the
  // file.
  write("templates/objects.json", R"({"templates": [], "objects": [{"name": "Stray"}]})");
  write("templates/broken.json",
        R"({"templates": [{"name": "Bad", "components": [{"type": "TagProvider", "value": "x"}]}]})");
  write("templates/again.json", R"({"templates": [{"name": "Fish"}]})");
  write("templates/loop.json",
        R"({"templates": [{"name": "A", "template": "B"}, {"name": "B", "template": "A"}]})");
  const std::string kinds = (dir / "templates" / "kinds.json").string();
  struct Case {
    const char* scene;
    std::string where;  // the message starts with this
    const char* says;   // and holds this
  };
  const std::string main = (dir / "main.json").string();
  // The place must be exact: a nested object is given by its path, "Sea/S", and list entries count
  // from 0, so the second include is include[1]. A repeated template name is blamed on the later
  // file, again.json. The loop case stops at "template object" and so accepts either A or B as the
  // one named.
  const Case cases[] = {
      {R"({"include": ["templates/kinds.json"], "objects": [{"name": "S", "template": "Shark"}]})",
       main + ": object \"S\", field \"template\":",
       "no template named \"Shark\" (looked in this file's templates, templates/kinds.json)"},
      {R"({"objects": [{"name": "Sea", "children": [{"name": "S", "template": 3}]}]})",
       main + ": object \"Sea/S\", field \"template\":", "expected a template name"},
      {R"({"include": ["templates/none.json"], "objects": []})",
       main + ": field \"include[0]\":", "cannot open"},
      {R"({"include": "templates/kinds.json", "objects": []})",
       main + ": field \"include\":", "expected a list"},
      {R"({"include": ["templates/kinds.json", "templates/kinds.json"]})",
       main + ": field \"include[1]\":", "included twice"},
      {R"({"include": ["templates/objects.json"]})",
       (dir / "templates" / "objects.json").string() + ": field \"objects\":", "holds only \"templates\""},
      {R"({"include": ["templates/kinds.json", "templates/again.json"]})",
       (dir / "templates" / "again.json").string() + ": template object \"Fish\", field \"name\":",
       "two templates are named"},
      {R"({"include": ["templates/loop.json"]})",
       (dir / "templates" / "loop.json").string() + ": template object", "is built from itself"},
      {R"({"templates": [{"name": "Me", "template": "Me"}]})",
       main + ": template object \"Me\", field \"template\":", "is built from itself"},
      {R"({"include": ["templates/broken.json"]})",
       (dir / "templates" / "broken.json").string() +
           ": template object \"Bad\", component \"TagProvider\", field \"value\":",
       "expected"},
      {R"({"include": ["templates/kinds.json"], "objects": [{"name": "S", "template": "Fish", "components": [{"type": "TargetProvider", "count": "six"}]}]})",
       main + ": object \"S\", component \"TargetProvider\", field \"count\":", "expected"},
      {R"({"include": ["templates/kinds.json"], "objects": [{"name": "S", "template": "Fish", "components": {"type": "TagProvider"}}]})",
       main + ": object \"S\", field \"components\":", "expected a list of components"},
  };
  // All cases share one loader and graph, so each also shows that the failed load before it did
  // not spoil the next.
  for (const Case& c : cases) {
    const std::string error = loadError(c.scene);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix: 0 when the message begins with the place, npos otherwise.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.scene << "\n  gave: " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.scene << "\n  gave: " << error;
    // This tells something in the cases that declare an object S at the top level; in the others
    // there is no such object to find.
    EXPECT_EQ(graph.find("S"), nullptr) << "nothing of a failed file stays";
  }
  (void)kinds;
}

}  // namespace
}  // namespace dh
