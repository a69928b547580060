#pragma once
// The subcommands of the one `deephaul` binary. Each file adds its own; main.cpp runs them.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/ads/ad_service.hpp"

namespace dh {
class KeyValueStore;
class SceneGraph;
class SceneLoadOperation;
class SceneManager;
namespace ui {
class Widget;
}
}  // namespace dh

namespace dh::app {

// Options every subcommand can read.
struct GlobalOptions {
  std::string dataDir;  // empty: $XDG_DATA_HOME/deephaul or ~/.local/share/deephaul
  std::string culture;  // empty: from LC_ALL / LC_NUMERIC / LANG
  std::string remoteConfig;  // empty: remote_config.json of the data folder, else content's
};

// A bad argument or file found while running a command: main prints it in one line and exits 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Checks of the command line's numbers on the text as typed, before CLI11 converts it: plain decimal
// only ("", "0x10", "1e3" for a whole number are refused) within [lo, hi]. A refusal is a UsageError
// that names the option and the range ("--frames must be a whole number from 0 to 10, not \"x\"").
// They add nothing to the option's type name in --help.
CLI::Validator wholeNumber(std::string option, long long lo, long long hi, std::string range = {});
CLI::Validator seedNumber(std::string option);  // 0 to 2^64 - 1
// `range` says it in words: "a number from 0 to 10000000".
CLI::Validator finiteNumber(std::string option, double lo, double hi, std::string range);
// A path option that was given must not be empty (an empty --data-dir would be the home folder).
CLI::Validator nonEmptyPath(std::string option);
// The device clock can be pinned anywhere from the year 1 to the year 9999 (UTC).
inline constexpr double firstClockSecond = -62135596800.0;  // 0001-01-01T00:00:00Z
inline constexpr double lastClockSecond = 253402300799.0;   // 9999-12-31T23:59:59Z

// The command's exit status; commands set it from their callbacks.
int& exitCode();
GlobalOptions& globalOptions();

// Where the device store lives (the option, else the user's data directory).
std::filesystem::path dataDirectory();
// The content folder: DEEPHAUL_CONTENT if set, else the source tree's content/.
std::filesystem::path contentDirectory();
// The pictures drawn from the open icon set at build time: DEEPHAUL_ART if set, else the build's art/.
std::filesystem::path artDirectory();
// Refuses a content folder the game cannot start from (missing, or without its start scene
// boot.json) with one line, rather than the errors that would follow from it.
void checkGameContent(const std::filesystem::path& content);

// Where the start of the game stands: whether a boot loader's scene is still loading or the
// loading screen still shows, and the first of its loads that failed (a walk over the whole graph).
struct BootState {
  bool loading = false;
  const SceneLoadOperation* failed = nullptr;
};
BootState bootState(const SceneGraph& graph);
// The first scene load a boot loader started that failed, if any, and its one-line report.
const SceneLoadOperation* failedSceneLoad(const SceneGraph& graph);
void reportFailedScene(const SceneLoadOperation& failed);
// The same for a headless run's frame loop: looks at the boot loaders only in a frame in which a
// load ended, since a load can fail only then.
class FailedLoadWatch {
 public:
  [[nodiscard]] const SceneLoadOperation* check(const SceneManager& scenes);

 private:
  std::uint64_t seen_ = 0;
};
// What a headless run (sim, the playtest) plays on, for as long as it lives: the data folder's
// progress (or memory only), the fish movement's workers and, when given, a device clock pinned at
// `startTime` seconds since 1970 (the run advances it with the game's time). All put back at the end.
class HeadlessSetup {
 public:
  HeadlessSetup(bool noSave, int workers, std::optional<double> startTime);
  ~HeadlessSetup();
  HeadlessSetup(const HeadlessSetup&) = delete;
  HeadlessSetup& operator=(const HeadlessSetup&) = delete;

 private:
  std::unique_ptr<KeyValueStore> storage_;
};

// The --ads option of `play` and `sim`, and the ad service it picks once the store is open: the
// option (saved), else the saved choice, else `local` in the window and `none` headless.
void addAdsOption(CLI::App& command);
// The option when given (it is saved), else the saved choice, else `fallback`; a saved choice that
// is neither "none" nor "local" is logged, kept under "adService.bad" and forgotten.
ads::AdServiceKind chosenAdService(ads::AdServiceKind fallback);
void startAdService(bool headless, bool scripted = false);
void stopAdService();
void forgetAdsOption();  // tests run several commands in one process

// The widget at `path` below `root` ("Screen/Lose/Button"; the root's own name may lead), or null.
ui::Widget* findWidget(ui::Widget& root, const std::string& path);

// Registers every scene type the game's content names (boot, drift, render parts, the placeholders).
void registerContentTypes();
void addPlayCommand(CLI::App& app);
void addSimCommand(CLI::App& app);
void addToolsCommand(CLI::App& app);

// Groups of `deephaul tools ...`, each in its own file.
void addEconomyTools(CLI::App& tools);
void addContentTools(CLI::App& tools);
void addWorldTools(CLI::App& tools);  // content check, map, save (tools_world.cpp)
void addMineTools(CLI::App& tools);   // mine kinds, the income estimate (tools_mines.cpp)
void addWinterTools(CLI::App& tools);  // bake-temperature, temperature (tools_winter.cpp)
void addAnalyticsTools(CLI::App& tools);  // the analytics log's summary (tools_analytics.cpp)

}  // namespace dh::app
