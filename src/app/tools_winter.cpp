// `deephaul tools temperature X Z`: the winter sea's temperature map read back at a point.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands.hpp"
#include "game/winter/temperature_asset.hpp"

namespace dh::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAssetFile = "temperature.json";

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError(file.string() + ": cannot be read");
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

game::TemperatureAsset readAsset(const fs::path& file) {
  std::string fault;
  auto asset = game::parseTemperatureAsset(readText(file), fault);
  if (!asset) throw UsageError(file.string() + ": " + fault);
  return std::move(*asset);
}

void runTemperature(float x, float z, const std::string& dir) {
  const fs::path content = dir.empty() ? contentDirectory() : fs::path(dir);
  const game::TemperatureAsset asset = readAsset(content / kAssetFile);
  const game::TemperatureBaker& b = asset.baker;
  std::printf("%g\n", static_cast<double>(b.GetTemperature({x, 0.0f, z})));
}

}  // namespace

void addWinterTools(CLI::App& tools) {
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
