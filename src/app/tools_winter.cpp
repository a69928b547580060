// `deephaul tools bake-temperature` and `tools temperature X Z`: the winter sea's temperature map,
// baked from the real content (its base, its sea surface, its navigation mesh and its gates) and
// read back at a point.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "app/commands.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/transform.hpp"
#include "game/economy/boat_balance.hpp"
#include "game/navigation/navigation_components.hpp"
#include "game/winter/temperature_asset.hpp"
#include "game/winter/winter_components.hpp"
#include "game/winter/winter_tools.hpp"
#include "app/temperature_bake.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAssetFile = "temperature.json";

// Zero and the empty string mean "not given", so runBake can tell an option left out from one that
// overrides the asset's value.
struct BakeOptions {
  std::string content;
  int density = 0;  // 0: the asset's
  std::string mode;  // "": the asset's
  int neighbors = 0;
  std::string preview;
  bool print = false;
  int workers = 0;  // 0: one per core
};

// Opened in binary, so the bytes reach the parser without newline translation.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError(file.string() + ": cannot be read");
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A file that cannot be parsed is reported with the parser's own fault text after its path. The
// move is spelled out because *asset is not a plain local, and returning it as it is would copy
// the whole grid.
game::TemperatureAsset readAsset(const fs::path& file) {
  std::string fault;
  auto asset = game::parseTemperatureAsset(readText(file), fault);
  if (!asset) throw UsageError(file.string() + ": " + fault);
  return std::move(*asset);
}

// Writes next to the file and renames it over, so that a failed write leaves the old map whole.
void writeAsset(const fs::path& file, const game::TemperatureAsset& asset) {
  // The temporary file shares the folder and so the volume of the real one, which a plain rename
  // needs. The inner block closes the stream before the rename.
  const fs::path temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << game::temperatureAssetText(asset);
    if (!out) throw std::runtime_error(temporary.string() + ": cannot be written");
  }
  fs::rename(temporary, file);
}

void printProgress(int done, int total) {
  // Progress is printed when the percentage enters another band of five. -1 / 5 is 0 in integer
  // division, so 0 to 4 percent print nothing; 7 prints, 9 does not, 10 does. The final call gets
  // through whatever its band, to end the line.
  static int shown = -1;
  const int percent = total > 0 ? done * 100 / total : 100;
  if (percent / 5 == shown / 5 && done != total) return;
  shown = percent;
  // The carriage return rewrites the same terminal line, and standard error keeps progress apart
  // from the result on standard output.
  std::fprintf(stderr, "\rbake: %d of %d cells (%d%%)%s", done, total, percent, done == total ? "\n" : "");
  std::fflush(stderr);
}

void writePreview(const fs::path& out, const game::TemperatureBaker& baker, Runtime& runtime) {
  std::vector<game::ColorStructTemperature> ramp;
  ecs::World& w = runtime.world();
  // The colour ramp comes from the first thermometer in the running scene, so the sandbox's
  // runtime must still be alive here. No such entity and a null view both leave the ramp empty and
  // end in the error below.
  if (const ecs::Filter f = w.filter().with<game::ThermometerComponent>().build(); !f.empty())
    if (const game::UIThermometer* view = w.get<game::ThermometerComponent>(f.first()).thermometer)
      ramp = view->colorTemperature;
  if (ramp.empty()) throw UsageError("--preview: the content has no thermometer with a colour ramp");
  // A boat with no ice market upgrades and no medals.
  game::ColdParameters cold{game::BoatBalance::IceTemperatureCapacityValue(0),
                            game::BoatBalance::IceTemperatureRegenValue(0), 1.0f};
  const int size = baker.textureSize;
  // The colours are row-major with size entries a row. For a size of 4, preview row 0 goes to
  // picture row 3.
  const std::vector<glm::vec4> colours = game::temperaturePreview(baker, ramp, cold, size);
  render::Image image(size, size);
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const glm::vec4& c = colours[static_cast<std::size_t>(j * size + i)];
      // Row 0 of the picture is the north edge; row 0 of the preview the south one.
      image.set(i, size - 1 - j, render::Rgba::fromFloat(c.r, c.g, c.b, c.a));
    }
  render::writePng(out, image);
  std::printf("%s: %d x %d pixels\n", out.string().c_str(), size, size);
}

void runBake(const BakeOptions& o) {
  const fs::path content = o.content.empty() ? contentDirectory() : fs::path(o.content);
  checkGameContent(content);
  const fs::path file = content / kAssetFile;
  game::TemperatureAsset asset;
  // Without a map file the bake starts from a default asset, so a first bake needs no file to
  // begin with.
  if (fs::exists(file)) asset = readAsset(file);
  // A reference into the asset: the overrides, the bake and the filter passes all change what
  // writeAsset saves.
  game::TemperatureBaker& baker = asset.baker;
  if (o.density > 0) baker.density = o.density;
  // An empty mode matches neither line and keeps the asset's own. Other words are refused earlier
  // by the option's check.
  if (o.mode == "add") baker.mode = game::TemperatureBaker::TemperatureBakerMode::Add;
  if (o.mode == "recalc") baker.mode = game::TemperatureBaker::TemperatureBakerMode::Recalc;
  const std::size_t cells = static_cast<std::size_t>(baker.density) * static_cast<std::size_t>(baker.density);
  // Add mode builds on the stored cells, so their number must fit the density after the override.
  // A map of density 100 holds 10000 cells; with --density 200 it would need 40000 and is refused
  // before the game starts or the file is touched.
  if (baker.mode == game::TemperatureBaker::TemperatureBakerMode::Add && baker.temperatures.size() != cells)
    throw UsageError(fmt::format("{}: add mode needs a grid of {} cells (density {}), the file holds {}; nothing changed",
                                 file.string(), cells, baker.density, baker.temperatures.size()));

  log::Capture quiet;  // the game's start-up lines are not the tool's output
  BakeSandbox sandbox(content);
  jobs::JobSystem jobs(o.workers);
  // The time covers the bake alone: starting the game comes before it and the neighbour passes
  // after it. A steady clock is not moved by changes to the system time.
  const auto started = std::chrono::steady_clock::now();
  const int workers = bakeTemperature(*sandbox.runtime, asset, jobs, printProgress);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Each pass works on the result of the one before, so more passes fill further from the reached
  // cells. They run before the save and the count, so both include the filled cells.
  for (int pass = 0; pass < o.neighbors; ++pass) baker.NeighborsFilter();
  writeAsset(file, asset);
  // A temperature above zero counts as a cell not reached. coldest starts at zero, so it never
  // reports a positive value: for -120, -40 and 5 the result is -120 with one unreached cell.
  int unreached = 0;
  float coldest = 0.0f;
  for (float t : baker.temperatures) {
    if (t > 0.0f) ++unreached;
    coldest = std::min(coldest, t);
  }
  std::printf("%s: %d x %d cells of %g x %g units in %.2f s on %d workers; coldest %g degrees, %d cells no way reaches\n",
              file.string().c_str(), baker.density, baker.density, baker.XPart(), baker.YPart(), seconds, workers,
              coldest, unreached);
  if (o.print || baker.printDebug) std::printf("%s", baker.PrintDebug().c_str());
  // The map is already saved by now, so a preview that fails does not lose the bake.
  if (!o.preview.empty()) writePreview(o.preview, baker, *sandbox.runtime);
}

// Only the map file is read; no game is started. The height is passed as zero because the command
// takes just x and z.
void runTemperature(float x, float z, const std::string& dir) {
  const fs::path content = dir.empty() ? contentDirectory() : fs::path(dir);
  const game::TemperatureAsset asset = readAsset(content / kAssetFile);
  const game::TemperatureBaker& b = asset.baker;
  std::printf("%g\n", static_cast<double>(b.GetTemperature({x, 0.0f, z})));
}

}  // namespace

void addWinterTools(CLI::App& tools) {
  // Static, because the options are bound by reference and parsed after this function has
  // returned. It also lets the callback use them without a capture.
  static BakeOptions bake;
  CLI::App* bakeTool = tools.add_subcommand(
      "bake-temperature",
      "bake the winter sea's temperature map into content/temperature.json from the sea's ways and gates");
  // The checks run during parsing, so runBake gets a density of 0 when none was given and
  // otherwise one from 2 to 1000.
  bakeTool->add_option("--density", bake.density, "cells per side, 2 to 1000 (default: the map's, else 100)")
      ->type_name("N")
      ->check(wholeNumber("--density", 2, 1000));
  bakeTool->add_option("--mode", bake.mode, "recalc: every cell anew; add: only the cells below 1 degree")
      ->type_name("MODE")
      ->check(CLI::IsMember({"recalc", "add"}));
  bakeTool->add_option("--neighbors", bake.neighbors, "passes that fill unreached cells from their neighbours, 0 to 100")
      ->type_name("K")
      ->check(wholeNumber("--neighbors", 0, 100));
  bakeTool->add_option("--preview", bake.preview, "also draw the map's colours into this PNG")->type_name("OUT.png");
  bakeTool->add_flag("--print", bake.print, "print the grid in 50-degree bands");
  bakeTool->add_option("--workers", bake.workers, "threads, 0 (default) for one per core")
      ->type_name("N")
      ->check(wholeNumber("--workers", 0, 256));
  bakeTool->add_option("--content", bake.content, "content folder (default: $DEEPHAUL_CONTENT, else the game's content/)")
      ->type_name("DIR")
      ->check(nonEmptyPath("the content folder"));
  bakeTool->callback([] { runBake(bake); });

  // These outlive the function for the same reason as the bake options. Both coordinates are
  // required and positional, x before z.
  static float x = 0.0f;
  static float z = 0.0f;
  static std::string dir;
  CLI::App* read = tools.add_subcommand("temperature", "the winter sea's temperature at a point, in degrees");
  read->add_option("x", x, "world x")->required()->check(finiteNumber("x", -1e7, 1e7, "a number from -1e7 to 1e7"));
  read->add_option("z", z, "world z")->required()->check(finiteNumber("z", -1e7, 1e7, "a number from -1e7 to 1e7"));
  read->add_option("--content", dir, "content folder (default: $DEEPHAUL_CONTENT, else the game's content/)")
      ->type_name("DIR")
      ->check(nonEmptyPath("the content folder"));
  read->callback([] { runTemperature(x, z, dir); });
}

}  // namespace dh::app
