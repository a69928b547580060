#pragma once
// `deephaul sim --playtest`: a bot that plays the real game headless through the player's own
// inputs (joystick axes, clicks on widgets found by their path) and reports how the progression
// feels. It reads the game's state to decide, and never writes it.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace dh::app {

struct PlaytestOptions {
  bool enabled = false;
  std::string report;  // JSON report file; empty: none
  std::string chart;   // PNG chart file; empty: none
};

struct PlaytestRun {
  double seconds = 600.0;
  std::uint64_t seed = 1;
  std::filesystem::path content;
  bool noSave = false;
  int workers = 1;                  // the fish movement's worker threads (0: one per core)
  std::optional<double> startTime;  // pin the device clock (seconds since 1970); it follows game time
};

// Adds --playtest, --report and --chart to the sim command.
void addPlaytestOptions(CLI::App& sim, PlaytestOptions& options);
// Plays `run.seconds` of game time on the data folder's progress; writes the report and chart.
void runPlaytest(const PlaytestOptions& options, const PlaytestRun& run);

}  // namespace dh::app
