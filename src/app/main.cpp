#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "app/commands.hpp"
#include "engine/core/culture.hpp"

namespace dh::app {

int& exitCode() {
  static int code = 0;
  return code;
}

GlobalOptions& globalOptions() {
  static GlobalOptions options;
  return options;
}

std::filesystem::path dataDirectory() {
  if (!globalOptions().dataDir.empty()) return globalOptions().dataDir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    return std::filesystem::path(xdg) / "deephaul";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::filesystem::path(home) / ".local" / "share" / "deephaul";
  return std::filesystem::current_path() / ".deephaul";
}

std::filesystem::path contentDirectory() {
  if (const char* env = std::getenv("DEEPHAUL_CONTENT"); env != nullptr && *env != '\0') return env;
  return DEEPHAUL_CONTENT_DIR;
}

}  // namespace dh::app

int main(int argc, char** argv) {
  using namespace dh::app;
  CLI::App app{"Deep Haul: an incremental boat-fishing game", "deephaul"};
  app.require_subcommand(0, 1);
  app.add_option("--data-dir", globalOptions().dataDir, "folder of the saved progress")->type_name("DIR");
  app.add_option("--culture", globalOptions().culture,
                 "number culture, e.g. de-DE (default: from the environment)")
      ->type_name("NAME");

  app.add_subcommand("version", "print the version")->callback([] {
    std::printf("deephaul %s\n", DEEPHAUL_VERSION);
  });
  addPlayCommand(app);
  addSimCommand(app);
  addToolsCommand(app);
  // Before any subcommand runs, so that every number text of the run uses the chosen culture.
  app.parse_complete_callback([] {
    const std::string& culture = globalOptions().culture;
    if (culture.empty()) return;
    try {
      dh::Culture::setCurrent(culture);
    } catch (const std::invalid_argument&) {
      throw UsageError("unknown culture \"" + culture + "\" (try e.g. en-US, de-DE, fr-FR)");
    }
  });

  try {
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) {
      // Like a double-click: no subcommand means play.
      app.get_subcommand("play")->parse(std::vector<std::string>{});
    }
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "deephaul: %s (see deephaul --help)\n", e.what());
    return 2;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "deephaul: %s\n", e.what());
    return 2;
  }
  return exitCode();
}
