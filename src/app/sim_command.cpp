#include <cstdio>

#include "app/commands.hpp"

namespace dh::app {

void addSimCommand(CLI::App& app) {
  CLI::App* sim = app.add_subcommand("sim", "play the scene headless and print a summary");
  sim->callback([] {
    std::fprintf(stderr, "deephaul: the headless runtime is not part of this build yet\n");
    exitCode() = 1;
  });
}

}  // namespace dh::app
