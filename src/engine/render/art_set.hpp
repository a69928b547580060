#pragma once
// The game's pictures from an open icon set. content/art.json says which of our sprite names is
// drawn from which icon of the set (turned, mirrored, recoloured, cropped), and at what size; the
// set is an Iconify JSON file (one SVG body per icon name, plus aliases). `svgOf` writes the SVG
// of one row, which the build rasterises into the art folder the sprite library reads first.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

namespace dh::render {

// Any refusal of the table or the set: names the file, the row and the field.
struct ArtError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ArtRow {
  std::string sprite;          // our name, also the file stem: letters a-z, digits, '_'
  std::string icon;            // the set's name: letters a-z, digits, '-'
  int size = 64;               // pixels of the picture's longer side, 8 .. 1024
  int turn = 0;                // clockwise degrees, 0 / 90 / 180 / 270: world pictures face their top
  bool flip = false;           // mirrored left-right before turning
  float hue = 0.0f;            // degrees the colours turn round the colour wheel, -360 .. 360
  float saturation = 1.0f;     // 0 grey, 1 as drawn, up to 4
  std::optional<glm::vec4> crop;  // x, y, width, height in the icon's own units (drops the water under boats)
};

struct ArtTable {
  std::string set;  // the Iconify set's prefix ("fluent-emoji-flat")
  std::vector<ArtRow> rows;
};

// `what` names the file in messages. Two rows with one sprite name are refused.
[[nodiscard]] ArtTable readArtTable(std::string_view text, std::string_view what);

class IconSet {
 public:
  // Throws ArtError (bad JSON, no "icons", an icon without a text body).
  [[nodiscard]] static IconSet parse(std::string_view text, std::string_view what);

  [[nodiscard]] const std::string& prefix() const { return prefix_; }
  // An icon or an alias of one (whose parents all exist).
  [[nodiscard]] bool has(const std::string& name) const;
  // The whole SVG document of a row; throws ArtError when the set lacks its icon.
  [[nodiscard]] std::string svgOf(const ArtRow& row) const;

 private:
  struct Icon {
    std::string body;
    float left = 0.0f, top = 0.0f, width = 16.0f, height = 16.0f;
    int rotate = 0;  // quarter turns clockwise
    bool hFlip = false;
  };
  struct Alias {
    std::string parent;
    int rotate = 0;
    bool hFlip = false;
  };
  // The icon behind a name with the alias chain's turns folded in; nullopt when missing or a loop.
  [[nodiscard]] std::optional<Icon> resolve(const std::string& name) const;

  std::string prefix_;
  std::unordered_map<std::string, Icon> icons_;
  std::unordered_map<std::string, Alias> aliases_;
};

}  // namespace dh::render
