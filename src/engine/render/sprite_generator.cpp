/*
 * Draws the game's pictures in memory from signed distance functions and saves them as PNG files.
 * Shape builders return closures that give a point's distance to an outline; `paint` turns that
 * distance into coverage and blends a colour over what the image already holds, so later layers
 * cover earlier ones. The particle alone is set pixel by pixel. `generateSprites` collects the
 * images under their names and opens one font for the letters of the currency icons;
 * `writeSprites` stores them in a folder. The order in `currencyNames` and the cases in `lookOf`
 * share one numbering and must change together.
 */
#include "engine/render/sprite_generator.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <numbers>
#include <string>

#include "engine/core/log.hpp"

namespace dh::render {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Signed distance to a shape (negative inside), in pixels.
using Sdf = std::function<float(glm::vec2)>;

// Captures by value, since the returned function is called after the arguments are gone.
Sdf circle(glm::vec2 c, float r) {
  return [=](glm::vec2 p) { return glm::length(p - c) - r; };
}

// A band of `halfWidth` either side of the circle of `radius` round `c`.
Sdf band(glm::vec2 c, float radius, float halfWidth) {
  // Taking the absolute value folds the disc's distance around its edge: radius 27.5 and half
  // width 4 are negative from 23.5 to 31.5 pixels out.
  return [=](glm::vec2 p) { return std::abs(glm::length(p - c) - radius) - halfWidth; };
}

// `half` is the outer half size, rounding included, and should be at least `radius` on both axes:
// {27, 16} with radius 12 is a core of {15, 4} grown by 12.
Sdf roundedBox(glm::vec2 c, glm::vec2 half, float radius) {
  return [=](glm::vec2 p) {
    const glm::vec2 q = glm::abs(p - c) - half + radius;
    // Outside the core the first term is the distance to it, inside the second is the negative
    // distance to its nearest side. At the centre of {27, 16} with radius 12, q is (-15, -4) and
    // the result -4 - 12 = -16.
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
  };
}

// Works for either winding and for concave outlines such as the stars. Neighbouring points, the
// last and first included, must differ, because the squared edge length is a divisor, and the list
// must not be empty.
Sdf polygon(std::vector<glm::vec2> v) {
  return [v = std::move(v)](glm::vec2 p) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    // `j` trails `i` and starts at the last point, so the closing edge is included.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      const glm::vec2 e = v[j] - v[i];
      const glm::vec2 w = p - v[i];
      // The clamp keeps the nearest point on the edge itself; without it the distance would be to
      // the endless line through it.
      const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
      d = std::min(d, glm::dot(b, b));
      // Counts the edges crossed by a ray towards +x. The comparison is half open (>= at one end,
      // < at the other), so a corner shared by two edges at exactly this height is not counted
      // twice. An odd count leaves the sign negative: inside.
      const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    // The loop compares squared distances, so that one root at the end is enough.
    return s * std::sqrt(d);
  };
}

// `r` reaches the corners, so the flat sides lie nearer: a hexagon of 29 has its sides at 29 *
// cos(30°), about 25.1.
Sdf regular(glm::vec2 c, float r, int sides, float rotation) {
  std::vector<glm::vec2> v;
  for (int i = 0; i < sides; ++i) {
    const float a = rotation + 2.0f * pi * static_cast<float>(i) / static_cast<float>(sides);
    v.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
  }
  return polygon(std::move(v));
}

// Paints `colour(p)` over the image where the shape covers it, anti-aliased by coverage.
void paint(Image& img, const Sdf& shape, const std::function<Rgba(glm::vec2)>& colour) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Sampled at the pixel's centre, which keeps shapes placed around the image's middle
      // symmetrical.
      const glm::vec2 p{x + 0.5f, y + 0.5f};
      // A ramp one pixel wide: distance -0.5 covers fully, 0 covers half, and from 0.5 on nothing
      // is painted.
      const float cover = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      const Rgba src = colour(p);
      const Rgba dst = img.at(x, y);
      const float a = cover * src.a / 255.0f;
      // Source-over blending with straight alpha. Half coverage of an opaque colour on an empty
      // pixel gives a = 0.5 and outA = 0.5; dividing by outA restores the full colour, so edges do
      // not darken, and the stored alpha is 127.
      const float outA = a + dst.a / 255.0f * (1.0f - a);
      auto ch = [&](std::uint8_t s, std::uint8_t d) {
        return static_cast<std::uint8_t>(outA > 0 ? (s * a + d * (dst.a / 255.0f) * (1.0f - a)) / outA
                                                  : 0.0f);
      };
      img.set(
          x, y,
          {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), static_cast<std::uint8_t>(outA * 255.0f)});
    }
}

void paintSolid(Image& img, const Sdf& shape, Rgba c) {
  paint(img, shape, [c](glm::vec2) { return c; });
}

// Vertical light-to-dark shading of a base colour inside a shape, with a darker rim.
void paintShaded(Image& img, const Sdf& shape, Rgba base, float rim) {
  // The whole shape goes down dark first; the lighter body painted next is smaller, and what stays
  // uncovered is the rim.
  paintSolid(img, shape, base.scaled(0.62f));
  const float h = static_cast<float>(img.height);
  // Adding `rim` to the distance shrinks the shape by that many pixels. The shading follows the
  // image's height, not the shape's: factor 1.18 at the top row, 0.82 at the bottom, so a small
  // shape shows just a part of the range.
  paint(
      img, [&](glm::vec2 p) { return shape(p) + rim; },
      [&](glm::vec2 p) { return base.scaled(1.18f - 0.36f * p.y / h); });
}

// Centres the text's surface on the image. Without a font the picture simply stays without its
// letter.
void letter(Image& img, TTF_Font* font, const std::string& text, Rgba colour) {
  if (font == nullptr || text.empty()) return;
  // Rendered in white because just the alpha is used below; the colour comes from `colour`.
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (s == nullptr) return;
  // In this format a little-endian machine stores the bytes as R, G, B, A, which is why alpha is
  // read from p[3].
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (rgba == nullptr) return;
  const int ox = (img.width - rgba->w) / 2;
  const int oy = (img.height - rgba->h) / 2;
  for (int y = 0; y < rgba->h; ++y)
    for (int x = 0; x < rgba->w; ++x) {
      // Rows are found through the pitch, as a surface may pad them.
      const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      const float a = p[3] / 255.0f * colour.a / 255.0f;
      if (a <= 0.0f) continue;
      // A soft dark shadow one pixel down keeps the letter readable on light metal.
      const Rgba shadow = img.at(ox + x, oy + y + 1);
      // Mixing towards black with the pixel's own alpha leaves transparent pixels transparent.
      // Rows must run downwards: the shadow falls on the row below before that row's letter pixels
      // are painted, so the letter covers it.
      img.set(ox + x, oy + y + 1, shadow.mix(Rgba{0, 0, 0, shadow.a}, a * 0.35f));
      const Rgba d = img.at(ox + x, oy + y);
      img.set(ox + x, oy + y, d.mix({colour.r, colour.g, colour.b, 255}, a));
    }
  SDL_FreeSurface(rgba);
}

enum class Kind { Coin, Gem, Ingot, Fish, Bone, Leaf, Key, Snow, Wood };

// `letter` points at a string literal, so nothing has to be freed.
struct CurrencyLook {
  Kind kind;
  Rgba colour;
  const char* letter;
};

// Takes an index into `currencyNames`. A number without a case or range here gets a grey coin with
// a question mark, so a new currency needs an entry in both places.
CurrencyLook lookOf(int i) {
  static const Rgba fishColours[7] = {Rgba::hex(0x3fb6e8), Rgba::hex(0xff8a3d), Rgba::hex(0xc86bfa),
                                      Rgba::hex(0x7ee081), Rgba::hex(0xff5d73), Rgba::hex(0xffd23f),
                                      Rgba::hex(0x5b8cff)};
  static const Rgba metals[7] = {Rgba::hex(0xb87333), Rgba::hex(0xc0c6cc), Rgba::hex(0xe8c547),
                                 Rgba::hex(0x7fa8b8), Rgba::hex(0x9b6fd0), Rgba::hex(0x4fc3a1),
                                 Rgba::hex(0xe0567a)};
  static const char* fishLetters[7] = {"1", "2", "3", "4", "5", "6", "7"};
  switch (i) {
    case 0:
      return {Kind::Coin, Rgba::hex(0xf5c542), "$"};
    case 1:
      return {Kind::Leaf, Rgba::hex(0x5cb85c), "F"};
    case 2:
      return {Kind::Gem, Rgba::hex(0xe0533d), "C"};
    case 10:
      return {Kind::Gem, Rgba::hex(0xff9b73), "c"};
    case 11:
      return {Kind::Gem, Rgba::hex(0x42d6f5), "H"};
    case 12:
      return {Kind::Key, Rgba::hex(0xf5c542), "K"};
    case 13:
      return {Kind::Key, Rgba::hex(0xe0533d), "K"};
    case 14:
      return {Kind::Key, Rgba::hex(0x3fb6e8), "K"};
    case 15:
      return {Kind::Snow, Rgba::hex(0xdff3ff), "*"};
    case 23:
      return {Kind::Bone, Rgba::hex(0xeee6d2), "b"};
    case 24:
      return {Kind::Bone, Rgba::hex(0xd9c9a3), "B"};
    case 25:
      return {Kind::Key, Rgba::hex(0xa05cc8), "O"};
    case 26:
      return {Kind::Wood, Rgba::hex(0x9c6b3f), "W"};
    default:
      break;
  }
  // Index 3 to 9 becomes 0 to 6, the seven entries of the tables; the ingots below do the same
  // from 16 to 22 and reuse the digits.
  if (i >= 3 && i <= 9) return {Kind::Fish, fishColours[i - 3], fishLetters[i - 3]};
  if (i >= 16 && i <= 22) return {Kind::Ingot, metals[i - 16], fishLetters[i - 16]};
  return {Kind::Coin, Rgba::hex(0xaaaaaa), "?"};
}

// `font` may be null. The letter is painted last, so that neither the shading nor the highlight
// covers it.
Image currencyIcon(int index, TTF_Font* font) {
  constexpr int s = 64;
  Image img(s, s);
  const CurrencyLook look = lookOf(index);
  const glm::vec2 c{s * 0.5f, s * 0.5f};
  Sdf shape;
  switch (look.kind) {
    case Kind::Coin:
      shape = circle(c, 28.0f);
      break;
    case Kind::Gem:
      // A turn of 30 degrees puts a corner at the top and the bottom.
      shape = regular(c, 29.0f, 6, pi / 6.0f);
      break;
    case Kind::Ingot:
      shape = polygon({{12, 16}, {52, 16}, {61, 50}, {3, 50}});
      break;
    case Kind::Fish:
      // Turning by half a step gives the octagon flat sides at the top, bottom, left and right.
      shape = regular(c, 28.0f, 8, pi / 8.0f);
      break;
    case Kind::Bone:
      shape = roundedBox(c, {27.0f, 16.0f}, 12.0f);
      break;
    case Kind::Leaf:
      shape = polygon({{32, 3}, {56, 26}, {50, 52}, {32, 61}, {14, 52}, {8, 26}});
      break;
    case Kind::Key:
      shape = roundedBox(c, {26.0f, 26.0f}, 9.0f);
      break;
    case Kind::Snow:
      shape = regular(c, 29.0f, 12, 0.0f);
      break;
    case Kind::Wood:
      shape = roundedBox(c, {28.0f, 20.0f}, 5.0f);
      break;
  }
  paintShaded(img, shape, look.colour, 4.0f);
  // A highlight in the upper left, as if lit from above.
  paint(img, circle({22.0f, 20.0f}, 7.0f), [](glm::vec2) { return Rgba{255, 255, 255, 70}; });
  // Weighted brightness picks a letter that contrasts with the icon: 0xf5c542 gives about 197 and
  // a dark letter, 0xe0533d about 123 and a white one.
  const bool light = look.colour.r * 0.3f + look.colour.g * 0.59f + look.colour.b * 0.11f > 150.0f;
  letter(img, font, look.letter, light ? Rgba::hex(0x3a2a10) : Rgba::hex(0xffffff));
  return img;
}

Image boatPicture() {
  Image img(64, 128);
  const Sdf hull =
      polygon({{32, 2}, {52, 30}, {60, 66}, {58, 118}, {48, 126}, {16, 126}, {6, 118}, {4, 66}, {12, 30}});
  paintShaded(img, hull, Rgba::hex(0xd64545), 4.0f);
  paintShaded(img, roundedBox({32, 78}, {15, 20}, 4), Rgba::hex(0xf2f2ee), 2.0f);
  paintSolid(img, roundedBox({32, 62}, {11, 3}, 1), Rgba::hex(0x3a6f9a));
  return img;
}

// The boat of each evolution tier, seen from above: a longer hull, a bigger cabin and a new colour
// per tier, and from the third tier a second deck and a mast, so that a new boat reads as new.
Image boatTierPicture(int tier) {
  struct Look {
    Rgba hull;
    float length;  // of 128
    float beam;    // half width, of 32
  };
  static const Look looks[] = {{Rgba::hex(0xd64545), 104, 22},
                               {Rgba::hex(0x2f7fd6), 112, 24},
                               {Rgba::hex(0x2e9e5b), 118, 26},
                               {Rgba::hex(0x8a6bd1), 122, 28},
                               {Rgba::hex(0xe0a020), 126, 30}};
  // Tiers count from 0 here, while the sprite names count from 1.
  const Look& l = looks[std::clamp(tier, 0, 4)];
  Image img(64, 128);
  // The stern stays at y = 126 and extra length moves the bow up: length 104 starts at 23, length
  // 126 at 1.
  const float top = 128 - l.length - 1, b = l.beam;
  const Sdf hull = polygon({{32, top}, {32 + b * 0.7f, top + 26}, {32 + b, top + 62}, {32 + b - 2, 120},
                            {32 + b * 0.55f, 126}, {32 - b * 0.55f, 126}, {32 - b + 2, 120}, {32 - b, top + 62},
                            {32 - b * 0.7f, top + 26}});
  paintShaded(img, hull, l.hull, 4.0f);
  // Half the cabin's height, from 14 at tier 0 to 22 at tier 4, around y = 86.
  const float cabin = 14.0f + 2.0f * static_cast<float>(tier);
  paintShaded(img, roundedBox({32, 86}, {b * 0.62f, cabin}, 4), Rgba::hex(0xf2f2ee), 2.0f);
  // The window follows the cabin's front edge: at tier 0 the cabin starts at 72 and the window is
  // centred on 76.
  paintSolid(img, roundedBox({32, 86 - cabin + 4}, {b * 0.45f, 3}, 1), Rgba::hex(0x3a6f9a));
  if (tier >= 2) paintShaded(img, roundedBox({32, 92}, {b * 0.4f, cabin * 0.5f}, 3), Rgba::hex(0xdadad2), 1.5f);
  // The mast and its crossbar start at tier 3; tier 2 has the second deck without them.
  if (tier >= 3) {
    paintSolid(img, circle({32, top + 40}, 4.0f), Rgba::hex(0x6b4a2b));
    paintSolid(img, roundedBox({32, top + 40}, {b * 0.8f, 1.5f}, 1), Rgba::hex(0x6b4a2b));
  }
  return img;
}

// A medal: a ribbon over a disc with a rim and a star; white, tinted by the tier's colour.
Image medalPicture() {
  constexpr int s = 96;
  Image img(s, s);
  // The ribbons come first because the disc, whose top is at y = 28, has to cover their lower ends
  // at 44.
  paintShaded(img, polygon({{30, 2}, {46, 2}, {48, 44}, {28, 44}}), Rgba{200, 200, 200, 255}, 2.0f);
  paintShaded(img, polygon({{50, 2}, {66, 2}, {68, 44}, {48, 44}}), Rgba{170, 170, 170, 255}, 2.0f);
  paintShaded(img, circle({48, 60}, 32.0f), Rgba{255, 255, 255, 255}, 3.0f);
  paintSolid(
      img, [](glm::vec2 p) { return std::abs(glm::length(p - glm::vec2(48, 60)) - 25.0f) - 2.0f; },
      Rgba{210, 210, 210, 255});
  std::vector<glm::vec2> star;
  for (int i = 0; i < 10; ++i) {
    // y grows downwards, so -pi/2 points up. Ten points, 36 degrees apart, alternate between the
    // outer and the inner radius.
    const float a = -pi / 2 + pi * static_cast<float>(i) / 5.0f;
    const float r = i % 2 == 0 ? 16.0f : 7.0f;
    star.push_back({48 + r * std::cos(a), 60 + r * std::sin(a)});
  }
  paintSolid(img, polygon(std::move(star)), Rgba{225, 225, 225, 255});
  return img;
}

// A five-pointed star, white, for levels and ranks.
Image starPicture() {
  constexpr int s = 64;
  Image img(s, s);
  std::vector<glm::vec2> star;
  for (int i = 0; i < 10; ++i) {
    const float a = -pi / 2 + pi * static_cast<float>(i) / 5.0f;
    const float r = i % 2 == 0 ? 30.0f : 12.5f;
    // Centred two pixels low: the top point reaches 30 up but the lower ones about 24 down, so the
    // star spans roughly 4 to 58 of 64.
    star.push_back({32 + r * std::cos(a), 34 + r * std::sin(a)});
  }
  paintShaded(img, polygon(std::move(star)), Rgba{255, 255, 255, 255}, 2.5f);
  return img;
}

Image fishPicture() {
  Image img(64, 96);
  // An ellipse measured by squeezing it to a circle. The distance is exact across the body but too
  // small along it, so the rim of 3 grows to about 5.7 pixels at the head.
  paintShaded(
      img,
      [](glm::vec2 p) { return glm::length((p - glm::vec2(32, 38)) / glm::vec2(18, 34)) * 18.0f - 18.0f; },
      Rgba::hex(0xf0f0f0), 3.0f);
  paintShaded(img, polygon({{32, 66}, {52, 92}, {12, 92}}), Rgba::hex(0xdcdcdc), 2.0f);
  paintSolid(img, circle({24, 18}, 3.0f), Rgba::hex(0x202020));
  paintSolid(img, circle({40, 18}, 3.0f), Rgba::hex(0x202020));
  return img;
}

// White pictures that widgets tint with their colour; the corners (a third of the size) keep
// their shape when sliced.
Image panelPicture(bool button) {
  // The rounding ends 24 pixels from the left and right edges, within the 32 pixel corner slices,
  // so stretching the middle does not distort it.
  constexpr int s = 96;
  Image img(s, s);
  const Sdf shape =
      roundedBox({s * 0.5f, s * 0.5f}, {s * 0.5f - 2, s * 0.5f - (button ? 4.0f : 2.0f)}, 22.0f);
  if (button) {
    // A darker lip under the button reads as a pressable edge.
    paintSolid(img, roundedBox({s * 0.5f, s * 0.5f + 3}, {s * 0.5f - 2, s * 0.5f - 5}, 22.0f),
               Rgba{150, 150, 150, 255});
    // Sampling two pixels lower moves the face up by two: it covers y 2 to 90 while the lip
    // reaches 94, which leaves four pixels of lip in view.
    paint(
        img, [&](glm::vec2 p) { return shape(p - glm::vec2(0, -2)); },
        [](glm::vec2 p) {
          return Rgba{255, 255, 255, 255}.scaled(1.0f - 0.12f * p.y / s);
        });
  } else {
    paintSolid(img, shape, Rgba{225, 230, 236, 255});
    paintSolid(
        img, [&](glm::vec2 p) { return shape(p) + 3.0f; }, Rgba{255, 255, 255, 255});
  }
  return img;
}

// A fingertip on the screen, for the hints that show a gesture: a white pad in a faint ring.
Image handPicture() {
  constexpr int s = 96;
  Image img(s, s);
  const glm::vec2 c{s * 0.5f, s * 0.5f};
  paintSolid(img, band(c, 40.0f, 4.0f), Rgba{255, 255, 255, 110});
  // The shadow is one pixel larger and three lower than the pad painted over it, so it shows
  // mainly underneath.
  paintSolid(img, circle(c + glm::vec2(0, 3), 25.0f), Rgba{0, 0, 0, 70});
  paintSolid(img, circle(c, 24.0f), Rgba{255, 255, 255, 255});
  return img;
}

// A white ring that widgets tint and fill radially: the catch's progress on a hooked fish, the
// boat's fuel gauge. The band runs from 0.73 of the radius to the edge (the gauges fill that band),
// thick enough to read at 30 pixels.
Image ringPicture() {
  constexpr int s = 64;
  Image img(s, s);
  const glm::vec2 c{s * 0.5f, s * 0.5f};
  // Spans 23.5 to 31.5 of the 32 pixel radius; the last half pixel leaves room for the soft edge.
  paintSolid(img, band(c, 27.5f, 4.0f), Rgba{255, 255, 255, 255});
  return img;
}

Image particlePicture() {
  Image img(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - glm::vec2(16.0f)) / 16.0f;
      const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      // Squaring makes the glow fall off quickly: halfway out the alpha is 63, not 127. The colour
      // stays white even at alpha 0, so scaling with a filter brings in no dark fringe.
      img.set(x, y, {255, 255, 255, static_cast<std::uint8_t>(255.0f * a * a)});
    }
  return img;
}

}  // namespace

// A name's position is its number, which also forms the sprite name and selects the look. Append
// new names; inserting or reordering would shift the icons.
const std::vector<std::string>& currencyNames() {
  static const std::vector<std::string> names = {
      "Money",        "Fertilizer",     "Caviar",         "SpecialFish1", "SpecialFish2", "SpecialFish3",
      "SpecialFish4", "SpecialFish5",   "SpecialFish6",   "SpecialFish7", "MiniCaviar",   "HardCurrency",
      "KeyMoney",     "KeyCaviar",      "KeySpecialFish", "SnowFlake",    "Metall1",      "Metall2",
      "Metall3",      "Metall4",        "Metall5",        "Metall6",      "Metall7",      "BoneMinion",
      "BoneBoss",     "OctopusBossKey", "BrushWood"};
  return names;
}

std::vector<GeneratedSprite> generateSprites() {
  // A failed start or a missing font is not fatal: the pictures are still made, without letters.
  const bool ttf = TTF_Init() == 0;
  TTF_Font* font = ttf ? TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 28) : nullptr;
  if (font == nullptr) log::warning("sprites: no font, currency icons get no letters");
  std::vector<GeneratedSprite> out;
  for (std::size_t i = 0; i < currencyNames().size(); ++i)
    // Keyed by the currency's saved number, which never changes.
    out.push_back({"currency_" + std::to_string(i), currencyIcon(static_cast<int>(i), font)});
  out.push_back({"boat", boatPicture()});
  out.push_back({"fish", fishPicture()});
  out.push_back({"button", panelPicture(true)});
  out.push_back({"panel", panelPicture(false)});
  out.push_back({"particle", particlePicture()});
  out.push_back({"hand", handPicture()});
  out.push_back({"ring", ringPicture()});
  // The names count from 1, so tier 0 becomes boat_1.
  for (int tier = 0; tier < 5; ++tier) out.push_back({"boat_" + std::to_string(tier + 1), boatTierPicture(tier)});
  // The boat on the sea, seen from above: the icon set draws its boats from the side, so the hulls
  // of the world keep these pictures while the shop shows the set's boats.
  for (int tier = 0; tier < 5; ++tier) out.push_back({"hull_" + std::to_string(tier + 1), boatTierPicture(tier)});
  out.push_back({"medal", medalPicture()});
  out.push_back({"star", starPicture()});
  // The font must be closed before the library shuts down, and the shutdown is paired with a
  // successful start.
  if (font != nullptr) TTF_CloseFont(font);
  if (ttf) TTF_Quit();
  return out;
}

// Draws the whole set anew at each call. The file names are the sprite name plus ".png", the form
// in which `SpriteLibrary` looks them up; the folder is not created by this function.
std::vector<std::filesystem::path> writeSprites(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> written;
  for (const GeneratedSprite& s : generateSprites()) {
    written.push_back(folder / (s.name + ".png"));
    writePng(written.back(), s.image);
  }
  return written;
}

}  // namespace dh::render
