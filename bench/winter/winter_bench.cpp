// The winter's hot paths.
// winter/lookup: GetTemperature over the game's baked map, positions spread over the winter sea and
//   beyond it; ns per lookup, allocations per lookup.
// winter/frame: the winter's systems (campfires, temperature, thermometer, warnings, frost) for one
//   frame, the boat in the winter zone between two campfires and freezing; allocations per frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

#include "alloc_count.hpp"
#include "app/content_types.hpp"
#include "app/temperature_bake.hpp"
#include "engine/core/log.hpp"
#include "engine/jobs/job_system.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "game/boat/boat_component.hpp"
#include "game/state/markers.hpp"
#include "game/winter/boat_coldness_visual_system.hpp"
#include "game/winter/campfire_system.hpp"
#include "game/winter/freeze_notify_system.hpp"
#include "game/winter/temperature_asset.hpp"
#include "game/winter/temperature_system.hpp"
#include "game/winter/thermometer_system.hpp"
#include "game/winter/winter_boat.hpp"

namespace {

using namespace dh;
using namespace dh::game;

// Times single temperature reads against a map loaded once before the loop. The 256 positions are
// computed beforehand, so the timed part holds only the read and the index step.
void lookup(benchmark::State& state) {
  const TemperatureAsset asset = loadTemperatureAsset(DEEPHAUL_SOURCE_DIR "/content/temperature.json");
  const TemperatureBaker& map = asset.baker;
  std::array<glm::vec3, 256> points{};
  // The strides 37 and 53 wrap at 1400, which scatters x over -700 to 699 and z over 900 to 2299.
  // For i = 38, 38 * 37 = 1406 wraps to 6, so x is -694.
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i] = {-700.0f + static_cast<float>((i * 37) % 1400), 0.0f, 900.0f + static_cast<float>((i * 53) % 1400)};
  std::size_t i = 0;
  const std::size_t before = bench::allocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.GetTemperature(points[i]));
    // The mask wraps 255 back to 0 without a division. It works only because the array holds 256
    // points, a power of two.
    i = (i + 1) & 255u;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["allocs_per_lookup"] = static_cast<double>(bench::allocationCount() - before) / n;
  // The rate flag divides by the elapsed seconds and the invert flag flips the result, giving
  // nanoseconds per lookup. One million lookups in 0.02 s: 0.001 / 0.02 = 0.05, inverted to 20.
  state.counters["ns_per_lookup"] = benchmark::Counter(n * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(lookup)->Name("winter/lookup");

// The boat starts exactly midway between the two campfires, about 21 units from each. The object
// names are also lookup keys: frame() finds "Boat" and its children by path, and the thermometer's
// "./T/..." and "./Notify/..." fields name the Hud's children, so renaming an object means
// changing its paths too.
constexpr const char* kScene = R"({
  "scene": "winter_bench",
  "objects": [
    {"name": "Boat", "position": [-185, 0, 1215], "children": [
      {"name": "Fog", "components": [{"type": "ParticleEmitter", "rateOverTime": 1}]},
      {"name": "Snow", "components": [{"type": "ParticleEmitter", "rateOverTime": 1}]},
      {"name": "Hull", "components": [{"type": "Visual"}, {"type": "Material"}]}
    ]},
    {"name": "West", "position": [-200, 0, 1200], "components": [{"type": "CampfireProvider", "nameCampFire": "BenchWest", "lvlLocation": 11}]},
    {"name": "East", "position": [-170, 0, 1230], "components": [{"type": "CampfireProvider", "nameCampFire": "BenchEast", "lvlLocation": 12}]},
    {"name": "Hud", "components": [
      {"type": "Canvas", "referenceResolution": [1920, 1080]},
      {"type": "UIThermometer",
       "colorTemperature": [{"value": -5, "color": "#4fc3f7ff"}, {"value": -2, "color": "#e1f5feff"}, {"value": 0, "color": "#b388ffff"}, {"value": 2, "color": "#d50000ff"}],
       "coldDamage": "./T/Cold", "coldLevel": "./T/Stage", "temperature": "./T/Temperature", "coldSlider": "./T/ColdBar",
       "tempSlider": "./T/Gauge", "thermometerImage": "./T/Bulb", "CG": "./T", "labelNotify": "./Notify/Label", "panelBlack": "./Notify"},
      {"type": "ThermometerProvider"}
    ], "children": [
      {"name": "Frost", "components": [{"type": "Widget", "kinds": ["image", "canvasGroup"], "alpha": 0}, {"type": "ColdSplashProvider", "canvasGroup": "."}]},
      {"name": "T", "components": [{"type": "Widget", "kinds": ["canvasGroup"], "alpha": 0}], "children": [
        {"name": "Cold", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]},
        {"name": "Stage", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]},
        {"name": "Temperature", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]},
        {"name": "ColdBar", "components": [{"type": "Widget", "kinds": ["slider"], "interactable": false}]},
        {"name": "Gauge", "components": [{"type": "Widget", "kinds": ["slider"], "interactable": false}]},
        {"name": "Bulb", "components": [{"type": "Widget", "kinds": ["image"]}]}
      ]},
      {"name": "Notify", "components": [{"type": "Widget", "kinds": ["image", "canvasGroup"], "alpha": 0}], "children": [
        {"name": "Label", "components": [{"type": "Widget", "kinds": ["text"], "text": ""}]}]}
    ]}
  ]
})";

// Builds a small winter scene, adds a boat entity by hand and times whole world updates while the
// boat sways between the fires. The store and the cold parameters are process-wide settings, so
// they are set before the runtime is made and cleared after it is gone.
void frame(benchmark::State& state) {
  MemoryStore store;
  setStore(&store);
  app::registerContentTypes();
  coldParametersOverride = [] { return ColdParameters{2000.0f, 0.0f, 1.0f}; };
  auto runtime = std::make_unique<Runtime>();
  static_cast<void>(runtime->scenes().loadSceneFromText("winter_bench.json", kScene));
  const TemperatureAsset asset = loadTemperatureAsset(DEEPHAUL_SOURCE_DIR "/content/temperature.json");
  // The map as baked, made colder where it reads 0 (before the first bake), so the boat freezes.
  TemperatureBaker map = asset.baker;
  // Works on the copy, so the loaded asset keeps its values. Only cells equal to exactly 0 become
  // -90; every other reading stays as it was.
  for (float& t : map.temperatures) t = t == 0.0f ? -90.0f : t;
  // The boat component keeps a pointer to this local, just as the temperature system does to the
  // map, so both must outlive the world's last update.
  ecs::GlobalVariable<float> cold("currentColdDamage", "");
  ecs::World& w = runtime->world();
  SceneGraph& graph = runtime->graph();
  const ecs::Entity boatEntity = w.create();
  BoatComponent boat;
  // The find() results are used without a null check, so these paths have to match the scene text
  // above.
  boat.transform = &graph.find("Boat")->transform();
  boat.currentColdDamage = &cold;
  boat.coldFogEffect = graph.find("Boat/Fog")->part<ParticleEmitter>();
  boat.coldSnowEffect = graph.find("Boat/Snow")->part<ParticleEmitter>();
  boat.boatMesh = graph.find("Boat/Hull")->part<Visual>();
  boat.inWinterZone = true;
  w.add<BoatComponent>(boatEntity, boat);
  w.add<ActiveMarker>(boatEntity);
  w.add<InitializedMarker>(boatEntity);
  w.addSystem<CampfireSystem>();
  // The map is attached before the first update, so the system has it from its first frame on.
  w.addSystem<TemperatureSystem>().temperatureBaker = &map;
  w.addSystem<ThermometerSystem>();
  w.addSystem<FreezeNotifySystem>();
  w.addSystem<BoatColdnessVisualSystem>();
  Transform& boatAt = graph.find("Boat")->transform();
  float step = 0.0f;
  // Warm up: the request pool, the texts, the first warnings.
  for (int i = 0; i < 120; ++i) w.update(1.0f / 60.0f);
  // Taken after the 120 warm-up frames, two seconds of game time, so that only steady frames are
  // counted.
  const std::size_t before = bench::allocationCount();
  for (auto _ : state) {
    step += 0.01f;
    // Sways x between -195 and -175 while z stays put, so the distance to a fire varies between
    // about 16 and 29 units. One full sway takes about 628 frames.
    boatAt.setPosition({-185.0f + 10.0f * std::sin(step), 0.0f, 1215.0f});
    w.update(1.0f / 60.0f);
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations());
  // Has to be read before the teardown below; it shows how much cold damage the boat had at the
  // end.
  state.counters["cold"] = cold.value();
  runtime->quit();
  // The map and the cold variable were declared after the runtime and would be destroyed before it
  // on return. Resetting here ends the world while what its systems and boat point to still
  // exists; w, graph and boatAt must not be used afterwards.
  runtime.reset();
  coldParametersOverride = nullptr;
  setStore(nullptr);
}
BENCHMARK(frame)->Name("winter/frame")->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// winter/bake_100: the whole bake of the game's map at density 100 on the real sea (its navigation
// mesh with every gate passable, one query per worker, the gate walls), on every core and on one:
// the mesh's build and the cells' path queries and rays.
void bake(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  // Declared first, so the capture is already in place while the sandbox and asset load, and it is
  // released last.
  dh::log::Capture quiet;
  dh::app::BakeSandbox sandbox(DEEPHAUL_SOURCE_DIR "/content");
  TemperatureAsset asset = loadTemperatureAsset(DEEPHAUL_SOURCE_DIR "/content/temperature.json");
  // Density and mode are set once, and all three iterations then bake into this same asset.
  asset.baker.density = 100;
  asset.baker.mode = TemperatureBaker::TemperatureBakerMode::Recalc;
  // Created outside the loop, so setting up the workers is not part of the bake's time.
  dh::jobs::JobSystem jobs(workers);
  int used = 0;
  for (auto _ : state) {
    used = dh::app::bakeTemperature(*sandbox.runtime, asset, jobs);
    benchmark::DoNotOptimize(asset.baker.temperatures.data());
  }
  // Reports the count the bake returned rather than the argument, since the argument 0 is not
  // itself a number of workers.
  state.counters["workers"] = used;
}
// Two runs, with arguments 0 and 1. The fixed three iterations keep the library from choosing a
// count of its own for so long a step.
BENCHMARK(bake)->Name("winter/bake_100")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
