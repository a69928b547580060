// `deephaul tools content check`, `tools map` and `tools save`: the designer's and the developer's
// view of the sea and of a player's saved progress, computed from the content as the game loads it.
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/number_text.hpp"
#include "engine/render/image.hpp"
#include "engine/render/text_image.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/field_reader.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_compose.hpp"
#include "engine/scene/scene_error.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/visual.hpp"
#include "engine/store/device_store.hpp"
#include "engine/store/store_snapshot.hpp"
#include "game/reset/clear_data_system.hpp"
#include "game/state/currency.hpp"
#include "game/state/variables.hpp"
#include "game/winter/temperature_asset.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::app {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// The content's files and the order the game loads them in.

struct ContentFile {
  fs::path path;
  std::string relative;   // "main.json", "templates/fish.json": how messages and loads name it
  std::string sceneName;  // "scene", else the file name without ".json"
  std::optional<json> document;
  // The document with its objects built out from their templates (as the loader sees it), when the
  // file and its included template files read without an error.
  std::optional<json> composed;
  std::string unreadable;  // why the file itself cannot be read (a link in a circle), else empty
  std::vector<std::string> bootPaths;  // the scenes its boot loaders load, in their order
};

// The scene paths a file's boot loaders load, in their order.
std::vector<std::string> bootSetup(const json& node) {
  std::vector<std::string> paths;
  auto visit = [&](auto& self, const json& object) -> void {
    if (!object.is_object()) return;
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
      for (const json& c : *comps) {
        if (!c.is_object() || c.value("type", "") != "BootLoader") continue;
        if (auto setup = c.find("sceneSetup"); setup != c.end() && setup->is_array())
          for (const json& s : *setup)
            if (s.is_object() && s.contains("scenePath") && s["scenePath"].is_string())
              paths.push_back(s["scenePath"].get<std::string>());
      }
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
      for (const json& k : *kids) self(self, k);
  };
  if (node.is_object())
    if (auto objects = node.find("objects"); objects != node.end() && objects->is_array())
      for (const json& o : *objects) visit(visit, o);
  return paths;
}

// What a tool keeps of each file's text: the load order needs only the boot loaders' scenes; the map
// reads the objects as composed, the save tool the declared globals. A large file is held once by
// the loader rather than three times over.
enum class Keep { order, document, composed };

std::vector<ContentFile> findContentFiles(const fs::path& dir, Keep keep) {
  std::vector<ContentFile> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, ec), end;
  if (ec) throw UsageError("cannot read the content folder " + dir.string() + ": " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) throw UsageError("cannot read the content folder " + dir.string() + ": " + ec.message());
    const fs::directory_entry& entry = *it;
    if (entry.path().extension() != ".json") continue;
    // The A/B tests' remote values are no scene: the analytics read and check them.
    if (entry.path().lexically_relative(dir) == "remote_config.json") continue;
    // The picture table is read by the build (`tools art`, docs/art.md), not loaded as a scene.
    if (entry.path().lexically_relative(dir) == "art.json") continue;
    ContentFile f;
    f.path = entry.path();
    f.relative = entry.path().lexically_relative(dir).generic_string();
    f.sceneName = entry.path().stem().string();
    // A link that leads nowhere or round in a circle is a content file the game cannot read: listed,
    // so that the check names it, rather than a crash of the walk.
    std::error_code statusError;
    const bool regular = entry.is_regular_file(statusError);
    if (statusError) {
      f.unreadable = statusError.message();
      files.push_back(std::move(f));
      continue;
    }
    if (!regular) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    try {
      // The bounded reader: a designer's file nested too deep is an error, not a stack overflow.
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      f.document = dh::json::parse(text, f.relative);
      if (f.document->is_object()) {
        if (auto it = f.document->find("scene"); it != f.document->end() && it->is_string())
          f.sceneName = it->get<std::string>();
        f.bootPaths = bootSetup(*f.document);
        if (keep == Keep::composed) {
          json composed = *f.document;
          composeScene(composed, f.path.string(), f.path.parent_path());
          f.composed = std::move(composed);
        }
      }
      if (keep == Keep::order) f.document.reset();
    } catch (const std::exception&) {
      // The loader reports the error with its place when the file is checked.
    }
    files.push_back(std::move(f));
  }
  std::sort(files.begin(), files.end(),
            [](const ContentFile& a, const ContentFile& b) { return a.relative < b.relative; });
  return files;
}

// For a temperature map (a file whose object holds "temperatures"): "" when the game can read it,
// else what is wrong. Nothing for any other file.
std::optional<std::string> temperatureMapFault(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    const json document = dh::json::parse(text, "");
    if (!document.is_object() || !document.contains("temperatures") || document.contains("scene") ||
        document.contains("objects"))
      return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::string fault;
  return game::parseTemperatureAsset(text, fault) ? std::string() : "temperature map: " + fault;
}

// The files in the order the game meets them: the start scene ("boot"), then what its boot loaders
// load (and theirs), then every other file by name. `chainLength` says how many lead the list.
struct LoadOrder {
  std::vector<std::size_t> order;
  std::size_t chainLength = 0;
};

LoadOrder loadOrder(const std::vector<ContentFile>& files) {
  LoadOrder result;
  std::vector<bool> placed(files.size(), false);
  auto byScenePath = [&](std::string_view scenePath) -> std::optional<std::size_t> {
    std::string wanted(scenePath);
    if (wanted.size() < 5 || wanted.substr(wanted.size() - 5) != ".json") wanted += ".json";
    for (std::size_t i = 0; i < files.size(); ++i)
      if (files[i].relative == wanted) return i;
    return std::nullopt;
  };
  std::vector<std::size_t> queue;
  if (auto boot = byScenePath("boot")) queue.push_back(*boot);
  while (!queue.empty()) {
    const std::size_t i = queue.front();
    queue.erase(queue.begin());
    if (placed[i]) continue;
    placed[i] = true;
    result.order.push_back(i);
    for (const std::string& p : files[i].bootPaths)
        if (auto next = byScenePath(p)) queue.push_back(*next);
  }
  result.chainLength = result.order.size();
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!placed[i]) result.order.push_back(i);
  return result;
}

// A fresh runtime over the content, with its saves kept in memory, so that checking or drawing the
// content never touches a player's progress.
struct Sandbox {
  MemoryStore memory;
  std::unique_ptr<Runtime> runtime;

  explicit Sandbox(const fs::path& content) {
    setStore(&memory);
    registerContentTypes();
    RuntimeOptions options;
    options.contentDirectory = content;
    runtime = std::make_unique<Runtime>(options);
  }
  ~Sandbox() {
    runtime.reset();
    setStore(nullptr);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
};

std::size_t countObjects(const SceneObject& o) {
  std::size_t n = 1;
  for (const Transform* c : o.transform().children()) n += countObjects(c->object());
  return n;
}

fs::path contentArg(const std::string& dir) {
  const fs::path content = dir.empty() ? contentDirectory() : fs::path(dir);
  if (!fs::is_directory(content)) throw UsageError("no content folder at " + content.string());
  return content;
}

// ---------------------------------------------------------------------------------------------
// tools content check

// The error lines the game logged since `from`, each once: a fault the loader lets through with a
// message (a collider it cannot make) leaves the game without that part, so the check counts it.
std::vector<std::string> loggedErrors(const log::Capture& capture, std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < capture.lines().size(); ++i)
    if (capture.lines()[i].level == log::Level::error &&
        std::find(out.begin(), out.end(), capture.lines()[i].text) == out.end())
      out.push_back(capture.lines()[i].text);
  return out;
}

// Frames the start of the game may take in the check before it counts as stuck (ten game minutes).
constexpr int maxStartFrames = 60 * 600;

// The game's own start, as `sim` plays it: the start scene, then what its boot loaders load, until
// the loading screen gives way to play. Returns the lines that say what went wrong, empty when it
// started cleanly.
std::vector<std::string> checkGameStart(const fs::path& content, log::Capture& capture) {
  const fs::path boot = content / "boot.json";
  std::vector<std::string> problems;
  std::error_code ec;
  if (!fs::is_regular_file(boot, ec)) {
    problems.push_back(boot.string() + ": is missing; the game starts from it");
    return problems;
  }
  Sandbox sandbox(content);
  setSplashScreenFinished(true);
  const std::size_t from = capture.lines().size();
  try {
    sandbox.runtime->scenes().loadScene("boot");
  } catch (const std::exception&) {
    return problems;  // boot.json's own check lists it
  }
  // The boot loaders start their loads on the first frame, so the start is judged after it.
  BootState state;
  int frame = 0;
  do {
    sandbox.runtime->step();
    state = bootState(sandbox.runtime->graph());
  } while (++frame < maxStartFrames && state.loading && state.failed == nullptr);
  // One frame of play: what comes to life with the last scene logs its faults on its first update.
  if (state.failed == nullptr && !state.loading) {
    sandbox.runtime->step();
    state = bootState(sandbox.runtime->graph());
  }
  if (state.failed != nullptr)
    problems.push_back("game start: scene \"" + state.failed->scenePath() +
                       "\" did not load: " + state.failed->error());
  else if (state.loading)
    problems.push_back(fmt::format("game start: still loading after {} frames", maxStartFrames));
  for (std::string& e : loggedErrors(capture, from)) problems.push_back("game start: " + e);
  return problems;
}

void listBuyGates(Runtime& runtime, const LoadedScene& scene, std::vector<std::string>& out) {
  ecs::World& w = runtime.world();
  struct Walk {
    ecs::World& w;
    std::vector<std::string>& out;
    void operator()(const SceneObject& o) const {
      if (o.entity() && w.has<game::BuyTypeMarker>(o.entity()))
        if (const auto* g = w.tryGet<game::GateComponent>(o.entity()))
          out.push_back(fmt::format("buy gate {}: saveId {} (\"gateLastOnline {}\"), level {}, {} {}{}", o.path(),
                                    g->saveId, g->saveId, g->requiredLevel, g->cost.value,
                                    game::currencyTypeName(g->cost.type),
                                    g->openTime > 0 ? fmt::format(", open {} s", g->openTime) : ""));
      for (const Transform* c : o.transform().children()) (*this)(c->object());
    }
  };
  for (const SceneObject* root : scene.roots) Walk{w, out}(*root);
}

void runContentCheck(const std::string& dirArg) {
  const fs::path content = contentArg(dirArg);
  std::vector<ContentFile> files = findContentFiles(content, Keep::order);
  if (files.empty()) throw UsageError("no content files (*.json) in " + content.string());
  const LoadOrder order = loadOrder(files);

  // Each file in its own fresh runtime, after the files it builds on (those before it in the boot
  // chain, or the whole chain for a file outside it) that load on their own; so one broken file
  // neither hides the errors of the next nor is blamed for them.
  std::vector<bool> ok(files.size(), false);
  std::vector<std::string> errors;
  std::vector<std::string> reported;  // the logged errors already listed under a file
  std::vector<std::string> buyGates;
  std::size_t objects = 0, templates = 0;
  log::Capture quiet;  // load-time log lines are not the check's output
  for (std::size_t k = 0; k < order.order.size(); ++k) {
    const std::size_t i = order.order[k];
    if (!files[i].unreadable.empty()) {
      errors.push_back(files[i].path.string() + ": cannot read the file (" + files[i].unreadable + ")");
      continue;
    }
    if (std::optional<std::string> fault = temperatureMapFault(files[i].path)) {
      // A baked temperature map is data the winter reads, not a scene: its grid must match its size.
      ok[i] = fault->empty();
      if (!ok[i]) errors.push_back(files[i].path.string() + ": " + *fault);
      continue;
    }
    const std::size_t prerequisites = k < order.chainLength ? k : order.chainLength;
    Sandbox sandbox(content);
    for (std::size_t p = 0; p < prerequisites; ++p) {
      const std::size_t j = order.order[p];
      if (!ok[j]) continue;
      try {
        sandbox.runtime->scenes().loadScene(files[j].relative);
      } catch (const std::exception&) {
        // Reported by that file's own check.
      }
    }
    const std::size_t from = quiet.lines().size();
    try {
      const LoadedScene& scene = sandbox.runtime->scenes().loadScene(files[i].relative);
      std::vector<std::string> logged = loggedErrors(quiet, from);
      ok[i] = logged.empty();
      for (std::string& e : logged) {
        errors.push_back(files[i].path.string() + ": " + e);
        reported.push_back(std::move(e));
      }
      listBuyGates(*sandbox.runtime, scene, buyGates);
      for (const SceneObject* root : scene.roots) objects += countObjects(*root);
      templates += scene.templates.size();
    } catch (const SceneLoadError& e) {
      errors.push_back(e.what());
    } catch (const std::exception& e) {
      errors.push_back(files[i].path.string() + ": " + e.what());
    }
    // A long check of a large content folder keeps only what it reports.
    quiet.clear();
  }
  std::size_t bad = static_cast<std::size_t>(std::count(ok.begin(), ok.end(), false));
  // The files may each load and the game still not start: a boot loader names a scene that is not
  // there, or the start scene is missing. Faults already listed under their file are not repeated.
  bool startFails = false;
  for (const std::string& problem : checkGameStart(content, quiet)) {
    const std::string_view prefix = "game start: ";
    if (problem.starts_with(prefix) &&
        std::find(reported.begin(), reported.end(), problem.substr(prefix.size())) != reported.end()) {
      startFails = true;
      continue;
    }
    errors.push_back(problem);
    startFails = true;
  }
  for (const std::string& e : errors) std::printf("%s\n", e.c_str());
  if (bad > 0 || startFails) {
    if (bad > 0)
      std::printf("content check: %zu of %zu files have errors%s\n", bad, files.size(),
                  startFails ? "; the game does not start cleanly" : "");
    else
      std::printf("content check: %zu files load, but the game does not start cleanly\n", files.size());
    exitCode() = 1;
    return;
  }
  // A buy gate's purchase is saved under its number, its place under its parent: an edit that moves
  // a gate moves a saved purchase to another one, and shows here.
  for (const std::string& g : buyGates) std::printf("%s\n", g.c_str());
  std::printf("content check: %zu files, %zu objects, %zu templates, no errors\n", files.size(), objects,
              templates);
}

// ---------------------------------------------------------------------------------------------
// tools map

using render::Image;
using render::Rgba;

// What an object is on the map, found by its components' types, its tag or its name: the first row
// that matches wins. A new kind of structure is one more row.
struct MapKind {
  const char* kind;
  std::vector<std::string_view> components;
  std::vector<std::string_view> tags;
  std::vector<std::string_view> names;  // parts of the object's name
  Rgba colour;
  float markerRadius;  // pixels
};

const std::vector<MapKind>& mapKinds() {
  static const std::vector<MapKind> kinds = {
      {"boat", {"BoatProvider"}, {"Player"}, {}, Rgba::hex(0xe94f37), 7},
      {"base", {"BaseProvider", "BaseMarkerProvider"}, {"Base"}, {"Base"}, Rgba::hex(0xffd23f), 10},
      {"bank",
       {"BankProvider", "BankAnimation", "OfflineReward"},
       {"Bank"},
       {"Bank"},
       Rgba::hex(0x3bceac),
       9},
      {"gate", {"GateProvider", "FillCargoToContin"}, {"Gate"}, {"Gate"}, Rgba::hex(0xee4266), 8},
      {"zone", {"ZoneProvider"}, {}, {"Zone"}, Rgba::hex(0xf08a4b), 6},
      {"winter", {"ZoneTypeProvider", "TemperatureSystem"}, {"Winter"}, {"Winter"}, Rgba::hex(0xdff3ff), 8},
      {"mine", {"MineProvider"}, {"Mine"}, {"Mine"}, Rgba::hex(0xb07d48), 8},
      {"exchanger", {"ExchangerProvider"}, {}, {"Exchanger"}, Rgba::hex(0x9b5de5), 8},
      {"campfire", {"CampfireProvider"}, {}, {"Campfire"}, Rgba::hex(0xff7f11), 7},
      {"boss", {"DeboostFishProvider"}, {"Boss"}, {"Boss"}, Rgba::hex(0x8b0000), 9},
      {"structure", {"FloatingButtonTargetProvider"}, {"Building"}, {}, Rgba::hex(0xf15bb5), 7},
      {"spawner", {"FishSpawnerProvider", "SpawnTimeProvider"}, {}, {"Spawner"}, Rgba::hex(0xffffff), 6},
      {"fish", {"FishProvider", "DriftProvider"}, {"Fish"}, {}, Rgba::hex(0xc6f91f), 3},
  };
  return kinds;
}

const json* componentOf(const json& object, std::string_view type) {
  if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
    for (const json& c : *comps)
      if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

const MapKind* kindOf(const SceneObject& o, const json& raw) {
  for (const MapKind& k : mapKinds()) {
    for (std::string_view c : k.components)
      if (componentOf(raw, c) != nullptr) return &k;
    for (std::string_view t : k.tags)
      if (o.tag == t) return &k;
    // A bare object named "Spawners" is a folder of spawners, not one.
    const bool hasComponents =
        raw.contains("components") && raw["components"].is_array() && !raw["components"].empty();
    for (std::string_view n : k.names)
      if (hasComponents && o.name().find(n) != std::string::npos) return &k;
  }
  return nullptr;
}

std::string numberText(const json& v) {
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return formatRoundTrip(v.get<float>(), Culture::invariant());
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

// Templates of every file by name, for the labels of spawners (their fish) and gates.
using TemplateIndex = std::map<std::string, const json*, std::less<>>;

// "Perch L1" for a fish object or template: its name and level as the content gives them.
std::string fishLabel(const json& fish) {
  std::string name = fish.value("name", "fish");
  std::string level;
  if (const json* p = componentOf(fish, "FishProvider")) {
    if (auto n = p->find("fishName"); n != p->end() && n->is_string() && !n->get<std::string>().empty())
      name = n->get<std::string>();
    if (auto l = p->find("FishLvl"); l != p->end()) level = " L" + numberText(*l);
  }
  return name + level;
}

// The fish a spawner holds: its template's, else its first child's with a FishProvider.
std::string spawnerLabel(const json& spawner, const TemplateIndex& templates) {
  std::string label = spawner.value("name", "spawner");
  const json* fish = nullptr;
  std::string count, period;
  if (const json* s = componentOf(spawner, "FishSpawnerProvider")) {
    if (auto t = s->find("fishPrefab"); t != s->end() && t->is_string())
      if (auto it = templates.find(t->get<std::string>()); it != templates.end()) fish = it->second;
    if (auto n = s->find("fishNormalCount"); n != s->end()) count = " x" + numberText(*n);
  }
  if (const json* t = componentOf(spawner, "SpawnTimeProvider"))
    if (auto p = t->find("time"); p != t->end()) period = " /" + numberText(*p) + "s";
  if (fish == nullptr)
    if (auto kids = spawner.find("children"); kids != spawner.end() && kids->is_array())
      for (const json& k : *kids)
        if (componentOf(k, "FishProvider") != nullptr) {
          fish = &k;
          break;
        }
  if (fish != nullptr) label = fishLabel(*fish);
  return label + count + period;
}

std::string mapLabel(const MapKind& kind, const SceneObject& o, const json& raw,
                     const TemplateIndex& templates) {
  const std::string_view k = kind.kind;
  if (k == "spawner") return spawnerLabel(raw, templates);
  if (k == "fish") {
    if (const json* p = componentOf(raw, "FishProvider"))
      if (auto l = p->find("FishLvl"); l != p->end()) return "L" + numberText(*l);
    return {};
  }
  if (k == "gate" || k == "zone") {
    // A buy gate shows its price (and its hours open), a level gate its level.
    if (const auto* gate = o.entity() ? o.graph().world()->tryGet<game::GateComponent>(o.entity()) : nullptr) {
      const bool buy = o.graph().world()->has<game::BuyTypeMarker>(o.entity());
      if (buy)
        return fmt::format("{} ({} {}{}, level {})", o.name(), numberText(json(gate->cost.value)),
                           game::currencyTypeName(gate->cost.type),
                           gate->openTime > 0 ? fmt::format(" for {} s", gate->openTime) : "", gate->requiredLevel);
      return fmt::format("{} (level {})", o.name(), gate->requiredLevel);
    }
    for (const char* component : {"GateProvider", "ZoneProvider"})
      if (const json* g = componentOf(raw, component))
        if (auto l = g->find("requiredLevel"); l != g->end())
          return o.name() + " (level " + numberText(*l) + ")";
  }
  if (k == "mine")
    if (const json* m = componentOf(raw, "MineProvider"))
      if (auto n = m->find("mineName"); n != m->end() && n->is_string()) return n->get<std::string>();
  return o.name();
}

// One thing to draw, in world units on the sea plane (x, z).
struct Shape {
  enum class Kind { polygon, circle, ring } kind = Kind::polygon;
  std::vector<glm::vec2> points;  // polygon corners
  glm::vec2 centre{0.0f};
  float radius = 0.0f;
  Rgba colour;
  bool outline = false;
};

struct Marker {
  const MapKind* kind;
  glm::vec2 at;
  std::string label;
};

struct MapContent {
  std::vector<Shape> shapes;
  std::vector<Marker> markers;
  std::vector<std::string> skipped;  // files that did not load
  std::optional<game::TemperatureBaker> field;  // the winter's baked temperatures, when the map reads
};

glm::vec2 onSea(const glm::mat4& m, glm::vec2 local) {
  const glm::vec4 w = m * glm::vec4(local.x, 0.0f, local.y, 1.0f);
  return {w.x, w.z};
}

Rgba toRgba(const glm::vec4& c) {
  return Rgba::fromFloat(c.r, c.g, c.b, c.a);
}

std::vector<glm::vec2> boxCorners(const glm::mat4& m, glm::vec2 size, glm::vec2 offset) {
  const glm::vec2 h = size * 0.5f;
  return {onSea(m, offset + glm::vec2(-h.x, -h.y)), onSea(m, offset + glm::vec2(h.x, -h.y)),
          onSea(m, offset + glm::vec2(h.x, h.y)), onSea(m, offset + glm::vec2(-h.x, h.y))};
}

void collect(const SceneObject& o, const json& raw, const TemplateIndex& templates, MapContent& out) {
  // Screens are not part of the sea.
  if (componentOf(raw, "Canvas") != nullptr || componentOf(raw, "Widget") != nullptr) return;
  const Transform& t = o.transform();
  const glm::mat4& m = t.localToWorldMatrix();
  const glm::vec3 p = t.position();
  const float scale = std::max(std::abs(t.lossyScale().x), std::abs(t.lossyScale().z));
  const MapKind* kind = kindOf(o, raw);

  if (const Visual* v = o.part<Visual>(); v != nullptr && kind == nullptr) {
    Shape s;
    s.colour = toRgba(v->color);
    switch (v->shape) {
      case VisualShape::circle:
      case VisualShape::ring:
        s.kind = v->shape == VisualShape::ring ? Shape::Kind::ring : Shape::Kind::circle;
        s.centre = {p.x, p.z};
        s.radius = 0.5f * v->size.x * scale;
        break;
      case VisualShape::polygon:
        for (glm::vec2 q : v->points) s.points.push_back(onSea(m, q));
        break;
      default:
        s.points = boxCorners(m, v->size, {0.0f, 0.0f});
        break;
    }
    out.shapes.push_back(std::move(s));
  }
  if (const Collider* c = o.part<Collider>(); c != nullptr && (o.part<Visual>() == nullptr || c->isTrigger)) {
    // Walls nobody sees and trigger areas are drawn as outlines.
    Shape s;
    s.outline = true;
    s.colour = c->isTrigger ? (kind != nullptr ? kind->colour : Rgba::hex(0xffffff)).withAlpha(0.8f)
                            : Rgba::hex(0x303030);
    switch (c->shape) {
      case ColliderShape::circle:
        s.kind = Shape::Kind::ring;
        s.centre = onSea(m, c->offset);
        s.radius = c->radius * scale;
        break;
      case ColliderShape::box:
        s.points = boxCorners(m, c->size, c->offset);
        break;
      default:
        for (glm::vec2 q : c->points) s.points.push_back(onSea(m, q));
        break;
    }
    if (s.kind != Shape::Kind::polygon || s.points.size() >= 2) out.shapes.push_back(std::move(s));
  }
  if (kind != nullptr) {
    if (const json* z = componentOf(raw, "ZoneProvider"))
      if (auto r = z->find("radius"); r != z->end() && r->is_number()) {
        Shape ring;
        ring.kind = Shape::Kind::ring;
        ring.outline = true;
        ring.centre = {p.x, p.z};
        ring.radius = r->get<float>();
        ring.colour = kind->colour;
        out.shapes.push_back(ring);
      }
    out.markers.push_back({kind, {p.x, p.z}, mapLabel(*kind, o, raw, templates)});
  }

  const json* kids = nullptr;
  if (auto it = raw.find("children"); it != raw.end() && it->is_array()) kids = &*it;
  for (const Transform* child : t.children()) {
    static const json none = json::object();
    const json* childRaw = &none;
    if (kids != nullptr)
      for (const json& k : *kids)
        if (k.is_object() && k.value("name", "") == child->object().name()) {
          childRaw = &k;
          break;
        }
    collect(child->object(), *childRaw, templates, out);
  }
}

MapContent loadMapContent(const fs::path& content, Sandbox& sandbox, std::vector<ContentFile>& files) {
  MapContent out;
  const LoadOrder order = loadOrder(files);
  TemplateIndex templates;
  for (const ContentFile& f : files)
    if (f.composed)
      if (auto list = f.composed->find("templates"); list != f.composed->end() && list->is_array())
        for (const json& t : *list)
          if (t.is_object() && t.contains("name") && t["name"].is_string())
            templates.emplace(t["name"].get<std::string>(), &t);
  for (const std::size_t i : order.order) {
    const ContentFile& f = files[i];
    if (temperatureMapFault(f.path)) continue;  // data, not a scene
    try {
      const LoadedScene& scene = sandbox.runtime->scenes().loadScene(f.relative);
      static const json empty = json::object();
      const json& doc = f.composed ? *f.composed : empty;
      const json* objects = nullptr;
      if (auto it = doc.find("objects"); it != doc.end() && it->is_array()) objects = &*it;
      for (std::size_t r = 0; r < scene.roots.size(); ++r) {
        static const json none = json::object();
        const json& raw = objects != nullptr && r < objects->size() ? (*objects)[r] : none;
        if (scene.roots[r]->isTemplate()) continue;
        collect(*scene.roots[r], raw, templates, out);
      }
    } catch (const std::exception& e) {
      out.skipped.push_back(f.relative + ": " + e.what());
    }
  }
  (void)content;
  return out;
}

// Plain raster drawing on the map picture.
class Canvas {
 public:
  explicit Canvas(Image& image) : image_(image) {}

  void blendPixel(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || c.a == 0) return;
    const Rgba d = image_.at(x, y);
    const float a = c.a / 255.0f;
    auto mix = [a](std::uint8_t s, std::uint8_t t) {
      return static_cast<std::uint8_t>(s * a + t * (1 - a) + 0.5f);
    };
    image_.set(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), 255});
  }

  void fillCircle(glm::vec2 c, float r, Rgba colour) {
    const int x0 = static_cast<int>(std::floor(c.x - r)), x1 = static_cast<int>(std::ceil(c.x + r));
    const int y0 = static_cast<int>(std::floor(c.y - r)), y1 = static_cast<int>(std::ceil(c.y + r));
    for (int y = std::max(y0, 0); y <= std::min(y1, image_.height - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, image_.width - 1); ++x) {
        const float dx = x + 0.5f - c.x, dy = y + 0.5f - c.y;
        if (dx * dx + dy * dy <= r * r) blendPixel(x, y, colour);
      }
  }

  void ring(glm::vec2 c, float r, float width, Rgba colour) {
    const float outer = r + width * 0.5f, inner = std::max(0.0f, r - width * 0.5f);
    const int x0 = static_cast<int>(std::floor(c.x - outer)), x1 = static_cast<int>(std::ceil(c.x + outer));
    const int y0 = static_cast<int>(std::floor(c.y - outer)), y1 = static_cast<int>(std::ceil(c.y + outer));
    for (int y = std::max(y0, 0); y <= std::min(y1, image_.height - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, image_.width - 1); ++x) {
        const float dx = x + 0.5f - c.x, dy = y + 0.5f - c.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 <= outer * outer && d2 >= inner * inner) blendPixel(x, y, colour);
      }
  }

  // Even-odd scanline fill of a simple polygon.
  void fillPolygon(const std::vector<glm::vec2>& pts, Rgba colour) {
    if (pts.size() < 3) return;
    float minY = pts[0].y, maxY = pts[0].y;
    for (glm::vec2 q : pts) {
      minY = std::min(minY, q.y);
      maxY = std::max(maxY, q.y);
    }
    std::vector<float> xs;
    for (int y = std::max(0, static_cast<int>(minY));
         y <= std::min(image_.height - 1, static_cast<int>(maxY)); ++y) {
      const float sy = y + 0.5f;
      xs.clear();
      for (std::size_t i = 0; i < pts.size(); ++i) {
        const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        if ((a.y <= sy) != (b.y <= sy)) xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
        for (int x = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5f)));
             x <= std::min(image_.width - 1, static_cast<int>(std::floor(xs[i + 1] - 0.5f))); ++x)
          blendPixel(x, y, colour);
    }
  }

  void line(glm::vec2 a, glm::vec2 b, float width, Rgba colour) {
    const float length = glm::length(b - a);
    const int steps = std::max(1, static_cast<int>(length));
    for (int i = 0; i <= steps; ++i) {
      const glm::vec2 q = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
      fillCircle(q, width * 0.5f, colour);
    }
  }

  void polyline(const std::vector<glm::vec2>& pts, bool closed, float width, Rgba colour) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) line(pts[i], pts[i + 1], width, colour);
    if (closed && pts.size() > 2) line(pts.back(), pts.front(), width, colour);
  }

  void fillRect(int x, int y, int w, int h, Rgba colour) {
    for (int yy = std::max(0, y); yy < std::min(image_.height, y + h); ++yy)
      for (int xx = std::max(0, x); xx < std::min(image_.width, x + w); ++xx) blendPixel(xx, yy, colour);
  }

  // Text with a dark halo, so that it reads on sea and land alike.
  void text(std::string_view s, int x, int y, int px, Rgba colour) {
    const Image shadow = render::textImage(s, px, {0, 0, 0, 200});
    const Image face = render::textImage(s, px, colour);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) render::blend(image_, shadow, x + dx, y + dy);
    render::blend(image_, face, x, y);
  }

 private:
  Image& image_;
};

constexpr Rgba seaColour = Rgba::hex(0x0e4a70);
// The legend's column right of the map, in pixels.
constexpr int mapLegendWidth = 260;

// Where a label goes: the first of a few places around its marker that covers no label placed
// before it (nor the legend); the last place when all are taken.
struct LabelBox {
  glm::vec2 lo, hi;
  [[nodiscard]] bool overlaps(const LabelBox& o) const {
    return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
  }
};

glm::vec2 placeLabel(std::vector<LabelBox>& placed, glm::vec2 marker, float radius, glm::vec2 size, float right) {
  const glm::vec2 tries[] = {{radius + 3.0f, -size.y * 0.5f},
                             {-radius - 3.0f - size.x, -size.y * 0.5f},
                             {-size.x * 0.5f, -radius - 3.0f - size.y},
                             {-size.x * 0.5f, radius + 3.0f},
                             {radius + 3.0f, -size.y * 1.5f - 2.0f},
                             {radius + 3.0f, size.y * 0.5f + 2.0f},
                             {-radius - 3.0f - size.x, -size.y * 1.5f - 2.0f},
                             {-radius - 3.0f - size.x, size.y * 0.5f + 2.0f},
                             {-size.x * 0.5f, -radius - 6.0f - 2.0f * size.y},
                             {-size.x * 0.5f, radius + 6.0f + size.y}};
  glm::vec2 at = marker + tries[0];
  for (const glm::vec2 t : tries) {
    const LabelBox box{marker + t, marker + t + size};
    if (box.hi.x > right) continue;
    if (std::none_of(placed.begin(), placed.end(), [&](const LabelBox& b) { return b.overlaps(box); })) {
      at = marker + t;
      break;
    }
  }
  placed.push_back({at, at + size});
  return at;
}

void drawMap(const MapContent& map, int width, int height, const fs::path& out,
             std::optional<std::pair<glm::vec2, glm::vec2>> view = std::nullopt) {
  Image image(width, height, seaColour);
  Canvas canvas(image);
  const int legendWidth = mapLegendWidth;
  const int mapWidth = width - legendWidth;

  // Everything in view, with a margin.
  glm::vec2 lo{-10.0f}, hi{10.0f};
  bool first = true;
  auto extend = [&](glm::vec2 q, float r) {
    if (first) {
      lo = q - r;
      hi = q + r;
      first = false;
    }
    lo = glm::min(lo, q - r);
    hi = glm::max(hi, q + r);
  };
  for (const Shape& s : map.shapes) {
    if (s.kind == Shape::Kind::polygon)
      for (glm::vec2 q : s.points) extend(q, 0.0f);
    else
      extend(s.centre, s.radius);
  }
  for (const Marker& m : map.markers) extend(m.at, 1.0f);
  if (view) {
    lo = view->first;
    hi = view->second;
  }
  const glm::vec2 span = glm::max(hi - lo, glm::vec2(1.0f));
  const float margin = 24.0f;
  const float scale = std::min((mapWidth - 2 * margin) / span.x, (height - 2 * margin) / span.y);
  const glm::vec2 mid = (lo + hi) * 0.5f;
  // North (+z) is up.
  auto toPixel = [&](glm::vec2 w) {
    return glm::vec2(mapWidth * 0.5f + (w.x - mid.x) * scale, height * 0.5f - (w.y - mid.y) * scale);
  };

  // A grid every 10 or 50 units, so that distances can be read off.
  const float step = span.x > 300.0f || span.y > 300.0f ? 50.0f : 10.0f;
  const Rgba grid = Rgba::hex(0xffffff, 28);
  for (float x = std::floor(lo.x / step) * step; x <= hi.x; x += step)
    canvas.line(toPixel({x, lo.y}), toPixel({x, hi.y}), 1.5f, grid);
  for (float z = std::floor(lo.y / step) * step; z <= hi.y; z += step)
    canvas.line(toPixel({lo.x, z}), toPixel({hi.x, z}), 1.5f, grid);

  // The winter's temperature field under everything: each cold cell a frost-blue square, the colder
  // the more opaque (opaque from -200 degrees).
  if (map.field) {
    const game::TemperatureBaker& f = *map.field;
    for (int row = 0; row < f.density; ++row)
      for (int column = 0; column < f.density; ++column) {
        const float t = f.GetSafeTemperatureFromIdx(column, row);
        if (!(t < -0.5f)) continue;
        const glm::vec3 c = f.cellCentre(row, column);
        const glm::vec2 a = toPixel({c.x - f.XPart() * 0.5f, c.z + f.YPart() * 0.5f});
        const glm::vec2 b = toPixel({c.x + f.XPart() * 0.5f, c.z - f.YPart() * 0.5f});
        const float cold = std::clamp(-t / 200.0f, 0.1f, 1.0f);
        canvas.fillRect(static_cast<int>(a.x), static_cast<int>(a.y), std::max(1, static_cast<int>(b.x - a.x + 0.5f)),
                        std::max(1, static_cast<int>(b.y - a.y + 0.5f)),
                        Rgba::hex(0xbfe6ff, static_cast<std::uint8_t>(200.0f * cold)));
      }
  }

  for (const Shape& s : map.shapes) {
    if (s.kind == Shape::Kind::polygon) {
      std::vector<glm::vec2> px;
      for (glm::vec2 q : s.points) px.push_back(toPixel(q));
      if (s.outline)
        canvas.polyline(px, true, 2.0f, s.colour);
      else
        canvas.fillPolygon(px, s.colour);
    } else if (s.kind == Shape::Kind::circle && !s.outline) {
      canvas.fillCircle(toPixel(s.centre), std::max(1.0f, s.radius * scale), s.colour);
    } else {
      canvas.ring(toPixel(s.centre), std::max(1.0f, s.radius * scale), 2.0f, s.colour);
    }
  }
  for (const Marker& m : map.markers) {
    const glm::vec2 q = toPixel(m.at);
    canvas.fillCircle(q, m.kind->markerRadius + 1.5f, {0, 0, 0, 220});
    canvas.fillCircle(q, m.kind->markerRadius, m.kind->colour);
  }
  // Labels of the big things first (gates, bases, structures), fish last: the important ones get
  // the best places; none covers another.
  std::vector<LabelBox> placed;
  for (const bool fishPass : {false, true})
    for (const Marker& m : map.markers) {
      if (m.label.empty()) continue;
      const bool small = std::string_view(m.kind->kind) == "fish";
      if (small != fishPass) continue;
      const glm::vec2 q = toPixel(m.at);
      if (q.x < 0.0f || q.y < 0.0f || q.x > static_cast<float>(mapWidth) || q.y > static_cast<float>(height))
        continue;
      const int size = small ? 10 : 13;
      const glm::vec2 box(static_cast<float>(m.label.size()) * static_cast<float>(size) * 0.58f + 2.0f,
                          static_cast<float>(size) + 4.0f);
      const glm::vec2 at = placeLabel(placed, q, m.kind->markerRadius, box, static_cast<float>(mapWidth));
      canvas.text(m.label, static_cast<int>(at.x), static_cast<int>(at.y), size,
                  small ? Rgba::hex(0xe8ffd0) : Rgba::hex(0xffffff));
    }

  // The legend: the kinds present, the scale bar, the files left out.
  canvas.fillRect(mapWidth, 0, legendWidth, height, {10, 20, 30, 255});
  int y = 14;
  const int x = mapWidth + 14;
  canvas.text("Deep Haul sea map", x, y, 16, Rgba::hex(0xffffff));
  y += 30;
  std::set<const MapKind*> present;
  for (const Marker& m : map.markers) present.insert(m.kind);
  for (const MapKind& k : mapKinds()) {
    if (!present.contains(&k)) continue;
    canvas.fillCircle({x + 7.0f, y + 8.0f}, k.markerRadius * 0.8f + 1.0f, {0, 0, 0, 220});
    canvas.fillCircle({x + 7.0f, y + 8.0f}, k.markerRadius * 0.8f, k.colour);
    canvas.text(k.kind, x + 24, y, 13, Rgba::hex(0xffffff));
    y += 22;
  }
  canvas.fillRect(x, y + 4, 16, 10, Rgba::hex(0x6aa84f));
  canvas.text("land, rocks (their own colour)", x + 24, y, 12, Rgba::hex(0xffffff));
  y += 22;
  canvas.line({x + 0.0f, y + 9.0f}, {x + 16.0f, y + 9.0f}, 2.0f, Rgba::hex(0x303030));
  canvas.text("walls, trigger areas (outlines)", x + 24, y, 12, Rgba::hex(0xffffff));
  y += 30;
  const float barPixels = step * scale;
  canvas.line({x + 0.0f, y + 6.0f}, {x + barPixels, y + 6.0f}, 3.0f, Rgba::hex(0xffffff));
  canvas.text(fmt::format("{} units", static_cast<int>(step)), x, y + 12, 12, Rgba::hex(0xffffff));
  y += 34;
  canvas.text(fmt::format("x {} .. {}, z {} .. {}", static_cast<int>(lo.x), static_cast<int>(hi.x),
                          static_cast<int>(lo.y), static_cast<int>(hi.y)),
              x, y, 11, Rgba::hex(0xc0c0c0));
  y += 18;
  canvas.text("north (+z) is up", x, y, 11, Rgba::hex(0xc0c0c0));
  y += 24;
  for (const std::string& s : map.skipped) {
    canvas.text("not drawn: " + s.substr(0, s.find(':')), x, y, 11, Rgba::hex(0xff8080));
    y += 16;
  }
  render::writePng(out, image);
}

// The start area (the lagoon and the Reef gate), drawn again at a scale where it can be read.
const std::pair<glm::vec2, glm::vec2> startArea{{-110.0f, -60.0f}, {110.0f, 190.0f}};

fs::path insetPath(const fs::path& out) {
  fs::path p = out;
  p.replace_filename(out.stem().string() + "-start" + out.extension().string());
  return p;
}

void runMap(const std::string& outArg, const std::string& dirArg, int size) {
  if (size < 200 || size > 8192) throw UsageError("--size must be 200 to 8192 pixels");
  const fs::path content = contentArg(dirArg);
  std::vector<ContentFile> files = findContentFiles(content, Keep::composed);
  if (files.empty()) throw UsageError("no content files (*.json) in " + content.string());
  log::Capture quiet;
  MapContent map;
  {
    Sandbox sandbox(content);
    map = loadMapContent(content, sandbox, files);
  }
  {
    std::ifstream in(content / "temperature.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string fault;
    if (auto asset = game::parseTemperatureAsset(text, fault)) map.field = std::move(asset->baker);
  }
  for (const std::string& s : map.skipped) std::fprintf(stderr, "deephaul: not drawn: %s\n", s.c_str());
  try {
    drawMap(map, size + mapLegendWidth, size, outArg);
    drawMap(map, size + mapLegendWidth, size, insetPath(outArg), startArea);
  } catch (const std::exception& e) {
    throw UsageError(e.what());
  }
  std::printf("%s: %zu shapes, %zu marked objects\n", outArg.c_str(), map.shapes.size(), map.markers.size());
  std::printf("%s: the start area\n", insetPath(outArg).string().c_str());
}

// ---------------------------------------------------------------------------------------------
// tools save

// A global the game saves, as the content or the game's code names it.
struct SavedName {
  std::string name;
  std::string scene;  // the scene file that declares it; "game" for the game's own shared variables
  std::string type;   // the declared kind ("int", "float", ...)
  const ecs::GlobalBase* global = nullptr;
};

// Enough of a reading context to make a global from its declaration without a scene around it.
class DeclarationContext final : public ReadContext {
 public:
  explicit DeclarationContext(std::string where) : where_(std::move(where)) {}
  [[noreturn]] void fail(std::string_view what) const override {
    throw std::runtime_error(where_ + ": " + std::string(what));
  }
  [[nodiscard]] SceneObject* resolveObject(std::string_view) const override { return nullptr; }
  [[nodiscard]] SceneObject* resolveTemplate(std::string_view) const override { return nullptr; }
  [[nodiscard]] ecs::GlobalBase* resolveGlobal(std::string_view) const override { return nullptr; }
  [[nodiscard]] const SceneTypes& types() const override { return SceneTypes::shared(); }
  void pushField(std::string) override {}
  void popField() override {}

 private:
  std::string where_;
};

struct SaveEntry {
  std::string name;  // empty: the content does not name the key
  std::optional<bool> newGameKeeps;  // what starting over does to the key; none without content
  std::string scene;
  std::string key;
  std::string storedAs;  // "int", "float", "text"
  std::string value;     // as stored
  bool readable = true;
  std::string problem;
};

std::string storedText(const StoreValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  if (const auto* f = std::get_if<float>(&v)) return formatRoundTrip(*f, Culture::invariant());
  return std::get<std::string>(v);
}

const char* storedKind(const StoreValue& v) {
  return std::holds_alternative<std::int32_t>(v) ? "int"
         : std::holds_alternative<float>(v)      ? "float"
                                                 : "text";
}

// The game logs a saved text it cannot read, and says it keeps a copy aside: true of the game, not of
// this copy in memory. The tool reports the value itself, so that line is held back meanwhile.
class HeldStderr {
 public:
  HeldStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  ~HeldStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  HeldStderr(const HeldStderr&) = delete;
  HeldStderr& operator=(const HeldStderr&) = delete;

 private:
  int saved_ = -1;
};

// The rules of starting over as the content's reset object declares them (its keep lists), so that
// the listing can say what a new game would keep; none when the content has no such object.
std::optional<game::ClearDataComponent> resetRulesOf(const json& node) {
  if (node.is_object()) {
    if (node.value("type", "") == "ClearDataProvider") {
      game::ClearDataComponent rules;
      auto texts = [&](const char* field, std::vector<std::string>& out) {
        const auto list = node.find(field);
        if (list == node.end() || !list->is_array()) return;
        for (const json& t : *list)
          if (t.is_string()) out.push_back(t.get<std::string>());
      };
      texts("keepKeys", rules.keepKeys);
      texts("keepPrefixes", rules.keepPrefixes);
      texts("keepSuffixes", rules.keepSuffixes);
      return rules;
    }
    for (const auto& [name, child] : node.items())
      if (std::optional<game::ClearDataComponent> found = resetRulesOf(child)) return found;
  } else if (node.is_array()) {
    for (const json& child : node)
      if (std::optional<game::ClearDataComponent> found = resetRulesOf(child)) return found;
  }
  return std::nullopt;
}

struct SaveOptions {
  bool asJson = false;
  std::string dataDir;
  std::string content;
};

void runSave(const SaveOptions& o) {
  const fs::path dataDir = o.dataDir.empty() ? dataDirectory() : fs::path(o.dataDir);
  const fs::path file = defaultStoreFile(dataDir);
  std::vector<StoreRow> rows;
  // A link counts as there even when it leads nowhere or to itself: that is a store that cannot be
  // read, not an empty data folder.
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) {
    if ((void)fs::status(file, ec), ec)
      throw UsageError("cannot read the saved progress " + file.string() + ": " + ec.message());
    try {
      rows = readStoreSnapshot(file);
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
  }

  // The values are judged by the globals themselves, reading from a copy of the rows in memory, so
  // that the store on disk is only ever read.
  MemoryStore copy;
  for (const StoreRow& r : rows)
    if (r.value)
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>)
              copy.setInt(r.key, v);
            else if constexpr (std::is_same_v<T, float>)
              copy.setFloat(r.key, v);
            else
              copy.setString(r.key, v);
          },
          *r.value);
  setStore(&copy);
  struct ResetStore {
    ~ResetStore() { setStore(nullptr); }
  } resetStore;
  registerContentTypes();
  log::Capture quiet;

  ecs::World world;
  std::map<std::string, SavedName, std::less<>> names;  // by store key
  std::optional<game::ClearDataComponent> resetRules;
  {
    const game::Variables shared = game::Variables::createIn(world.globals(), {}, {});
    auto add = [&](const ecs::GlobalBase* g, const char* type) {
      if (g != nullptr) names[ecs::savedGlobalKey(g->identifier())] = {g->name(), "game", type, g};
    };
    add(shared.currency, "wallet");
    add(shared.onBoatCurrency, "wallet");
    add(shared.catchedFish, "cargo");
    add(shared.boatCurrentExp, "float");
    shared.statCurrentLevel.forEach([&](const auto&, const game::IntVariable* level) { add(level, "int"); });
    shared.itemCurrentLevel.forEach([&](const auto&, const game::IntVariable* level) { add(level, "int"); });
  }
  const fs::path content = o.content.empty() ? contentDirectory() : fs::path(o.content);
  // A folder asked for by name must be there; without one the values are only shown by key.
  if (!o.content.empty() && !fs::is_directory(content, ec))
    throw UsageError("no content folder at " + content.string());
  if (fs::is_directory(content, ec)) {
    for (const ContentFile& f : findContentFiles(content, Keep::document)) {
      if (!f.document || !f.document->is_object()) continue;
      if (!resetRules) resetRules = resetRulesOf(*f.document);
      auto list = f.document->find("globals");
      if (list == f.document->end() || !list->is_array()) continue;
      for (const json& g : *list) {
        if (!g.is_object() || !g.value("saved", false) || !g.contains("id") || !g["id"].is_string()) continue;
        std::string id = g["id"].get<std::string>();
        if (!ecs::isGlobalIdentifier(id)) continue;
        std::transform(id.begin(), id.end(), id.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string key = ecs::savedGlobalKey(id);
        SavedName n{g.value("name", id), f.sceneName, g.value("type", ""), world.globals().find(id)};
        if (n.global == nullptr)
          if (const SceneTypes::GlobalType* kind = SceneTypes::shared().globalType(n.type)) try {
              DeclarationContext ctx(f.relative);
              n.global = &world.globals().add(kind->make(n.name, id, nullptr, true, ctx));
            } catch (const std::exception&) {
              // Shown by name, its value unjudged.
            }
        names.insert_or_assign(key, std::move(n));
      }
    }
  }

  std::vector<SaveEntry> entries;
  for (const StoreRow& r : rows) {
    SaveEntry e;
    e.key = r.key;
    if (resetRules) e.newGameKeeps = game::resetKeepsKey(*resetRules, r.key);
    std::string_view base = r.key;
    const bool backup = base.ends_with(ecs::kUnreadableKeySuffix);
    if (backup) base.remove_suffix(ecs::kUnreadableKeySuffix.size());
    const auto named = names.find(base);
    if (named != names.end()) {
      e.name = named->second.name + (backup ? std::string(ecs::kUnreadableKeySuffix) : "");
      e.scene = named->second.scene;
    }
    if (!r.value) {
      e.readable = false;
      e.problem = r.problem;
      entries.push_back(std::move(e));
      continue;
    }
    e.storedAs = storedKind(*r.value);
    e.value = storedText(*r.value);
    if (named != names.end() && !backup && named->second.global != nullptr &&
        named->second.global->holdsValue()) {
      // The global reads its saved text the way the game does; one it cannot read it keeps aside
      // under its ".bad" key (in the copy) and logs why.
      const std::string aside = r.key + std::string(ecs::kUnreadableKeySuffix);
      copy.deleteKey(aside);
      quiet.clear();
      if (!std::holds_alternative<std::string>(*r.value)) {
        e.readable = false;
        e.problem = std::string("stored as ") + e.storedAs + ", the game saves a text here";
      } else {
        try {
          const HeldStderr held;
          (void)named->second.global->valueText();
        } catch (const std::exception& ex) {
          e.readable = false;
          e.problem = ex.what();
        }
        if (e.readable && copy.hasKey(aside)) {
          e.readable = false;
          e.problem = "the game cannot read it";
          // The framework's line says "... cannot be read (why); keeping ...".
          static constexpr std::string_view before = "cannot be read (", after = "); keeping";
          for (const log::Line& l : quiet.lines()) {
            const auto from = l.text.find(before), to = l.text.rfind(after);
            if (l.level == log::Level::error && from != std::string::npos && to != std::string::npos &&
                to > from) {
              e.problem = l.text.substr(from + before.size(), to - from - before.size());
              break;
            }
          }
        }
      }
    }
    entries.push_back(std::move(e));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const SaveEntry& a, const SaveEntry& b) {
    if (a.name.empty() != b.name.empty()) return !a.name.empty();
    return (a.name.empty() ? a.key : a.name) < (b.name.empty() ? b.key : b.name);
  });

  if (o.asJson) {
    json out = json::object();
    out["file"] = file.string();
    out["values"] = json::array();
    for (const SaveEntry& e : entries) {
      json v = json::object();
      v["name"] = e.name.empty() ? json(nullptr) : json(e.name);
      v["key"] = e.key;
      if (!e.scene.empty()) v["scene"] = e.scene;
      v["readable"] = e.readable;
      if (!e.storedAs.empty()) v["stored"] = e.storedAs;
      if (!e.storedAs.empty()) v["value"] = e.value;
      if (!e.readable) v["problem"] = e.problem;
      if (e.newGameKeeps) v["newGame"] = *e.newGameKeeps ? "keeps" : "clears";
      out["values"].push_back(std::move(v));
    }
    // A stored text need not be UTF-8 (the store keeps bytes): such bytes show as U+FFFD here, and
    // the table form prints them as stored.
    std::printf("%s\n", out.dump(1, ' ', false, json::error_handler_t::replace).c_str());
    return;
  }
  if (rows.empty()) {
    std::printf("no saved progress in %s\n", file.string().c_str());
    return;
  }
  std::printf("saved progress in %s (%zu values)\n", file.string().c_str(), entries.size());
  std::size_t width = 0;
  for (const SaveEntry& e : entries) width = std::max(width, (e.name.empty() ? e.key : e.name).size());
  for (const SaveEntry& e : entries) {
    const std::string& label = e.name.empty() ? e.key : e.name;
    std::string value = e.value;
    if (!e.readable) value = "unreadable (" + e.problem + ")" + (e.value.empty() ? "" : ": " + e.value);
    const char* newGame = !e.newGameKeeps ? "" : *e.newGameKeeps ? "  [kept by a new game]" : "";
    std::printf("%-*s  %s%s\n", static_cast<int>(width), label.c_str(), value.c_str(), newGame);
  }
}

}  // namespace

void addWorldTools(CLI::App& tools) {
  static std::string checkDir;
  CLI::App* contentTools = tools.add_subcommand("content", "check the content's scene files");
  contentTools->require_subcommand(1);
  CLI::App* check = contentTools->add_subcommand(
      "check", "load every content file as the game does and list every error (exit 1 on any)");
  check->add_option("dir", checkDir, "content folder (default: $DEEPHAUL_CONTENT, else the game's content/)")
      ->type_name("DIR")
      ->check(nonEmptyPath("the content folder"));
  check->callback([] { runContentCheck(checkDir); });

  static std::string mapOut, mapDir;
  static int mapSize = 1024;
  CLI::App* map =
      tools.add_subcommand("map", "draw the whole sea from the content as a designer's map (PNG)");
  map->add_option("out", mapOut, "the PNG to write")->required()->type_name("OUT.png");
  map->add_option("--content", mapDir, "content folder (default: $DEEPHAUL_CONTENT, else the game's content/)")
      ->type_name("DIR")
      ->check(nonEmptyPath("--content"));
  map->add_option("--size", mapSize,
                  "height of the map in pixels, from 200 to 8192 (default 1024); the legend adds 260 to the width")
      ->type_name("N")
      ->check(wholeNumber("--size", 200, 8192, "200 to 8192 pixels"));
  map->callback([] { runMap(mapOut, mapDir, mapSize); });

  static SaveOptions save;
  CLI::App* saveTool =
      tools.add_subcommand("save", "list the saved progress in the data folder by name (read-only)");
  saveTool->add_flag("--json", save.asJson, "one JSON object instead of a table");
  saveTool->add_option("--data-dir", save.dataDir, "folder of the saved progress (default: the game's)")
      ->type_name("DIR")
      ->check(nonEmptyPath("--data-dir"));
  saveTool
      ->add_option("--content", save.content,
                   "content folder that names the saved globals (default: $DEEPHAUL_CONTENT, else the game's "
                   "content/)")
      ->type_name("DIR")
      ->check(nonEmptyPath("--content"));
  saveTool->callback([] { runSave(save); });
}

}  // namespace dh::app
