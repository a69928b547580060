// The art table (content/art.json) and an icon set: any bytes are read or refused with one
// ArtError; what is read makes an SVG for every row, or refuses a row whose icon is missing.
#include <string_view>

#include "engine/render/art_set.hpp"
#include "fuzz_targets.hpp"

namespace dh::fuzz {

void fuzzArt(const std::uint8_t* data, std::size_t size) {
  prepare();
  if (size == 0) return;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first byte: 0 a table against a small set, otherwise a set with a few rows drawn from it.
  static const char* const smallSet =
      R"({"prefix": "s", "icons": {"fish": {"body": "<path d='M0 0h4v4z'/>", "width": 24}},
          "aliases": {"left": {"parent": "fish", "hFlip": true, "rotate": 3}}})";
  try {
    if (data[0] == 0) {
      const render::ArtTable table = render::readArtTable(text, "fuzz.json");
      const render::IconSet set = render::IconSet::parse(smallSet, "set.json");
      for (const render::ArtRow& row : table.rows) {
        try {
          (void)set.svgOf(row);
        } catch (const render::ArtError&) {
        }
      }
      return;
    }
    const render::IconSet set = render::IconSet::parse(text, "fuzz.json");
    for (const char* name : {"fish", "a", "b", "left"}) {
      render::ArtRow row;
      row.sprite = "x";
      row.icon = name;
      row.turn = 90 * (data[0] % 4);
      row.flip = (data[0] & 4) != 0;
      row.hue = (data[0] & 8) != 0 ? 30.0f : 0.0f;
      try {
        (void)set.svgOf(row);
      } catch (const render::ArtError&) {
      }
    }
  } catch (const render::ArtError&) {
  }
}

}  // namespace dh::fuzz
