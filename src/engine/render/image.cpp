/*
 * Gives an in-memory RGBA picture bounds-checked pixel access, and turns it into a PNG file and
 * back through stb, whose code is compiled here by the IMPLEMENTATION macros. The averaging reads
 * through the same checked access after clipping its rectangle. Writing encodes the whole file in
 * memory first, then saves it; reading copies stb's buffer into the picture's own vector and frees
 * it.
 */
#include "engine/render/image.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <stb_image_write.h>

namespace dh::render {

Image::Image(int w, int h, Rgba fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4) {
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = fill.r;
    pixels[i + 1] = fill.g;
    pixels[i + 2] = fill.b;
    pixels[i + 3] = fill.a;
  }
}

Rgba Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  // Widened before multiplying so that a large picture does not overflow int. In a picture 10
  // wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

Rgba Image::average(int x, int y, int w, int h) const {
  // Clipping moves the edges, not the size: x = -2 with w = 5 covers columns 0 to 2. A rectangle
  // wholly outside returns the default colour, which also avoids dividing by zero.
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width);
  const int y1 = std::min(y + h, height);
  if (x1 <= x0 || y1 <= y0) return {};
  std::uint64_t sum[4] = {0, 0, 0, 0};
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) {
      const Rgba c = at(xx, yy);
      sum[0] += c.r;
      sum[1] += c.g;
      sum[2] += c.b;
      sum[3] += c.a;
    }
  const std::uint64_t n = static_cast<std::uint64_t>(x1 - x0) * (y1 - y0);
  // The division rounds down, so 255 and 0 average to 127. Alpha does not weight the colours: a
  // transparent pixel's RGB counts as much as an opaque one's.
  return {static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
          static_cast<std::uint8_t>(sum[2] / n), static_cast<std::uint8_t>(sum[3] / n)};
}

void writePng(const std::filesystem::path& path, const Image& image) {
  if (image.empty()) throw std::runtime_error(path.string() + ": cannot write an empty picture");
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw std::runtime_error(path.string() + ": cannot make its folder (" + ec.message() + ")");
  }
  // Encoded in memory and written here, because stb's own file writer does not check its writes: a
  // full disk would give a cut-off file and a success.
  int size = 0;
  unsigned char* png =
      stbi_write_png_to_mem(image.pixels.data(), image.width * 4, image.width, image.height, 4, &size);
  if (png == nullptr) throw std::runtime_error(path.string() + ": cannot encode the PNG file");
  // Frees the encoded buffer before throwing, so each failure after encoding has to leave through
  // here or the buffer leaks.
  auto fail = [&](int error) {
    STBIW_FREE(png);
    throw std::runtime_error(path.string() + ": cannot write the PNG file" +
                             (error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string()));
  };
  // Cleared so that a failure which sets no errno is reported without a stale reason.
  errno = 0;
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (f == nullptr) fail(errno);
  const bool written = std::fwrite(png, 1, static_cast<std::size_t>(size), f) == static_cast<std::size_t>(size);
  int error = errno;
  // The data reaches the disk at the flush: that is where a full disk shows.
  const bool closed = std::fclose(f) == 0;
  // The write's error was saved before closing, since fclose may change errno; it is replaced only
  // if closing fails too.
  if (!closed) error = errno;
  if (!written || !closed) fail(error);
  STBIW_FREE(png);
}

Image readPng(const std::filesystem::path& path) {
  int w = 0;
  int h = 0;
  int channels = 0;
  // The final 4 makes stb expand any PNG to RGBA; `channels` receives the file's own count and is
  // not used.
  unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  if (data == nullptr)
    throw std::runtime_error(path.string() + ": cannot read the PNG file (" + stbi_failure_reason() + ")");
  Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return image;
}

}  // namespace dh::render
