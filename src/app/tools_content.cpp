/*
 * Registers the tools that generate content: the art tool, and the sound and sprite writers, which
 * share one helper. The helper binds a writer function to a subcommand; when that runs, it settles
 * the target folder, calls the writer and prints each path it returns. Any standard exception from
 * a writer becomes a usage error.
 */
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/render/sprite_generator.hpp"

namespace dh::app {

namespace {

using Writer = std::function<std::vector<std::filesystem::path>(const std::filesystem::path&)>;

// A tool that writes generated files into a folder of the content (or --out) and lists them.
void addWriterTool(CLI::App& tools, const std::string& name, const std::string& help,
                   const std::string& folder, Writer write) {
  // Shared with the callback, because parsing fills it after this function has returned.
  auto outDir = std::make_shared<std::string>();
  CLI::App* tool = tools.add_subcommand(name, help);
  tool->add_option("--out", *outDir, "folder to write (default: the content's " + folder + "/)")
      ->type_name("DIR");
  tool->callback([outDir, folder, write = std::move(write)] {
    // The content folder is asked for when the tool runs, not at registration; an empty --out
    // means the default.
    const std::filesystem::path dir =
        outDir->empty() ? contentDirectory() / folder : std::filesystem::path(*outDir);
    try {
      for (const auto& f : write(dir)) std::printf("%s\n", f.string().c_str());
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
  });
}

}  // namespace

void addArtTool(CLI::App& tools);  // tools_art.cpp

void addContentTools(CLI::App& tools) {
  addArtTool(tools);
  addWriterTool(tools, "sounds", "synthesise the game's sound clips into content/sounds/", "sounds",
                [](const std::filesystem::path& dir) { return audio::writeGameSounds(dir); });
  addWriterTool(tools, "sprites", "draw the game's icons and pictures into content/sprites/", "sprites",
                [](const std::filesystem::path& dir) { return render::writeSprites(dir); });
}

}  // namespace dh::app
