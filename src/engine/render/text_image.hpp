#pragma once
// A line of text rasterised into a picture without a window: for pictures made off screen (the
// designer's sea map). Uses the game's font; without it the picture is empty.
#include <string_view>

#include "engine/render/image.hpp"
#include "engine/render/rgba.hpp"

namespace dh::render {

// Straight-alpha text in `colour`, `px` pixels high; empty for an empty text or a missing font.
[[nodiscard]] Image textImage(std::string_view text, int px, Rgba colour, bool bold = false);

// Draws `picture` onto `target` with its top-left corner at (x, y), blending by alpha and clipping.
void blend(Image& target, const Image& picture, int x, int y);

}  // namespace dh::render
