#pragma once
// Pictures by name, as widgets and visuals refer to them ("button", "currency_0" for Money): loaded
// on first use and kept for the renderer's life. A name is looked up in the folders in order: the
// build's art folder (the open icon set, drawn by `tools art` from content/art.json) comes first,
// the content's sprites folder (our generated pictures) after it, so a generated picture shows only
// where the set has none.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.hpp"

namespace dh::render {

class SpriteLibrary {
 public:
  SpriteLibrary(Renderer& renderer, std::filesystem::path folder);
  SpriteLibrary(Renderer& renderer, std::vector<std::filesystem::path> folders);

  // TextureId::none for an empty name; a name without a file in any folder is logged once and drawn
  // as a plain rectangle from then on.
  [[nodiscard]] TextureId get(const std::string& name);
  // Register a picture made in memory under a name (tests, tools).
  void add(const std::string& name, const Image& image);
  // The file a name was loaded from (empty when none): which folder served it.
  [[nodiscard]] std::filesystem::path sourceOf(const std::string& name) const;

 private:
  Renderer& renderer_;
  std::vector<std::filesystem::path> folders_;
  struct Entry {
    TextureId id = TextureId::none;
    std::filesystem::path file;
  };
  std::unordered_map<std::string, Entry> textures_;
};

}  // namespace dh::render
