/*
 * Makes byte colours from floats or hex numbers and derives faded, brightened or blended copies,
 * leaving the original unchanged.
 */
#pragma once
// An 8-bit straight-alpha colour as the renderer and the generated pictures store it.
#include <algorithm>
#include <cstdint>

namespace dh::render {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  friend bool operator==(const Rgba&, const Rgba&) = default;

  // From 0..1 floats (the widget model's colours), clamped.
  static Rgba fromFloat(float r, float g, float b, float a = 1.0f) {
    // Clamps before the cast, since an out-of-range float has no defined byte value; adding 0.5
    // rounds, so 0.5 gives 128.
    auto c = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {c(r), c(g), c(b), c(a)};
  }
  // 0xRRGGBB, opaque.
  static constexpr Rgba hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), alpha};
  }
  [[nodiscard]] Rgba withAlpha(float factor) const {
    // The fraction is dropped: alpha 255 times 0.12 is 30.6, stored as 30.
    return {r, g, b, static_cast<std::uint8_t>(std::clamp(a * factor, 0.0f, 255.0f))};
  }
  [[nodiscard]] Rgba scaled(float factor) const {
    auto s = [factor](std::uint8_t v) {
      return static_cast<std::uint8_t>(std::clamp(v * factor, 0.0f, 255.0f));
    };
    return {s(r), s(g), s(b), a};
  }
  [[nodiscard]] Rgba mix(Rgba other, float t) const {
    auto m = [t](std::uint8_t x, std::uint8_t y) {
      // The subtraction is done in int, so y may be below x: 200 towards 100 at 0.5 gives 150.
      return static_cast<std::uint8_t>(std::clamp(x + (y - x) * t, 0.0f, 255.0f));
    };
    return {m(r, other.r), m(g, other.g), m(b, other.b), m(a, other.a)};
  }
};

}  // namespace dh::render
