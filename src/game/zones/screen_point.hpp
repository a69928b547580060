#pragma once
// Where a world point shows on a screen canvas, in the canvas's units from its lower-left corner,
// as the main camera sees it: floating windows and buttons over things of the sea.
#include <optional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace dh {
namespace ecs {
class World;
}
namespace ui {
class Canvas;
}
}  // namespace dh

namespace dh::game {

// Nothing without a main camera or behind it.
[[nodiscard]] std::optional<glm::vec2> canvasPointOf(ecs::World& world, const ui::Canvas& canvas, glm::vec3 at);

}  // namespace dh::game
