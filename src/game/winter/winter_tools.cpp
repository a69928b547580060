/*
 * Samples the baked temperature map on a square raster and colours each sample through the same
 * cold index and ramp as the thermometer.
 */
#include "game/winter/winter_tools.hpp"

namespace dh::game {

std::vector<glm::vec4> temperaturePreview(const TemperatureBaker& baker, std::span<const ColorStructTemperature> ramp,
                                          const ColdParameters& cold, int size) {
  std::vector<glm::vec4> out;
  if (size <= 0) return out;
  // Each factor is widened before multiplying, so a large size does not overflow int.
  out.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const float spanX = baker.surfaceScale.x * static_cast<float>(baker.scaleFactor);
  const float spanZ = baker.surfaceScale.z * static_cast<float>(baker.scaleFactor);
  const float left = baker.surfacePosition.x - spanX * 0.5f;
  const float bottom = baker.surfacePosition.z - spanZ * 0.5f;
  const auto n = static_cast<float>(size);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      // The half step samples pixel centres: with left -50, spanX 100 and size 4, the columns lie
      // at -37.5, -12.5, 12.5 and 37.5.
      const glm::vec3 at(left + spanX * (static_cast<float>(i) + 0.5f) / n, 0.0f,
                         bottom + spanZ * (static_cast<float>(j) + 0.5f) / n);
      const float t = baker.GetTemperature(at);
      out.push_back(rampColor(ramp, coldIndex(t, cold.heatResistance, cold.regen, cold.capacity),
                              glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)));
    }
  }
  return out;
}

}  // namespace dh::game
