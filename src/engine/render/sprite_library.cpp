#include "engine/render/sprite_library.hpp"

#include <exception>
#include <system_error>

#include "engine/core/log.hpp"

namespace dh::render {

SpriteLibrary::SpriteLibrary(Renderer& renderer, std::filesystem::path folder)
    : SpriteLibrary(renderer, std::vector<std::filesystem::path>{std::move(folder)}) {}

SpriteLibrary::SpriteLibrary(Renderer& renderer, std::vector<std::filesystem::path> folders)
    : renderer_(renderer), folders_(std::move(folders)) {}

TextureId SpriteLibrary::get(const std::string& name) {
  if (name.empty()) return TextureId::none;
  if (auto it = textures_.find(name); it != textures_.end()) return it->second.id;
  // A name is a file stem: nothing that would leave the folders.
  Entry entry;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.starts_with('.')) {
    log::warning("sprite '{}': not a picture's name", name);
    textures_.emplace(name, entry);
    return entry.id;
  }
  std::string why = "no picture in the art or sprites folders";
  for (const std::filesystem::path& folder : folders_) {
    const std::filesystem::path file = folder / (name + ".png");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    try {
      entry.id = renderer_.loadTexture(file);
      entry.file = file;
      break;
    } catch (const std::exception& e) {
      // A damaged picture in the art folder leaves the generated one to show.
      why = e.what();
    }
  }
  // A kind without a picture of its own shows its family's ("fish_sprat" as "fish") rather than a
  // bare rectangle: the art folder may be missing on a machine that never ran the setup.
  if (entry.id == TextureId::none) {
    if (const std::size_t cut = name.rfind('_'); cut != std::string::npos && cut > 0) {
      const std::string family = name.substr(0, cut);
      entry.id = get(family);
      entry.file = sourceOf(family);
      if (entry.id != TextureId::none) why = "drawn as '" + family + "'";
    }
    log::warning("sprite '{}': {}", name, why);
  }
  textures_.emplace(name, entry);
  return entry.id;
}

void SpriteLibrary::add(const std::string& name, const Image& image) {
  textures_[name] = Entry{renderer_.createTexture(image), {}};
}

std::filesystem::path SpriteLibrary::sourceOf(const std::string& name) const {
  const auto it = textures_.find(name);
  return it == textures_.end() ? std::filesystem::path{} : it->second.file;
}

}  // namespace dh::render
