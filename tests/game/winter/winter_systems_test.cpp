// The winter's systems on a small sea: a boat (an entity the test makes), a map of one temperature,
// campfires, the thermometer and the frost overlay; the cold's parameters fixed by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/content_types.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/balance.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/state/markers.hpp"
#include "game/winter/boat_coldness_visual_system.hpp"
#include "game/winter/campfire_system.hpp"
#include "game/winter/freeze_notify_system.hpp"
#include "game/winter/temperature_system.hpp"
#include "game/winter/thermometer_system.hpp"
#include "game/winter/winter_boat.hpp"
#include "game/winter/winter_components.hpp"

namespace dh::game {
namespace {

// Drives the winter systems frame by frame on a small scene: a boat with its emitters and a
// display with thermometer, frost and warnings. The fixture joins that scene to a hand-made boat
// entity, a map of a single temperature and a shared cold value, then adds the systems to the
// world. A test sets the map, the cold or the cold's parameters, steps the runtime and reads
// components, widgets and materials. The systems smooth the temperature and keep it between
// frames, so a test that wants a settled value writes it into them first.
constexpr const char* kScene = R"({
  "scene": "winter_test",
  "objects": [
    {"name": "Boat", "position": [0, 0, 0], "children": [
      {"name": "Fog", "components": [{"type": "ParticleEmitter", "rateOverTime": 1}]},
      {"name": "Snow", "components": [{"type": "ParticleEmitter", "rateOverTime": 1}]},
      {"name": "Hull", "components": [{"type": "Visual"}, {"type": "Material", "colors": [{"name": "_RimColor", "color": "#80c0ff00"}]}]}
    ]},
    {"name": "Hud", "components": [
      {"type": "Canvas", "referenceResolution": [1920, 1080]},
      {"type": "UIThermometer",
       "colorTemperature": [{"value": -5, "color": "#0000ffff"}, {"value": 0, "color": "#ffffffff"}, {"value": 2, "color": "#ff0000ff"}],
       "coldDamage": "./T/Cold", "coldLevel": "./T/Stage", "temperature": "./T/Temperature", "coldSlider": "./T/ColdBar",
       "tempSlider": "./T/Gauge", "thermometerImage": "./T/Bulb", "CG": "./T", "labelNotify": "./Notify/Label",
       "panelBlack": "./Notify", "labelNotifyMaterial": "./Notify/Label"},
      {"type": "ThermometerProvider"}
    ], "children": [
      {"name": "Frost", "components": [{"type": "Widget", "kinds": ["image", "canvasGroup"], "alpha": 0}, {"type": "ColdSplashProvider", "canvasGroup": "."}]},
      {"name": "T", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0}], "children": [
        {"name": "Cold", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]},
        {"name": "Stage", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]},
        {"name": "Temperature", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]},
        {"name": "ColdBar", "components": [{"type": "Widget", "kinds": ["slider"], "interactable": false}]},
        {"name": "Gauge", "components": [{"type": "Widget", "kinds": ["slider"], "interactable": false, "minValue": 0, "maxValue": 100}]},
        {"name": "Bulb", "components": [{"type": "Widget", "kinds": ["image"], "color": "#00ff00ff"}]}
      ]},
      {"name": "Panel", "components": [{"type": "UIShopItem"}, {"type": "UIShopItemProvider"}]},
      {"name": "Notify", "components": [{"type": "Widget", "kinds": ["image", "canvasGroup"], "alpha": 0}], "children": [
        {"name": "Label", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}, {"type": "Material"}]}
      ]}
    ]}
  ]
})";

// The length of one runtime step in seconds. Rates per second are multiplied by it to get the
// change expected from a single frame: 15 a second gives 0.25.
constexpr float kDt = 1.0f / 60.0f;

// The world's boat points at `cold`, the temperature system at `map`, and the parameters' function
// at this object, so the runtime has to be gone before these members are; TearDown sees to that.
struct WinterSea : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  // The boat component holds a pointer to this variable: a test's setValue is what the systems
  // work on in the next frame, and their result is read back here.
  ecs::GlobalVariable<float> cold{"currentColdDamage", ""};
  TemperatureBaker map;  // one cell covering the sea around the origin
  // In order: the capacity, the heater's loss R per second and the heat resistance. With R at 0
  // and the resistance at 1 the cold changes by the bare heat.
  ColdParameters parameters{2000.0f, 0.0f, 1.0f};
  ecs::Entity boatEntity;
  // The world owns the systems; these pointers are good from the end of SetUp until the runtime is
  // reset.
  TemperatureSystem* temperature = nullptr;
  ThermometerSystem* thermometer = nullptr;
  FreezeNotifySystem* notify = nullptr;

  void SetUp() override {
    setStore(&store);
    // The scene text names its component types by string, so they are registered before it is
    // loaded.
    app::registerContentTypes();
    // Reads `parameters` at the time of the call, so a test can change them between frames.
    coldParametersOverride = [this] { return parameters; };
    runtime = std::make_unique<Runtime>();
    static_cast<void>(runtime->scenes().loadSceneFromText("winter_test.json", kScene));
    // Density 1 goes with the single value setMapTemperature stores; a finer map would need a
    // longer list.
    map.density = 1;
    map.scaleFactor = 10;
    map.surfaceScale = glm::vec3(100.0f, 1.0f, 100.0f);
    setMapTemperature(0.0f);

    ecs::World& w = runtime->world();
    boatEntity = w.create();
    BoatComponent b;
    // The entity borrows the scene object's transform, so a test moves the boat by moving the
    // object.
    b.transform = &object("Boat").transform();
    b.currentColdDamage = &cold;
    b.coldFogEffect = object("Boat/Fog").part<ParticleEmitter>();
    b.coldSnowEffect = object("Boat/Snow").part<ParticleEmitter>();
    b.boatMesh = object("Boat/Hull").part<Visual>();
    b.inWinterZone = true;
    w.add<BoatComponent>(boatEntity, b);
    w.add<ActiveMarker>(boatEntity);
    w.add<InitializedMarker>(boatEntity);
    w.addSystem<CampfireSystem>();
    temperature = &w.addSystem<TemperatureSystem>();
    temperature->temperatureBaker = &map;
    thermometer = &w.addSystem<ThermometerSystem>();
    notify = &w.addSystem<FreezeNotifySystem>();
    w.addSystem<BoatColdnessVisualSystem>();
  }
  void TearDown() override {
    // Running tweens are stopped while the widgets they may act on still exist. The runtime ends
    // next, and the parameters' function and the store are taken away last, so that its shutdown
    // can still use them.
    tween::tweens().killAll();
    runtime->quit();
    runtime.reset();
    coldParametersOverride = nullptr;
    setStore(nullptr);
  }
  // The path must exist in the scene, because the result of the search is dereferenced directly.
  SceneObject& object(std::string_view path) { return *runtime->graph().find(path); }
  ui::Widget& widget(std::string_view path) { return *object(path).part<WidgetPart>()->widget(); }
  std::string text(std::string_view path) { return widget(path).text()->text; }
  BoatComponent& boat() { return runtime->world().get<BoatComponent>(boatEntity); }
  // Leaves the systems' smoothed temperatures as they are, which is why many tests set `softTemp`
  // beside it.
  void setMapTemperature(float t) { map.temperatures = {t}; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime->step();
  }
  // The pointers lead into the world's own storage. Use them at once: a request, for one, is gone
  // after the next frame.
  template <class T>
  std::vector<T*> all() {
    ecs::World& w = runtime->world();
    std::vector<T*> out;
    for (ecs::Entity e : w.filter().with<T>().build()) out.push_back(&w.get<T>(e));
    return out;
  }
  int requestCount() { return static_cast<int>(all<UpdateTemperatureRequest>().size()); }
  // NAN equals nothing, itself included, so a missing request fails the test's comparison instead
  // of reading from an empty list.
  float requestTemperature() {
    const auto requests = all<UpdateTemperatureRequest>();
    return requests.empty() ? NAN : requests.back()->temperature;
  }
  // A campfire of the given level, placed at `at`, made after the sea's start.
  void addCampfire(std::string name, glm::vec3 at, int level, int location = 0) {
    // Stored before makeCampfirePower runs, so that the power comes up at this level: level 5
    // gives a power of 15.
    store.setInt(name + "_PowerLevel", level);
    SceneObject& o = runtime->graph().create(name);
    o.transform().setPosition(at);
    ecs::World& w = runtime->world();
    const ecs::Entity e = w.create();
    CampfireComponent fire;
    fire.transform = &o.transform();
    fire.nameCampFire = name;
    fire.lvlLocation = location;
    fire.power = makeCampfirePower(name, location);
    // The radius is twice the power, so level 0 with power 10 warms out to 20, and level 3 with
    // power 13 out to 26.
    fire.radius = 2.0f * fire.power->value;
    w.add<CampfireComponent>(e, fire);
    // Lets the filters see the campfire without a step: one test adds a second fire and measures
    // its warmth straight away.
    w.commit();
  }
};

TEST_F(WinterSea, TheBoatTakesOnTheTemperatureThreeQuartersInASecond) {
  setMapTemperature(-40.0f);
  // A quarter of the distance is left after a second. Starting from 0 towards -40, 10 degrees
  // remain, hence -30.
  frames(60);
  EXPECT_NEAR(temperature->softTemp, -30.0f, 0.05f) << "three quarters of a step change in one second";
  EXPECT_FLOAT_EQ(requestTemperature(), -40.0f) << "the request carries the unsmoothed temperature";
  EXPECT_EQ(requestCount(), 1) << "the last frame's request is gone";
  boat().inWinterZone = false;
  frames(1);
  EXPECT_FLOAT_EQ(requestTemperature(), 25.0f) << "outside the winter zone it is 25 degrees";
  EXPECT_EQ(requestCount(), 1);
}

// The rate checked is (2^(-T / 25) - 1) / resistance - R. At -100 degrees that is 2^4 - 1 = 15 a
// second, and a resistance of 1.5 makes it 10.
TEST_F(WinterSea, ColdGrowsWithTheHeatAndDrainsWithTheHeaterAndOutside) {
  struct Case {
    float softTemp, heatResistance, regen, startCold;
    bool inZone;
    float perSecond;  // the cold's change per second
  } cases[] = {
      {-25.0f, 1.0f, 0.0f, 100.0f, true, 1.0f},    // 2^1 - 1
      {-50.0f, 1.0f, 0.0f, 100.0f, true, 3.0f},
      {-100.0f, 1.0f, 0.0f, 100.0f, true, 15.0f},
      {-100.0f, 1.5f, 0.0f, 100.0f, true, 10.0f},  // the heat resistance divides the heat
      {-50.0f, 1.0f, 1.0f, 100.0f, true, 2.0f},    // the heater takes R away
      {0.0f, 1.0f, 0.5f, 100.0f, true, -0.5f},     // at 0 degrees it loses R a second
  };
  for (const Case& c : cases) {
    parameters = {2000.0f, c.regen, c.heatResistance};
    setMapTemperature(c.softTemp);
    // The smoothed temperature starts where the map is, so the frame measures the rate at exactly
    // that temperature and not on the way to it.
    temperature->softTemp = c.softTemp;
    // Starting at 100 leaves room below, so the case that loses cold is not cut off at 0.
    cold.setValue(c.startCold);
    boat().inWinterZone = c.inZone;
    frames(1);
    EXPECT_NEAR(cold.value() - c.startCold, c.perSecond * kDt, 1e-4f) << c.softTemp << " degrees, R " << c.regen;
    EXPECT_NEAR(boat().currentColdDPS, c.perSecond, 1e-3f);
  }
}

TEST_F(WinterSea, OutsideTheColdDecaysAndDrainsTenASecondAndTheCapacityBoundsIt) {
  boat().inWinterZone = false;
  temperature->softTemp = 25.0f;
  cold.setValue(500.0f);
  frames(1);
  // 500 x 0.998^dt, then -0.5 (heat at 25 degrees) - 10 a second.
  EXPECT_NEAR(cold.value(), 500.0f * std::pow(0.998f, kDt) - 10.5f * kDt, 1e-3f);
  // A minute at 10.5 a second would take away 630, more than the 500 there was, so the lower bound
  // has to act.
  frames(60 * 60);
  EXPECT_EQ(cold.value(), 0.0f) << "never below 0";

  boat().inWinterZone = true;
  setMapTemperature(-300.0f);
  // At -300 degrees the heat is 2^12 - 1 = 4095 a second, about 68 in one frame. From 1999 the
  // first frame already passes 2000, and the bound cuts it back.
  temperature->softTemp = -300.0f;
  cold.setValue(1999.0f);
  frames(2);
  EXPECT_EQ(cold.value(), 2000.0f) << "never above the capacity";
}

TEST_F(WinterSea, CampfiresWarmInsideTheirRadiusOnlyAndAddUp) {
  // Power 10 (level 0): radius 20. At the centre 10 x 1.1^1.25; at the edge nothing (strict).
  addCampfire("FireA", {0.0f, 0.0f, 0.0f}, 0);
  frames(1);
  EXPECT_NEAR(temperature->CalcCampFireEffect(boat()), 10.0f * std::pow(1.1f, 1.25f), 1e-4f);
  object("Boat").transform().setPosition({20.0f, 0.0f, 0.0f});
  // The warmth does not fade to nothing at the edge. By the formula below it is still over 5 just
  // inside the radius, so the strict comparison decides here between that and 0.
  EXPECT_EQ(temperature->CalcCampFireEffect(boat()), 0.0f) << "exactly at the radius: no warmth";
  object("Boat").transform().setPosition({19.0f, 0.0f, 0.0f});
  // Warmth is power x (1.1 - 0.8 x distance / (1.5 x radius))^1.25. Here 1.5 x 20 = 30, the
  // bracket is about 0.593 and the result about 5.2.
  const float edge = 10.0f * std::pow(1.1f - 0.8f * 19.0f / 30.0f, 1.25f);
  EXPECT_NEAR(temperature->CalcCampFireEffect(boat()), edge, 1e-4f);
  addCampfire("FireB", {30.0f, 0.0f, 0.0f}, 5);  // power 15, radius 30, 11 away
  // The same formula with radius 30, so the divisor is 45. The boat still stands at 19, 11 from
  // this fire, which gives about 13.2.
  const float second = 15.0f * std::pow(1.1f - 0.8f * 11.0f / 45.0f, 1.25f);
  EXPECT_NEAR(temperature->CalcCampFireEffect(boat()), edge + second, 1e-4f);
  setMapTemperature(-50.0f);
  frames(1);
  // -50 + 5.2 + 13.2 is roughly -31.6: the warmth is already in the request, ahead of the
  // smoothing.
  EXPECT_NEAR(requestTemperature(), -50.0f + edge + second, 1e-3f) << "the warmth adds to the map";
}

TEST_F(WinterSea, TheThermometerShowsTheStageTheColdAndTheTemperature) {
  ui::CanvasGroup& cg = *widget("Hud/T").canvasGroup();
  boat().inWinterZone = false;
  frames(2);
  EXPECT_EQ(cg.alpha, 0.0f) << "hidden while outside and warm";

  boat().inWinterZone = true;
  setMapTemperature(-3.7f);
  // The thermometer smooths for display with a value of its own, apart from the one that drives
  // the cold. Both are set, so neither drifts during the frame.
  thermometer->softTemp = -3.7f;
  temperature->softTemp = -3.7f;
  cold.setValue(100.0f);  // f = 0.05: exactly stage 1, its band starts at 100 and is 200 wide
  // The heater nearly holds the cold at -3.7: it creeps up by a hundredth a second.
  parameters.regen = std::pow(2.0f, 3.7f / 25.0f) - 1.0f - 0.01f;
  frames(1);
  EXPECT_EQ(cg.alpha, 1.0f);
  EXPECT_EQ(text("Hud/T/Temperature"), "-3°C") << "truncated towards zero";
  EXPECT_EQ(text("Hud/T/Stage"), "1");
  const ui::Slider& bar = *widget("Hud/T/ColdBar").slider();
  // The bar's range is the width of the stage's band as a share of the capacity, 200 / 2000, and
  // its value is how far the cold has got into that band.
  EXPECT_FLOAT_EQ(bar.maxValue(), 0.1f);
  EXPECT_NEAR(bar.value(), 0.0f, 1e-3f);
  EXPECT_EQ(text("Hud/T/Cold").substr(0, 1), "0");

  // At the capacity the last stage takes over: the bar runs up to 1 and is full, and the number
  // gives way to a word.
  cold.setValue(2000.0f);
  parameters.regen = -100.0f;  // keeps it at the capacity
  frames(1);
  EXPECT_EQ(text("Hud/T/Cold"), "MAX") << "f exactly 1";
  EXPECT_EQ(text("Hud/T/Stage"), "5");
  EXPECT_FLOAT_EQ(bar.maxValue(), 1.0f);
  EXPECT_FLOAT_EQ(bar.value(), 1.0f);

  // Outside it converges towards 25 degrees while the cold keeps it shown.
  boat().inWinterZone = false;
  parameters.regen = 0.0f;
  // Five seconds outside take roughly 70 off the cold, so plenty is left to keep the display up.
  // The temperature is still a little short of 25, and truncation shows 24.
  frames(60 * 5);
  EXPECT_EQ(cg.alpha, 1.0f);
  EXPECT_EQ(text("Hud/T/Temperature"), "24°C");
}

TEST_F(WinterSea, TheGaugeTakesItsRangeOnceAndTheRampColoursTheBulb) {
  const ui::Slider& gauge = *widget("Hud/T/Gauge").slider();
  ui::Image& bulb = *widget("Hud/T/Bulb").image();
  setMapTemperature(-125.0f);
  // Both smoothed values again: the thermometer's own and the one behind the cold's rate.
  thermometer->softTemp = -125.0f;
  temperature->softTemp = -125.0f;
  frames(1);
  // The scene gives this slider 0 to 100; the system replaces that with 0 to 1.
  EXPECT_FLOAT_EQ(gauge.maxValue(), 1.0f);
  EXPECT_FLOAT_EQ(gauge.minValue(), 0.0f);
  // The gauge shows 1 - (-T / 250)^0.85. At -125 degrees the share is a half, which leaves about
  // 0.445.
  EXPECT_NEAR(gauge.value(), 1.0f - std::pow(0.5f, 0.85f), 1e-4f);
  // -125: (2^5 - 1) x 60 / 2000 = 0.93 of the capacity a minute, index log2(0.93) just below 0:
  // almost the white point, between blue (-5) and white (0).
  const float g = std::log2(31.0f * 60.0f / 2000.0f);
  // Linear between the two points around the index. With g about -0.105 the fraction is (g + 5) /
  // 5 = 0.979, so red is nearly full, while blue is 1 at both ends and stays there.
  const glm::vec4 expected = glm::vec4(0, 0, 1, 1) + (glm::vec4(1, 1, 1, 1) - glm::vec4(0, 0, 1, 1)) * ((g + 5.0f) / 5.0f);
  EXPECT_NEAR(bulb.color.r, expected.r, 1e-3f);
  EXPECT_NEAR(bulb.color.b, 1.0f, 1e-3f);

  // Beyond the last point (index above 2) the colour stays as it was.
  bulb.color = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
  // 4095 x 60 / 2000 is about 123, whose log2 is about 6.9, well past the ramp's last point at 2.
  setMapTemperature(-300.0f);
  thermometer->softTemp = -300.0f;
  temperature->softTemp = -300.0f;
  frames(1);
  EXPECT_EQ(bulb.color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(gauge.value(), 0.0f) << "colder than -250 empties the gauge";
}

TEST_F(WinterSea, TheThermometerWritesOnlyWhatChanged) {
  setMapTemperature(-10.0f);
  frames(120);
  ui::Text& shown = *widget("Hud/T/Temperature").text();
  // A text set from outside stays until the value it shows changes.
  shown.text = "marker";
  // Both are put at exactly -10, since a smoothed value still short of it, say -9.4, would be
  // truncated to -9.
  thermometer->softTemp = -10.0f;
  temperature->softTemp = -10.0f;
  frames(1);
  EXPECT_EQ(shown.text, "-10°C") << "a different text is written";
  const std::string* before = &shown.text;
  const char* data = shown.text.data();
  frames(1);
  EXPECT_EQ(&shown.text, before);
  EXPECT_EQ(shown.text.data(), data) << "the same text is not written again";
}

TEST_F(WinterSea, WarningsFireOneAtATimeInCreationOrderAndRearmAfterTheirConditionFell) {
  frames(1);  // the warnings are made when the system wakes
  ASSERT_EQ(notify->warnings().size(), 7u);
  EXPECT_EQ(notify->warnings()[0].text, "Frozen 0 Stage: boat efficiency = 80%");
  EXPECT_EQ(notify->warnings()[3].text, "Frozen 3 Stage: boat efficiency = 20%");
  EXPECT_EQ(notify->warnings()[4].text, "Cool overboard");
  EXPECT_EQ(notify->warnings()[6].text, "Terrible frost over the sea");
  ui::Text& label = *widget("Hud/Notify/Label").text();

  // Stage 1 and a cold that fills the capacity within 1200 s hold in the same frame.
  setMapTemperature(-10.0f);
  temperature->softTemp = -10.0f;
  // 150 lies in the band from 100 to 300 that the thermometer calls stage 1; the warning's text
  // counts the same stage as 0. At 2.3 a second the cold stays inside this band for the whole
  // test, so no further stage warning joins in.
  cold.setValue(150.0f);
  parameters.regen = -2.0f;  // makes the cold rise at 2.3 a second: 2000 in under 1200 s
  // Opened before the first warning appears, so that its trace line is captured as well.
  log::Capture capture;
  frames(1);
  EXPECT_EQ(label.text, "Frozen 0 Stage: boat efficiency = 80%") << "the first in creation order";
  EXPECT_EQ(label.color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(object("Hud/Notify/Label").part<Material>()->getColor("_UnderlayColor"), glm::vec4(1.0f));
  EXPECT_TRUE(notify->notifyShowed);
  frames(60 * 4);
  EXPECT_EQ(label.text, "Frozen 0 Stage: boat efficiency = 80%") << "the other waits while one is on screen";
  // The first fades 4 s after it came, over 1 s; the second shows in the frame its fade ends.
  int waited = 0;
  // The limit of 600 frames ends the loop if the second warning does not come, and the check on
  // `waited` then fails.
  while (label.text != "Cool overboard" && waited < 600) {
    frames(1);
    ++waited;
  }
  // 241 frames have passed, and 4 s on screen plus a 1 s fade make 300, so about 60 are left. The
  // tolerance covers a few frames at the hand-over.
  EXPECT_NEAR(waited, 60, 3);
  EXPECT_TRUE(notify->notifyShowed);
  EXPECT_EQ(label.color, glm::vec4(0.4f, 0.3f, 0.9f, 1.0f));
  // Each warning shown logs "Show", the rule's trace (at the debug level).
  int shown = 0;
  for (const log::Line& l : capture.lines()) shown += l.level == log::Level::debug && l.text == "Show" ? 1 : 0;
  EXPECT_GE(shown, 2);

  // The first cannot fire again while its condition holds; once false and true again, it does.
  frames(60 * 6);
  EXPECT_FALSE(notify->notifyShowed) << "nothing new while the conditions only stay true: " << label.text;
  cold.setValue(0.0f);
  parameters.regen = 0.0f;
  setMapTemperature(0.0f);
  temperature->softTemp = 0.0f;
  // No cold, no heat and no heater: the conditions are false for two frames, which rearms the
  // warnings. Without this gap the 150 below would show nothing.
  frames(2);
  cold.setValue(150.0f);
  frames(1);
  EXPECT_EQ(label.text, "Frozen 0 Stage: boat efficiency = 80%");
}

// The expected efficiency follows 1 / (1 + 4 x cold / capacity): 500 of 2000 gives 0.5 and 2000
// gives 0.2. For 500, c is 0.5 x 1.25 = 0.625, so the emitters get 50 x 0.39 = 19.5 over time and
// the overlay an alpha of 0.375.
TEST_F(WinterSea, FrostThickensWithTheLostEfficiency) {
  ParticleEmitter& fog = *object("Boat/Fog").part<ParticleEmitter>();
  ParticleEmitter& snow = *object("Boat/Snow").part<ParticleEmitter>();
  ui::CanvasGroup& overlay = *widget("Hud/Frost").canvasGroup();
  Material& rim = *object("Boat/Hull").part<Material>();
  struct Case {
    float cold;
    float c;  // min(1, (1 - efficiency) x 1.25)
  } cases[] = {{0.0f, 0.0f}, {500.0f, 0.625f}, {2000.0f, 1.0f}, {200.0f, (1.0f - 1.0f / 1.4f) * 1.25f}};
  // The cases go up to full cold and back down to 200, so a visual that lagged behind the cold
  // would be caught.
  for (const Case& k : cases) {
    cold.setValue(k.cold);
    // At 0 degrees, with no heater, the cold keeps exactly the value just set.
    temperature->softTemp = 0.0f;
    frames(1);
    EXPECT_NEAR(fog.rateOverTimeMultiplier, 50.0f * k.c * k.c, 1e-3f) << k.cold;
    EXPECT_NEAR(fog.rateOverDistanceMultiplier, k.c, 1e-4f);
    EXPECT_NEAR(snow.rateOverTimeMultiplier, 50.0f * k.c * k.c, 1e-3f);
    EXPECT_NEAR(snow.rateOverDistanceMultiplier, k.c, 1e-4f);
    EXPECT_NEAR(rim.getColor("_RimColor").a, k.c, 1e-4f);
    EXPECT_NEAR(rim.getColor("_RimColor").b, 1.0f, 1e-4f) << "the rim keeps its colour";
    // The overlay starts later than the particles: up to c = 0.25, an efficiency of 80%, it stays
    // clear.
    EXPECT_NEAR(overlay.alpha, std::max(0.0f, k.c - 0.25f), 1e-4f);
  }
  EXPECT_EQ(object("Boat/Fog").transform().localScale(), glm::vec3(0.3f)) << "tier 0 without markets";
}

TEST(Campfires, PricesAndCapsFollowTheLocation) {
  struct Case {
    int location, level;
    float price;
  } cases[] = {
      {12, 10, 150.0f}, {12, 31, 305.0f}, {12, 40, 425.0f}, {12, 30, 300.0f},
      {11, 0, 20.0f},   {13, 1, 300.0f},  {5, 3, 6.0f},     {0, 31, 25.0f},
  };
  // The location acts on the price through its factor alone, and on the highest level through the
  // same pricing. These are plain functions, so no sea is needed.
  for (const Case& c : cases)
    EXPECT_EQ(campfirePrice(c.level, campfirePricing(c.location).priceFactor)[Currency::Type::BrushWood], c.price)
        << "location " << c.location << " level " << c.level;
  EXPECT_EQ(campfirePricing(11).maxLevel, 60);
  EXPECT_EQ(campfirePricing(12).maxLevel, 50);
  EXPECT_EQ(campfirePricing(13).maxLevel, 50);
  EXPECT_EQ(campfirePricing(5).maxLevel, 40);
}

TEST_F(WinterSea, ACampfireRadiusFollowsItsPowerAndTheBoatAtTheRadiusGetsThePanel) {
  // Far from the fire from the start, so the panel is still empty when it is first checked.
  object("Boat").transform().setPosition({-100.0f, 0.0f, 0.0f});
  addCampfire("FireA", {20.0f, 0.0f, 0.0f}, 3);  // power 13: radius 26
  frames(1);
  ASSERT_EQ(all<CampfireComponent>().size(), 1u);
  CampfireComponent& fire = *all<CampfireComponent>().front();
  std::shared_ptr<Attribute> power = fire.power;
  EXPECT_FLOAT_EQ(fire.radius, 26.0f);
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(power->saveName, "FireA_Power");
  EXPECT_EQ(power->maximumLevelUpgrade, 40);
  EXPECT_EQ(power->description, "The surrounding temperature is increased by");
  power->setCurrentLevel(7);
  // The value is recomputed from the level here, 10 + 7 = 17, and the campfire system turns it
  // into a radius of 34 in the next frame.
  power->RefreshValue();
  frames(1);
  EXPECT_FLOAT_EQ(fire.radius, 34.0f) << "an upgrade widens the warm area at once";
  UIShopItem& panel = *object("Hud/Panel").behaviour<UIShopItem>();
  EXPECT_EQ(panel.stat, nullptr) << "120 away";
  object("Boat").transform().setPosition({-14.5f, 0.0f, 0.0f});
  frames(1);
  EXPECT_EQ(panel.stat, nullptr) << "34.5 away: outside";
  // The boat 34 away: exactly at the radius, the panel but no warmth (only the warmth is strict).
  object("Boat").transform().setPosition({-14.0f, 0.0f, 0.0f});
  frames(1);
  // The panel counts the radius itself as inside, while the warmth on the next line does not.
  EXPECT_EQ(panel.stat, power.get());
  EXPECT_EQ(temperature->CalcCampFireEffect(boat()), 0.0f);
}

}  // namespace
}  // namespace dh::game
