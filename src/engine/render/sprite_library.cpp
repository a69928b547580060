#include "engine/render/sprite_library.hpp"

#include <exception>

#include "engine/core/log.hpp"

namespace dh::render {

SpriteLibrary::SpriteLibrary(Renderer& renderer, std::filesystem::path folder)
    : renderer_(renderer), folder_(std::move(folder)) {}

TextureId SpriteLibrary::get(const std::string& name) {
  if (name.empty()) return TextureId::none;
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  TextureId id = TextureId::none;
  const std::filesystem::path file = folder_ / (name + ".png");
  try {
    id = renderer_.loadTexture(file);
  } catch (const std::exception& e) {
    log::warning("sprite '{}': {}", name, e.what());
  }
  textures_.emplace(name, id);
  return id;
}

void SpriteLibrary::add(const std::string& name, const Image& image) {
  textures_[name] = renderer_.createTexture(image);
}

}  // namespace dh::render
