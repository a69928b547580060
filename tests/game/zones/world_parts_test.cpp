// The small parts of the world's scene on a small scene of their own: the see-through building,
// behaviours switched by events, the boat's pull on marked emitters, an object removing itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/content_types.hpp"
#include "ecs/global_event.hpp"
#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/visual.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widget.hpp"
#include "game/zones/world_parts.hpp"
#include "game/zones/zone_type_provider.hpp"

namespace dh::game {
namespace {

// Checks small scene parts one at a time, each test on a JSON scene of its own. SetUp leaves the
// runtime without a scene, so load comes first; it also runs two frames, which lets start-up work
// finish before the first check. A test then acts from outside, by moving the camera, publishing
// an event, calling DestroySelf or pressing a button, steps some frames, and reads the parts or
// looks the object up again by its path.
struct WorldParts : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  void SetUp() override {
    setStore(&store);
    app::registerContentTypes();
    runtime = std::make_unique<Runtime>();
  }
  // The store is a member of the fixture while setStore keeps a global pointer to it, so the
  // pointer is cleared last, once the runtime that may use it is gone.
  void TearDown() override {
    runtime->quit();
    tween::tweens().killAll();
    runtime.reset();
    setStore(nullptr);
  }
  // The two frames count towards any timer in the scene, so a test that measures time has to add
  // them.
  void load(const char* text) {
    static_cast<void>(runtime->scenes().loadSceneFromText("parts.json", text));
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime->step();
  }
  // For objects that must be there, since the result is dereferenced. A test that expects an
  // object to be gone asks the graph directly and compares with nullptr.
  SceneObject& object(const char* path) {
    SceneObject* o = runtime->graph().find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // The cast is to a reference, so a global of another type throws std::bad_cast. The name must be
  // one that the loaded scene declares under "globals".
  ecs::GlobalSignal& signal(const char* name) {
    return dynamic_cast<ecs::GlobalSignal&>(*runtime->world().globals().findByName(name));
  }
};

// What a see-through building ends up as: white with the reduced alpha, whatever its colour was.
// The colours in the town scene all differ from it, so "not kClear" there means untouched.
const glm::vec4 kClear{1.0f, 1.0f, 1.0f, kDetechedAlpha};

// The camera 100 up and 100 behind the origin, looking down at 45 degrees: the middle of its view
// is the origin. A rock, then the bank lie on the line; the mine stands beside it.
constexpr const char* kTown = R"({"scene": "town", "objects": [
  {"name": "Camera", "position": [0, 100, -100], "rotation": [45, 0, 0], "components": [{"type": "BuildingAlphaDetech"}]},
  {"name": "Rock", "tag": "Rock", "position": [0, 0, -80], "components": [
    {"type": "Visual", "shape": "circle", "size": [4, 4], "color": "#808080ff"},
    {"type": "Collider", "shape": "circle", "radius": 2}]},
  {"name": "Bank", "position": [0, 0, -40], "components": [
    {"type": "Visual", "shape": "box", "size": [6, 5], "color": "#c08040ff"},
    {"type": "Material", "colors": [{"name": "_Color", "color": "#c08040ff"}]},
    {"type": "Collider", "shape": "circle", "radius": 6, "isTrigger": true, "tag": "Building"}]},
  {"name": "Mine", "tag": "Building", "position": [40, 0, -40], "components": [
    {"type": "Visual", "shape": "box", "size": [9, 9], "color": "#7a6a58ff"},
    {"type": "Collider", "shape": "circle", "radius": 6, "isTrigger": true}]}
]})";

// Seen from above, the view line runs along x = 0 from z = -100 to z = 0. It meets the rock at -80
// and the bank at -40, while the mine's circle spans x = 34 to 46 and is missed.
TEST_F(WorldParts, ABuildingBetweenTheCameraAndTheMiddleOfTheViewTurnsSeeThroughForGood) {
  load(kTown);
  SceneObject& bank = object("Bank");
  // The bank has its tag on the collider alone, so this also shows that a collider's tag is
  // enough.
  EXPECT_EQ(bank.part<Visual>()->color, kClear) << "found past the rock that lies first on the line";
  // The bank has a material beside its visual, and both must change. The mine has no material and
  // still has to turn clear below.
  EXPECT_EQ(bank.part<Material>()->getColor(), kClear);
  EXPECT_NE(object("Rock").part<Visual>()->color, kClear) << "only what is tagged Building";
  const glm::vec4 mine = object("Mine").part<Visual>()->color;
  EXPECT_NE(mine, kClear) << "a building off the line keeps its colour";
  // The view moves on to the mine (tagged on its object, not its collider); the bank stays clear.
  object("Camera").transform().setPosition({40.0f, 100.0f, -100.0f});
  // The line now runs along x = 40, through the mine and well clear of the bank, whose circle
  // reaches only to x = 6.
  frames(2);
  EXPECT_EQ(object("Mine").part<Visual>()->color, kClear);
  EXPECT_EQ(bank.part<Visual>()->color, kClear) << "the colour is never given back";
}

TEST_F(WorldParts, ACameraThatDoesNotLookDownAtTheSeaFindsNothing) {
  load(kTown);
  SceneObject& mine = object("Mine");
  const glm::vec4 before = mine.part<Visual>()->color;
  SceneObject& camera = object("Camera");
  // The very place from which the mine turns clear in the test above, so the pitch set next is the
  // only difference.
  camera.transform().setPosition({40.0f, 100.0f, -100.0f});
  // A positive pitch looks down, as the scene's 45 does; at -10 the line of view rises and never
  // meets the sea, so there is no middle of the view to search towards.
  camera.transform().setEulerAngles({-10.0f, 0.0f, 0.0f});  // looking up
  frames(2);
  EXPECT_EQ(mine.part<Visual>()->color, before);
}

constexpr const char* kSwitches = R"({"scene": "switches",
  "globals": [
    {"name": "winterOn", "id": "7e000000000000000000000000000001", "type": "event"},
    {"name": "gateOpened", "id": "7e000000000000000000000000000002", "type": "event"},
    {"name": "winterOff", "id": "7e000000000000000000000000000003", "type": "event"}],
  "systems": ["EnableBehaviourSystem"],
  "objects": [
    {"name": "Snow", "components": [{"type": "ZoneTypeProvider"}]},
    {"name": "Switch", "components": [{"type": "EnableBehaviourProvider", "Behaviour": "Snow",
      "EnableEvents": ["winterOn", "gateOpened"], "DisableEvents": ["winterOff"]}]}
  ]})";

// The behaviour on Snow matters here only for its enabled flag. Two events enable it and one
// disables it, so each enable event gets a case of its own.
TEST_F(WorldParts, EventsSwitchABehaviourAndDisableWinsInTheSameFrame) {
  load(kSwitches);
  Behaviour& snow = *object("Snow").behaviour<ZoneTypeProvider>();
  struct Case {
    const char* what;
    bool on, second, off;
    bool enabledAfter;
  };
  // Each case starts from the opposite of what it expects, so that doing nothing fails it.
  const Case cases[] = {
      {"the first enable event", true, false, false, true},
      {"the second enable event", false, true, false, true},
      {"the disable event", false, false, true, false},
      {"enable and disable together", true, false, true, false},
  };
  for (const Case& c : cases) {
    // For the last case this sets true; both events are then published before the frame, and the
    // flag must come out false.
    snow.enabled = !c.enabledAfter;
    if (c.on) signal("winterOn").publish();
    if (c.second) signal("gateOpened").publish();
    if (c.off) signal("winterOff").publish();
    frames(1);
    EXPECT_EQ(snow.enabled, c.enabledAfter) << c.what;
    // Two quiet frames show that an event acts once. In the last case they also catch an enable
    // that was merely put off to a later frame.
    frames(2);
    EXPECT_EQ(snow.enabled, c.enabledAfter) << c.what << ": nothing published, nothing changes";
  }
}

constexpr const char* kPull = R"({"scene": "pull",
  "systems": ["ParticleSystemForceFieldInitializer"],
  "objects": [
    {"name": "Boat", "components": [{"type": "BoatProvider", "filed": "Boat/Field"}],
     "children": [{"name": "Field", "components": [{"type": "ParticleForceField", "endRange": 40}]}]},
    {"name": "Coins", "components": [{"type": "ParticleEmitter"}, {"type": "ParticleSystemProvider"},
      {"type": "ParticleSystemSetForceFieldMarkerProvider"}]},
    {"name": "Sparks", "components": [{"type": "ParticleEmitter"}, {"type": "ParticleSystemProvider"}]}
  ]})";

// Coins and Sparks differ in the marker alone, so the marker decides which of them is pulled.
TEST_F(WorldParts, TheBoatsFieldPullsTheMarkedEmittersOnly) {
  load(kPull);
  const ParticleForceField* field = object("Boat/Field").part<ParticleForceField>();
  // Held by reference, so the size checked after the five further frames is that of the live list.
  // A field added again on each frame would make it grow.
  const auto& coins = object("Coins").part<ParticleEmitter>()->externalForces;
  ASSERT_EQ(coins.size(), 1u);
  EXPECT_EQ(coins.front(), field);
  EXPECT_TRUE(object("Sparks").part<ParticleEmitter>()->externalForces.empty()) << "no marker, no pull";
  frames(5);
  EXPECT_EQ(coins.size(), 1u) << "once, when the world starts";
}

// Coins carries the marker here too, so its empty list comes from the missing boat. The
// initializer has to cope with finding none.
TEST_F(WorldParts, WithoutABoatNoEmitterIsPulled) {
  load(R"({"scene": "pull", "systems": ["ParticleSystemForceFieldInitializer"], "objects": [
    {"name": "Coins", "components": [{"type": "ParticleEmitter"}, {"type": "ParticleSystemProvider"},
      {"type": "ParticleSystemSetForceFieldMarkerProvider"}]}]})");
  EXPECT_TRUE(object("Coins").part<ParticleEmitter>()->externalForces.empty());
}

TEST_F(WorldParts, ASelfDestroyRemovesItsObjectWhenCalledOrWhenItsButtonIsPressed) {
  load(R"({"scene": "hints", "objects": [
    {"name": "Hint", "components": [{"type": "SelfDestroy"}], "children": [{"name": "Text"}]},
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Card", "components": [{"type": "SelfDestroy", "button": "Ui/Card/Ok"}], "children": [
        {"name": "Ok", "components": [{"type": "Widget", "sizeDelta": [100, 40], "kinds": ["image", "button"]}]}]},
      {"name": "Other", "components": [{"type": "Widget", "sizeDelta": [100, 40], "kinds": ["image", "button"]}]}]}]})");
  // The call is followed by a frame before the look-up, so the test asks only that the object is
  // gone by then, not at once.
  object("Hint").behaviour<SelfDestroy>()->DestroySelf();
  frames(1);
  EXPECT_EQ(runtime->graph().find("Hint"), nullptr);
  EXPECT_EQ(runtime->graph().find("Hint/Text"), nullptr) << "with its children";
  ui::Button* ok = object("Ui/Card/Ok").part<WidgetPart>()->widget()->button();
  ASSERT_NE(ok, nullptr);
  // The button is a child of the card it removes, so the press takes its own button away; ok is
  // not used after the next frame.
  ok->onClick.invoke();
  frames(1);
  EXPECT_EQ(runtime->graph().find("Ui/Card"), nullptr);
  EXPECT_NE(runtime->graph().find("Ui/Other"), nullptr) << "nothing else goes";
}

// A short-lived object goes by itself when its time is up, not a frame before; one pressed away
// first leaves its timer nothing to do, and a press after it went is ignored.
TEST_F(WorldParts, ASelfDestroyWithATimeGoesWhenTheTimeIsUpAndEarlyEndsAreSafe) {
  load(R"({"scene": "sprays", "objects": [
    {"name": "Spray", "components": [{"type": "SelfDestroy", "after": 1}]},
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Card", "components": [{"type": "SelfDestroy", "button": "Ui/Card/Ok", "after": 1}], "children": [
        {"name": "Ok", "components": [{"type": "Widget", "sizeDelta": [100, 40], "kinds": ["image", "button"]}]}]}]},
    {"name": "Kept", "components": [{"type": "SelfDestroy", "after": 0}]}]})");
  // load() ran two frames of the second: 1/30 s gone.
  frames(55);
  EXPECT_NE(runtime->graph().find("Spray"), nullptr) << "before its time";
  ui::Button* ok = object("Ui/Card/Ok").part<WidgetPart>()->widget()->button();
  ASSERT_NE(ok, nullptr);
  ok->onClick.invoke();
  // Comes before any frame has run, so it meets a card that has already been told to go.
  ok->onClick.invoke();
  frames(1);
  EXPECT_EQ(runtime->graph().find("Ui/Card"), nullptr) << "pressed away";
  // Now 2 + 55 + 1 + 6 = 64 frames, about 1.07 s. The card's own second runs out in this stretch
  // as well, after the card was pressed away.
  frames(6);
  EXPECT_EQ(runtime->graph().find("Spray"), nullptr) << "its second is up";
  // Brings the total to 124 frames, over 2 s, so an "after" of 0 is shown to mean no timer rather
  // than an immediate end.
  frames(60);
  EXPECT_NE(runtime->graph().find("Kept"), nullptr) << "no time: only a call removes it";
  EXPECT_NE(runtime->graph().find("Ui"), nullptr);
}

}  // namespace
}  // namespace dh::game
