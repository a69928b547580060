#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/render/sprite_generator.hpp"

namespace dh::app {

void addContentTools(CLI::App& tools) {
  auto soundsDir = std::make_shared<std::string>();
  CLI::App* sounds = tools.add_subcommand("sounds", "synthesise the game's sound clips into content/sounds/");
  sounds->add_option("--out", *soundsDir, "folder to write (default: the content's sounds/)")->type_name("DIR");
  sounds->callback([soundsDir] {
    const std::filesystem::path dir = soundsDir->empty() ? contentDirectory() / "sounds" : std::filesystem::path(*soundsDir);
    try {
      for (const auto& f : audio::writeGameSounds(dir)) std::printf("%s\n", f.string().c_str());
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
  });

  auto spritesDir = std::make_shared<std::string>();
  CLI::App* sprites = tools.add_subcommand("sprites", "draw the game's icons and pictures into content/sprites/");
  sprites->add_option("--out", *spritesDir, "folder to write (default: the content's sprites/)")->type_name("DIR");
  sprites->callback([spritesDir] {
    const std::filesystem::path dir = spritesDir->empty() ? contentDirectory() / "sprites" : std::filesystem::path(*spritesDir);
    try {
      for (const auto& f : render::writeSprites(dir)) std::printf("%s\n", f.string().c_str());
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
  });
}

}  // namespace dh::app
