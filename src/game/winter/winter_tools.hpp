#pragma once
// What the designer tools draw of the temperature map.
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "game/winter/temperature_baker.hpp"
#include "game/winter/winter_boat.hpp"

namespace dh::game {

// The map's colours through the thermometer's ramp: size x size pixels over the grid's square, row
// by row from the south edge (row 0) northwards, each the colour of the temperature at its centre
// for a boat of the given cold parameters; black where the ramp gives no colour.
[[nodiscard]] std::vector<glm::vec4> temperaturePreview(const TemperatureBaker& baker,
                                                        std::span<const ColorStructTemperature> ramp,
                                                        const ColdParameters& cold, int size);

}  // namespace dh::game
