/*
 * Answers the game's statistics calls from local files. Custom events pass straight to the event
 * log, while remote values are read from a JSON file on first need and then kept in memory as
 * texts, so later changes to the file are not seen.
 */
#include "game/analytics/local_analytics.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

namespace dh::game {

LocalAnalytics::LocalAnalytics(std::filesystem::path logFolder, std::filesystem::path remoteConfig)
    : log_(std::move(logFolder)), remoteConfig_(std::move(remoteConfig)) {}

std::filesystem::path LocalAnalytics::remoteConfigFile(const std::filesystem::path& dataFolder,
                                                       const std::filesystem::path& contentFolder) {
  // With the error code, a data folder that cannot be examined counts as having no file instead of
  // throwing. The content path is returned without a check; readRemoteConfig() copes with its
  // absence.
  std::error_code ec;
  const std::filesystem::path own = dataFolder / "remote_config.json";
  if (std::filesystem::exists(own, ec)) return own;
  return contentFolder / "remote_config.json";
}

void LocalAnalytics::addCustomEvent(std::string_view identifier, std::optional<float> value) {
  // The log takes a pointer, null for no value, so a given 0 stays distinct from none. Widening
  // shows in the log: 0.1f is written as 0.10000000149011612.
  const double v = value ? static_cast<double>(*value) : 0.0;
  log_.addLine(identifier, value ? &v : nullptr);
}

void LocalAnalytics::readRemoteConfig() const {
  if (values_) return;
  std::ifstream in(remoteConfig_, std::ios::binary);
  if (!in) {
    if (!complained_) log::warning("No remote configuration in {}: every test keeps its cohort", remoteConfig_.string());
    complained_ = true;
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    const nlohmann::json j = json::parse(text.str(), remoteConfig_.string());
    if (!j.is_object()) throw json::ParseError(remoteConfig_.string(), "not an object of test names and values");
    // Filled apart and moved into values_ only when complete, so a file that fails to parse leaves
    // the configuration not ready. The number 2 becomes "2" and true becomes "true".
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& [key, value] : j.items()) {
      if (value.is_string()) {
        values[key] = value.get<std::string>();
      } else if (value.is_number_integer()) {
        values[key] = value.dump();
      } else {
        // Kept as its text: a value the tests cannot read stops their pass, as a bad remote value does.
        values[key] = value.dump();
      }
    }
    values_ = std::move(values);
  } catch (const json::ParseError& e) {
    if (!complained_) log::error("The remote configuration cannot be read: {}", e.what());
    complained_ = true;
  }
}

bool LocalAnalytics::isRemoteConfigsReady() const {
  readRemoteConfig();
  return values_.has_value();
}

std::string LocalAnalytics::getRemoteConfigsValueAsString(std::string_view key, std::string_view defaultValue) const {
  readRemoteConfig();
  // The default serves both a configuration that is not ready and a key the file lacks.
  if (!values_) return std::string(defaultValue);
  const auto at = values_->find(key);
  return at == values_->end() ? std::string(defaultValue) : at->second;
}

}  // namespace dh::game
