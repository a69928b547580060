#pragma once
// The desktop's stand-in for the game statistics service: its custom events and the game's own
// events go to the local analytics log, and its remote configuration comes from a local file
// (an object of test name -> value, numbers or texts). "Ready" means that file was read as such an
// object; a file that is not one is logged once (naming the file) and stays not ready. The file is
// read again at every readiness check until it was read once, so a mended file counts.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/analytics/game_analytics_service.hpp"
#include "game/analytics/local_event_log.hpp"

namespace dh::game {

class LocalAnalytics : public GameAnalyticsService {
 public:
  // `logFolder`: where events.jsonl goes; `remoteConfig`: the file of remote values (may not exist).
  LocalAnalytics(std::filesystem::path logFolder, std::filesystem::path remoteConfig);

  // The remote configuration file of a data folder, else the game's own in content (the option
  // --remote-config overrides both).
  [[nodiscard]] static std::filesystem::path remoteConfigFile(const std::filesystem::path& dataFolder,
                                                              const std::filesystem::path& contentFolder);

  void addCustomEvent(std::string_view identifier, std::optional<float> value) override;
  void setEnabledEventSubmission(bool enabled) override { log_.setSubmissionEnabled(enabled); }
  [[nodiscard]] bool isRemoteConfigsReady() const override;
  [[nodiscard]] std::string getRemoteConfigsValueAsString(std::string_view key,
                                                          std::string_view defaultValue) const override;
  [[nodiscard]] AnalyticsProvider* mainProvider() override { return &log_; }

  [[nodiscard]] LocalEventLog& eventLog() { return log_; }
  void flush() { log_.flush(); }

 private:
  void readRemoteConfig() const;

  LocalEventLog log_;
  std::filesystem::path remoteConfig_;
  mutable std::optional<std::map<std::string, std::string, std::less<>>> values_;
  mutable bool complained_ = false;
};

}  // namespace dh::game
