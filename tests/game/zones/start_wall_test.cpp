// The start wall as the sea uses it: a wall with a collider that stops colliding once it opens,
// and any weight of a frame that lands on the first capacity opens it.
#include <gtest/gtest.h>

#include <memory>

#include "app/content_types.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/visual.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/economy/balance.hpp"

namespace dh::game {
namespace {

struct StartWall : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  static constexpr const char* kScene = R"({
    "scene": "wall",
    "globals": [{"name": "cargo", "id": "9a7e0000000000000000000000000201", "type": "float", "value": 0}],
    "objects": [
      {"name": "StartWall", "components": [{"type": "FillCargoToContin", "currentCargo": "cargo", "gate": "./Wall"}],
       "children": [{"name": "Wall", "components": [
         {"type": "Visual", "shape": "box", "size": [36, 3], "color": "#a0522dff"},
         {"type": "Collider", "shape": "box", "size": [36, 3]}]}]}
    ]
  })";

  void SetUp() override {
    setStore(&store);
    app::registerContentTypes();
    runtime = std::make_unique<Runtime>();
    static_cast<void>(runtime->scenes().loadSceneFromText("wall.json", kScene));
    runtime->step();
  }
  void TearDown() override {
    runtime->quit();
    tween::tweens().killAll();
    runtime.reset();
    setStore(nullptr);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime->step();
  }
  FloatVariable& cargo() { return requiredGlobal<FloatVariable>(runtime->world(), "cargo"); }
  SceneObject& wall() { return *runtime->graph().find("StartWall/Wall"); }
};

TEST_F(StartWall, AnyWeightOfTheFrameOnTheFirstCapacityOpensItAndTheWallStopsColliding) {
  const float capacity = Balance::GetValue(buy_types::StatType::cargo, 1);
  cargo().setValue(capacity - 1.0f);
  frames(1);
  EXPECT_TRUE(wall().part<Collider>()->enabled);
  // The hold holds exactly the capacity, then a sale empties it, in one frame.
  cargo().setValue(capacity);
  cargo().setValue(0.0f);
  frames(200);
  EXPECT_EQ(store.getInt("StartWall", 0), 1);
  EXPECT_FALSE(wall().part<Collider>()->enabled) << "a sunk wall must not bar the flat sea";
  EXPECT_NEAR(wall().part<Visual>()->color.a, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace dh::game
