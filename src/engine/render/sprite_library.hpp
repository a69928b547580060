#pragma once
// Pictures by name, as widgets and visuals refer to them ("button", "currency_0" for Money): loaded from
// the content's sprites folder on first use and kept for the renderer's life.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/renderer.hpp"

namespace dh::render {

class SpriteLibrary {
 public:
  SpriteLibrary(Renderer& renderer, std::filesystem::path folder);

  // TextureId::none for an empty name; a name without a file is logged once and drawn as a plain
  // rectangle from then on.
  [[nodiscard]] TextureId get(const std::string& name);
  // Register a picture made in memory under a name (tests, tools).
  void add(const std::string& name, const Image& image);

 private:
  Renderer& renderer_;
  std::filesystem::path folder_;
  std::unordered_map<std::string, TextureId> textures_;
};

}  // namespace dh::render
