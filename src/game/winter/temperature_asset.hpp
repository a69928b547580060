#pragma once
// The temperature map's file in content/ (content/temperature.json): the grid and the surface it was
// baked over, with the objects the bake starts from. Read by the game at start and by the tools;
// written by `deephaul tools bake-temperature`.
//
//   {"baseTransform": "Shelf Base", "surfaceTransform": "TemperatureSurface",
//    "density": 100, "scaleFactor": 10, "mode": "Recalc", "printDebug": false, "textureSize": 1000,
//    "surfacePosition": [x, y, z], "surfaceScale": [x, y, z],
//    "temperatures": [row 0 ..., row 1 ..., ...]}
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/winter/temperature_baker.hpp"

namespace dh::game {

struct TemperatureAsset {
  TemperatureBaker baker;
  std::string baseTransform;     // the object paths start from (authoring only); empty: none
  std::string surfaceTransform;  // the sea surface object the grid covers (authoring only); empty: none
};

// Reads the file's text. Every member is checked (kind, finite, in range, the grid of density^2
// cells); the first fault goes into `fault` ("temperatures: 9999 cells, density 100 needs 10000")
// and the result is empty.
[[nodiscard]] std::optional<TemperatureAsset> parseTemperatureAsset(std::string_view text, std::string& fault);
// The file; on any fault (missing, unreadable, refused) one error line names the file and the fault,
// and the map is empty: every position reads 0 degrees.
[[nodiscard]] TemperatureAsset loadTemperatureAsset(const std::filesystem::path& file);
// The text parseTemperatureAsset reads back to the same asset; one grid row a line.
[[nodiscard]] std::string temperatureAssetText(const TemperatureAsset& asset);

}  // namespace dh::game
