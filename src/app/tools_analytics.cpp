// `deephaul tools analytics`: a summary of the local analytics log of a data folder.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/analytics_setup.hpp"
#include "app/commands.hpp"
#include "engine/core/json.hpp"
#include "game/analytics/local_event_log.hpp"
#include "game/analytics/play_time_system.hpp"

namespace dh::app {

namespace fs = std::filesystem;

namespace {

// The log's files, oldest first: the rotated ones (highest number first), then the current one.
std::vector<fs::path> logFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  const fs::path current = folder / std::string(game::LocalEventLog::kFileName);
  // Numbers are tried one by one from 64 down, so gaps do no harm: with .3 and .1 present, the
  // list is .3, .1, then the current file. A file numbered above 64 is not read. The error_code
  // form of exists makes a failed lookup count as absent instead of throwing.
  for (int i = 64; i >= 1; --i) {
    fs::path rotated = current;
    rotated += "." + std::to_string(i);
    std::error_code ec;
    if (fs::exists(rotated, ec)) files.push_back(rotated);
  }
  std::error_code ec;
  if (fs::exists(current, ec)) files.push_back(current);
  return files;
}

// Makes one pass over the lines of all files, oldest file first. The funnel order and the last
// reported minute both depend on that order, since they take the first and the last occurrence as
// they meet them.
void summarise(const fs::path& data) {
  const fs::path folder = AnalyticsSetup::logFolder(data);
  const std::vector<fs::path> files = logFiles(folder);
  if (files.empty()) {
    fmt::print("no analytics log in {} (nothing is written before the consent is accepted)\n", folder.string());
    return;
  }
  std::map<std::string, long> counts;
  std::vector<std::string> funnel;     // funnel steps in the order they were first reached
  long lines = 0;
  long unreadable = 0;
  int lastMinute = -1;
  std::vector<std::string> milestones;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      // Counts every non-empty line, the unreadable ones included, so the events listed below add
      // up to lines minus unreadable.
      ++lines;
      std::string event;
      nlohmann::json data;
      try {
        const nlohmann::json j = json::parse(line, file.string());
        // A valid JSON line without a string "event" is thrown into the same handler as broken
        // JSON, so both are counted once as unreadable and skipped.
        if (!j.is_object() || !j.contains("event") || !j["event"].is_string()) throw json::ParseError("", "no event");
        event = j["event"].get<std::string>();
        if (j.contains("data")) data = j["data"];
      } catch (const json::ParseError&) {
        ++unreadable;
        continue;
      }
      ++counts[event];
      // A funnel step: the consent, or an onboarding event's step key.
      if (event == "AcceptGDPR" && std::find(funnel.begin(), funnel.end(), event) == funnel.end())
        funnel.push_back(event);
      // The step is the key, not its value. New keys of one event are added in the JSON object's
      // key order, which is alphabetical.
      if (event == "Onboarding" && data.is_object())
        for (auto it = data.begin(); it != data.end(); ++it)
          if (std::find(funnel.begin(), funnel.end(), it.key()) == funnel.end()) funnel.push_back(it.key());
      // The latest report wins, not the highest: 12 followed by 3 in the log prints 3.
      if (event == "playTime" && data.is_object() && data.contains("playTime") && data["playTime"].is_number_integer())
        lastMinute = data["playTime"].get<int>();
      if (event.rfind("PlayTime_", 0) == 0) milestones.push_back(event);
    }
  }
  fmt::print("analytics log   {} ({} file{}, {} line{})\n", folder.string(), files.size(), files.size() == 1 ? "" : "s",
             lines, lines == 1 ? "" : "s");
  if (unreadable > 0) fmt::print("unreadable      {} line{} skipped\n", unreadable, unreadable == 1 ? "" : "s");
  fmt::print("\nevents by count\n");
  std::vector<std::pair<std::string, long>> sorted(counts.begin(), counts.end());
  // The map hands over its entries by name and the stable sort keeps that for ties: A 2, B 5, C 2
  // prints as B, A, C.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [name, n] : sorted) fmt::print("  {:<40} {}\n", name, n);
  fmt::print("\nonboarding funnel (first time each step was reached)\n");
  for (const std::string& step : funnel) fmt::print("  {}\n", step);
  if (funnel.empty()) fmt::print("  none recorded\n");
  fmt::print("\nplay time\n");
  fmt::print("  last minute reported  {}\n", lastMinute < 0 ? std::string("none") : std::to_string(lastMinute));
  for (int minutes : game::PlayTimeSystem::kMilestoneMinutes) {
    // Only an exact name counts as reached; a PlayTime_ event with another number shows up in the
    // counts alone.
    const std::string name = "PlayTime_" + std::to_string(minutes);
    const bool reached = std::find(milestones.begin(), milestones.end(), name) != milestones.end();
    fmt::print("  {:<21} {}\n", name, reached ? "reached" : "-");
  }
}

}  // namespace

void addAnalyticsTools(CLI::App& tools) {
  CLI::App* analytics = tools.add_subcommand(
      "analytics", "summary of the local analytics log of the data folder (--data-dir D): counts by event, the "
                   "onboarding funnel, the play-time milestones");
  analytics->callback([] { summarise(dataDirectory()); });
}

}  // namespace dh::app
