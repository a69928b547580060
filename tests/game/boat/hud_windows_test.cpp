// The display's named windows on their own: a scene of three windows that nothing but the display
// listens to, so what opens and closes is the display's window switch alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/boat/ui_update_system.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

constexpr const char* kScene = R"({
  "scene": "hudWindows",
  "globals": [
    {"name": "boatCurrentLevel", "id": "9b3e0000000000000000000000000001", "type": "int", "value": 1},
    {"name": "boatCurrentCargo", "id": "9b3e0000000000000000000000000002", "type": "float", "value": 0},
    {"name": "boatCurrentHealth", "id": "9b3e0000000000000000000000000003", "type": "float", "value": 0},
    {"name": "windowOpen", "id": "9b3e0000000000000000000000000004", "type": "textEvent"}
  ],
  "objects": [
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Lose", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
                                      {"type": "WindowProvider", "windowName": "lose"}]},
      {"name": "Gift", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
                                      {"type": "WindowProvider", "windowName": "gift"}]},
      {"name": "Map", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0},
                                     {"type": "WindowProvider", "windowName": "map"}]}
    ]}
  ]
})";

struct HudWindows : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  Variables variables;

  void SetUp() override {
    setStore(&store);
    app::registerContentTypes();
    runtime = std::make_unique<Runtime>();
    variables = Variables::createIn(runtime->world().globals(), {}, {});
    Variables::instance = &variables;
    static_cast<void>(runtime->scenes().loadSceneFromText("hud_windows.json", kScene));
    runtime->world().addSystem<UiUpdateSystem>();
    runtime->step();
  }
  void TearDown() override {
    runtime->quit();
    tween::tweens().killAll();
    runtime.reset();
    if (Variables::instance == &variables) Variables::instance = nullptr;
    setStore(nullptr);
  }
  // Publishes the names for the next frame and runs the frame in which the display sees them.
  void publish(const std::vector<std::string>& names) {
    auto& open = requiredGlobal<TextEvent>(runtime->world(), "windowOpen");
    for (const std::string& n : names) open.nextFrame(n);
    runtime->step();  // the names turn visible at this frame's end
    runtime->step();  // and the display switches
  }
  ui::CanvasGroup& group(const char* name) {
    return *runtime->graph().find(std::string("Ui/") + name)->part<WidgetPart>()->widget()->canvasGroup();
  }
  std::string open() {
    std::string out;
    for (const char* n : {"Lose", "Gift", "Map"}) {
      const ui::CanvasGroup& g = group(n);
      const bool shown = g.alpha > 0.0f;
      EXPECT_EQ(g.interactable, shown) << n;
      EXPECT_EQ(g.blocksRaycasts, shown) << n;
      if (shown) out += (out.empty() ? "" : ",") + std::string(n);
    }
    return out;
  }
};

TEST_F(HudWindows, OneNamedWindowAtATimeTheLastNameOfAFrameCountsAnUnknownNameClosesAll) {
  struct Step {
    std::vector<std::string> names;  // published in one frame
    const char* open;                // the windows open afterwards
  };
  const Step steps[] = {
      {{"lose"}, "Lose"},
      {{"gift"}, "Gift"},                  // another name closes the open one
      {{"gift", "gift"}, "Gift"},          // twice in a frame: open once, still open
      {{"map", "lose"}, "Lose"},           // the last name of the frame counts
      {{"nothing by that name"}, ""},      // closes every open window
      {{"nothing"}, ""},                   // with none open, nothing opens
      {{"lose", "lose", "lose"}, "Lose"},  // from all closed
      {{"Lose"}, ""},                      // names are matched exactly
  };
  EXPECT_EQ(open(), "") << "every window starts closed";
  for (const Step& s : steps) {
    SCOPED_TRACE(s.names.back() + " (" + std::to_string(s.names.size()) + " names)");
    publish(s.names);
    EXPECT_EQ(open(), s.open);
  }
}

TEST_F(HudWindows, AFrameWithoutANameLeavesTheWindowsAloneANameClosesTheOthers) {
  // Two open windows (opened by hand), then one name: only that one stays.
  ui::CanvasGroupExtension::SetActive(group("Gift"), true);
  ui::CanvasGroupExtension::SetActive(group("Map"), true);
  runtime->step();
  runtime->step();
  EXPECT_EQ(open(), "Gift,Map") << "no name published: the display leaves the windows alone";
  publish({"map"});
  EXPECT_EQ(open(), "Map");
}

}  // namespace
}  // namespace dh::game
