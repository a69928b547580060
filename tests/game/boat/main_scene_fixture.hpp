#pragma once
// The real main scene, headless, steered through the joystick axes the input layer reports and
// clicked through the screen canvas's own hit test.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <memory>

#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/boat/boat_provider.hpp"
#include "game/boat/hud_panels.hpp"
#include "game/fish/fish_component.hpp"
#include "game/game_run.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

struct MainScene : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;

  void SetUp() override { start(); }
  void TearDown() override { stop(); }

  void start() {
    runtime = test::startGame(store, [](Runtime& r) { return !boatEntityOf(r).isNull(); });
    ASSERT_FALSE(boatEntity().isNull()) << "the main scene did not come to life";
    frames(3);
  }
  void stop() { test::stopGame(runtime); }
  void restart() {
    stop();
    start();
  }

  void frames(int n) { test::stepFrames(*runtime, n); }
  void steer(glm::vec2 axes, int n) { test::steerFrames(*runtime, axes, n); }

  ecs::World& world() { return runtime->world(); }
  static ecs::Entity boatEntityOf(Runtime& r) {
    SceneObject* o = r.graph().find("Boat");
    return o != nullptr && r.world().has<InitializedMarker>(o->entity()) ? o->entity() : ecs::kNullEntity;
  }
  ecs::Entity boatEntity() { return boatEntityOf(*runtime); }
  BoatComponent& boat() { return world().get<BoatComponent>(boatEntity()); }
  glm::vec3 boatPos() { return boat().transform->position(); }
  template <class G>
  G& global(std::string_view name) {
    return requiredGlobal<G>(world(), name);
  }
  float cargo() { return global<FloatVariable>("boatCurrentCargo").value(); }
  float onBoardMoney() { return Currency::onBoatCurrencies().Get(Currency::Type::Money); }
  float mainMoney() { return Currency::currencies().Get(Currency::Type::Money); }
  std::size_t catches() { return Variables::instance->catchedFish->value().size(); }
  float exp() { return Variables::instance->boatCurrentExp->value(); }

  // Clicks a screen widget where it is drawn, through its canvas's hit test (a panel over it takes
  // the click instead). Returns whether the click reached a button or toggle.
  bool click(std::string_view path) {
    SceneObject* o = runtime->graph().find(path);
    if (o == nullptr) return false;
    auto* part = o->part<WidgetPart>();
    if (part == nullptr || part->widget() == nullptr || part->widget()->canvas() == nullptr) return false;
    ui::Widget* w = part->widget();
    return w->canvas()->click(w->screenRect().center()) != nullptr;
  }
  // Every fish record of the scene, to set up a case.
  template <class F>
  void eachFish(F f) {
    for (ecs::Entity e : world().filter().with<FishComponent>().build()) f(world().get<FishComponent>(e));
  }
  int stat(buy_types::StatType type) { return (*Variables::instance->statCurrentLevel.find(type))->value(); }
  void setStat(buy_types::StatType type, int level) {
    (*Variables::instance->statCurrentLevel.find(type))->setValue(level);
  }

  // Sails north into the first fish and waits for the catch.
  void sailOutAndCatch() {
    steer({0.0f, 1.0f}, 40);
    for (int i = 0; i < 600 && catches() == 0; ++i) frames(1);
    ASSERT_GT(catches(), 0u) << "no fish was caught";
  }
};

}  // namespace dh::game
