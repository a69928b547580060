#pragma once
// The game's pictures, drawn by our own code (no downloaded art): currency icons (coins, gems,
// ingots and the like, each with its letter), the boat and a fish seen from above, the boat of each
// evolution tier (boat_1 .. boat_5, and the same as hull_1 .. hull_5 for the sea), white button, panel, medal and star pictures that widgets tint,
// a fingertip for the gesture hints, a ring for progress gauges, and a soft particle. `deephaul tools sprites` writes them to
// content/sprites/.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image.hpp"

namespace dh::render {

struct GeneratedSprite {
  std::string name;  // file stem
  Image image;
};

// The currency names in the saved order (index = the saved number).
[[nodiscard]] const std::vector<std::string>& currencyNames();

[[nodiscard]] std::vector<GeneratedSprite> generateSprites();
std::vector<std::filesystem::path> writeSprites(const std::filesystem::path& folder);

}  // namespace dh::render
