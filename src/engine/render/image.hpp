#pragma once
// A picture in memory (straight-alpha RGBA, rows top to bottom) and its PNG form: screenshots,
// generated sprites, and the pixel checks of the rendering tests.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/render/rgba.hpp"

namespace dh::render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

  Image() = default;
  Image(int w, int h, Rgba fill = {0, 0, 0, 0});

  [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
  [[nodiscard]] Rgba at(int x, int y) const;
  void set(int x, int y, Rgba c);
  // Mean colour of a rectangle clipped to the image (tests read regions, not single pixels).
  [[nodiscard]] Rgba average(int x, int y, int w, int h) const;
};

// Both throw std::runtime_error naming the file on failure.
void writePng(const std::filesystem::path& path, const Image& image);
[[nodiscard]] Image readPng(const std::filesystem::path& path);

}  // namespace dh::render
