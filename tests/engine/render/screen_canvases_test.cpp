// The window finds its screen canvases for the pointer from the last frame's draw instead of
// walking the scene again: the list must be the one a walk gives (same canvases, same order among
// equal sort orders, laid out at the current size).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_parts.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/widget_part.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

TEST(ScreenCanvases, TheLastDrawsCanvasesAreTheOnesAWalkFinds) {
  if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
  platform::WindowOptions options;
  options.hidden = true;
  platform::Window window(options);
  Renderer renderer(window, {false, "software"});
  SpriteLibrary sprites(renderer, std::filesystem::temp_directory_path());
  SceneRenderer scene(renderer, sprites);
  SceneGraph graph;
  // Equal sort orders keep the order the walk meets them in; a world canvas, a disabled canvas and
  // an inactive one are not screen canvases.
  std::vector<ui::Canvas*> made;
  for (int order : {1, 0, 1, 3, 1}) {
    SceneObject& o = graph.create("Screen");
    CanvasPart& c = o.addPart<CanvasPart>();
    c.sortOrder = order;
    made.push_back(&c.canvas());
  }
  SceneObject& nested = graph.create("Nested", &graph.create("Holder").transform());
  nested.addPart<CanvasPart>().sortOrder = 1;
  SceneObject& inWorld = graph.create("Label");
  inWorld.addPart<CanvasPart>();
  inWorld.addPart<WorldCanvasPart>();
  graph.create("Off").addPart<CanvasPart>().enabled = false;
  SceneObject& hidden = graph.create("Hidden");
  hidden.addPart<CanvasPart>();
  hidden.setActive(false);

  scene.prepare(graph);
  const std::vector<ui::Canvas*> walked(scene.screenCanvases().begin(), scene.screenCanvases().end());
  ASSERT_EQ(walked.size(), 6u);
  EXPECT_EQ(walked.front(), made[3]) << "the highest order is topmost";
  scene.draw(graph, {}, 0.0f);
  renderer.present();
  for (ui::Canvas* c : walked) c->setScreenSize({1.0f, 1.0f});
  scene.prepare(graph, true);
  const std::vector<ui::Canvas*> reused(scene.screenCanvases().begin(), scene.screenCanvases().end());
  EXPECT_EQ(reused, walked);
  for (ui::Canvas* c : reused) EXPECT_EQ(c->screenSize(), glm::vec2(renderer.size())) << "laid out anew";
}

TEST(ScreenCanvases, CanvasesOfEqualOrderFollowTheirObjectsPlacesAndActivity) {
  if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
  platform::WindowOptions options;
  options.hidden = true;
  platform::Window window(options);
  Renderer renderer(window, {false, "software"});
  SpriteLibrary sprites(renderer, std::filesystem::temp_directory_path());
  SceneRenderer scene(renderer, sprites);
  SceneGraph graph;
  SceneObject& screens = graph.create("Screens");
  SceneObject& first = graph.create("First", &screens.transform());
  SceneObject& second = graph.create("Second", &screens.transform());
  ui::Canvas* a = &first.addPart<CanvasPart>().canvas();
  ui::Canvas* b = &second.addPart<CanvasPart>().canvas();
  auto shown = [&] {
    scene.prepare(graph);
    return std::vector<ui::Canvas*>(scene.screenCanvases().begin(), scene.screenCanvases().end());
  };
  // Of equal orders, the pointer tries them in scene order (as a walk from the roots meets them).
  EXPECT_EQ(shown(), (std::vector<ui::Canvas*>{a, b}));
  const std::uint64_t rebuilds = scene.rebuilds();
  EXPECT_EQ(shown(), (std::vector<ui::Canvas*>{a, b}));
  EXPECT_EQ(scene.rebuilds(), rebuilds) << "nothing changed, nothing rebuilt";
  second.transform().setSiblingIndex(0);
  EXPECT_EQ(shown(), (std::vector<ui::Canvas*>{b, a})) << "moved before its sibling";
  first.setActive(false);
  EXPECT_EQ(shown(), (std::vector<ui::Canvas*>{b}));
  screens.setActive(false);
  EXPECT_EQ(shown(), std::vector<ui::Canvas*>{});
  screens.setActive(true);
  first.setActive(true);
  SceneObject& third = graph.create("Third", &screens.transform());
  ui::Canvas* c = &third.addPart<CanvasPart>().canvas();
  EXPECT_EQ(shown(), (std::vector<ui::Canvas*>{b, a, c}));
}

}  // namespace
}  // namespace dh::render
