// The winter's temperature map file (content/temperature.json). A map the reader takes must hold a
// grid of exactly density^2 finite cells, be looked up anywhere without a fault, and read back the
// same from what the writer writes.
#include <cmath>
#include <string_view>

#include "fuzz_targets.hpp"
#include "game/winter/temperature_asset.hpp"

namespace dh::fuzz {

void fuzzTemperatureMap(const std::uint8_t* data, std::size_t size) {
  prepare();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string fault;
  const auto asset = game::parseTemperatureAsset(text, fault);
  if (!asset) {
    if (fault.empty()) __builtin_trap();  // a refusal always says why
    return;
  }
  const game::TemperatureBaker& b = asset->baker;
  if (!b.sizeMatches()) __builtin_trap();
  for (float t : b.temperatures)
    if (!std::isfinite(t)) __builtin_trap();
  const float probes[] = {0.0f, 1.0f, -1.0f, 1e6f, -1e30f, 3.0e38f, NAN, INFINITY};
  for (float x : probes)
    for (float z : probes)
      if (!std::isfinite(b.GetTemperature({x, 0.0f, z}))) __builtin_trap();
  std::string again;
  const auto back = game::parseTemperatureAsset(game::temperatureAssetText(*asset), again);
  if (!back || back->baker.temperatures != b.temperatures || back->baker.density != b.density) __builtin_trap();
}

}  // namespace dh::fuzz
