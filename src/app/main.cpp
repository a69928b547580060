#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.hpp"
#include "engine/core/culture.hpp"

namespace dh::app {

namespace {

bool isWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

// CLI11 takes "-inf", "-nan" and "-.5" for clusters of short options. None of ours looks like that,
// so such an argument is a negative number: a leading space keeps it a value, and the tools' number
// readers skip it.
std::vector<std::string> argumentsOf(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = argc - 1; i >= 1; --i) {  // CLI11 wants them in reverse order
    std::string a = argv[i];
    const std::string_view rest = std::string_view(a).substr(a.empty() ? 0 : 1);
    const bool negativeNumber =
        a.size() >= 2 && a[0] == '-' &&
        (isWord(rest, "inf") || isWord(rest, "infinity") || isWord(rest, "nan") ||
         (rest[0] == '.' && rest.size() > 1 && std::isdigit(static_cast<unsigned char>(rest[1]))));
    if (negativeNumber) a.insert(0, " ");
    // "--data-dir=" gives an empty value, as `--data-dir ""` does; CLI11 would take the next word.
    if (a.size() > 3 && a.starts_with("--") && a.back() == '=') {
      a.pop_back();
      args.emplace_back();
    }
    args.push_back(std::move(a));
  }
  return args;
}

}  // namespace

}  // namespace dh::app

int main(int argc, char** argv) {
  using namespace dh::app;
  CLI::App app{"Deep Haul: an incremental boat-fishing game", "deephaul"};
  app.require_subcommand(0, 1);
  // Options of the whole program are taken after the subcommand too (`deephaul sim --data-dir D`),
  // as people type them; subcommands inherit this when they are added.
  app.fallthrough();
  app.add_option("--data-dir", globalOptions().dataDir,
                 "folder of the saved progress (default: $XDG_DATA_HOME/deephaul, else "
                 "~/.local/share/deephaul)")
      ->type_name("DIR")
      ->check(nonEmptyPath("--data-dir"));
  app.add_option("--remote-config", globalOptions().remoteConfig,
                 "file of the A/B tests' remote values (default: remote_config.json of the data folder, "
                 "else the game's own)")
      ->type_name("FILE")
      ->check(nonEmptyPath("--remote-config"));
  app.add_option("--culture", globalOptions().culture,
                 "number culture, e.g. de-DE (default: from the environment)")
      ->type_name("NAME");

  app.footer(
      "Folders and environment:\n"
      "  saved progress   --data-dir DIR, else $XDG_DATA_HOME/deephaul, else ~/.local/share/deephaul\n"
      "  content          sim/tools --content DIR, else $DEEPHAUL_CONTENT, else the game's content/\n"
      "  DEEPHAUL_RENDER_DRIVER   the window's render driver when play --renderer is not given\n"
      "  DEEPHAUL_LOG=debug       also log the game's own trace lines\n"
      "Each subcommand has its own --help (deephaul sim --help, deephaul tools map --help).");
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
    std::vector<std::string> args = argumentsOf(argc, argv);
    app.parse(args);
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
  } catch (const std::exception& e) {
    // Whatever a command did not foresee still ends in one line and a failing status, not an abort.
    std::fprintf(stderr, "deephaul: %s\n", e.what());
    return 1;
  }
  return exitCode();
}
