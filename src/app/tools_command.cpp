/*
 * Creates the `tools` command, lets six functions extend it with their own tools, and demands
 * exactly one subcommand per run.
 */
#include "app/commands.hpp"

namespace dh::app {

void addToolsCommand(CLI::App& app) {
  CLI::App* tools = app.add_subcommand("tools", "designer tools: the economy's numbers, content generation, the content check, the sea map, the saved progress");
  tools->require_subcommand(1);
  addEconomyTools(*tools);
  addContentTools(*tools);
  addWorldTools(*tools);
  addMineTools(*tools);
  addWinterTools(*tools);
  addAnalyticsTools(*tools);
}

}  // namespace dh::app
