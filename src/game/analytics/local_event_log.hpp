#pragma once
// The game's own analytics log: the provider under the main key. Each event becomes one JSON object
// on a line, {"time": unix seconds, "event": name, "data": {...}}, in "events.jsonl" of its folder.
//
// The frame only appends to a buffer that keeps its room (no allocation once warm); flush(), with the
// store's commit, writes the buffer out. Until submission is enabled (the player accepted the consent
// dialog) lines are held in memory, up to a bound, and written on acceptance. The file is bounded:
// past maxBytes it becomes events.jsonl.1 (the older ones shift up, the oldest goes). A folder that
// cannot be written loses the lines, says so once in the log, and the game plays on.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "game/analytics/analytics_event.hpp"
#include "game/analytics/redesigned_analytics_system.hpp"

namespace dh::game {

class LocalEventLog : public AnalyticsProvider {
 public:
  struct Limits {
    std::size_t maxBytes = 1u << 20;   // one file, before it is rotated away
    int keptFiles = 3;                 // rotated files kept besides the current one
    std::size_t heldBytes = 256u << 10;  // lines held before the consent, at most
  };

  explicit LocalEventLog(std::filesystem::path folder);
  LocalEventLog(std::filesystem::path folder, Limits limits);
  ~LocalEventLog() override;
  LocalEventLog(const LocalEventLog&) = delete;
  LocalEventLog& operator=(const LocalEventLog&) = delete;

  static constexpr std::string_view kFileName = "events.jsonl";

  void SendEvent(const AnalyticsEventComponent& event) override;
  // A line of the game statistics service's own (a custom event with an optional value).
  void addLine(std::string_view eventName, const double* value);

  void setSubmissionEnabled(bool enabled);
  [[nodiscard]] bool submissionEnabled() const { return enabled_; }
  // Writes what the frames appended. Called with the store's commit and on quit.
  void flush();

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
  [[nodiscard]] std::filesystem::path file() const { return folder_ / kFileName; }
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  void beginLine(std::string_view eventName);
  void endLine(std::size_t start);
  bool open();
  void rotate();

  std::filesystem::path folder_;
  Limits limits_;
  std::string pending_;  // lines to write at the next flush (or held until the consent)
  bool enabled_ = false;
  bool heldFull_ = false;
  bool failed_ = false;
  std::FILE* out_ = nullptr;
  std::size_t written_ = 0;  // bytes in the current file
};

// Appends `text` to `out` as a JSON string (quotes included).
void appendJsonString(std::string& out, std::string_view text);

}  // namespace dh::game
