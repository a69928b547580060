#include <cstdio>

#include "app/commands.hpp"

namespace dh::app {

void addPlayCommand(CLI::App& app) {
  CLI::App* play = app.add_subcommand("play", "play the game in a window (the default)");
  play->callback([] {
    std::fprintf(stderr, "deephaul: the window is not part of this build yet; try `deephaul sim`\n");
    exitCode() = 1;
  });
}

}  // namespace dh::app
