/*
 * Connects local analytics to a run for as long as the object lives. The constructor chooses the
 * files, makes the service current and has every runtime commit flush it; the destructor undoes
 * this, so the runtime must outlive the object.
 */
#include "app/analytics_setup.hpp"

#include "app/commands.hpp"
#include "engine/scene/runtime.hpp"
#include "game/analytics/local_analytics.hpp"

namespace dh::app {

std::filesystem::path AnalyticsSetup::logFolder(const std::filesystem::path& dataFolder) {
  return dataFolder / "analytics";
}

AnalyticsSetup::AnalyticsSetup(Runtime& runtime, const std::filesystem::path& content, bool keepNothing)
    : runtime_(&runtime) {
  const std::filesystem::path data = dataDirectory();
  const std::string& option = globalOptions().remoteConfig;
  const std::filesystem::path remote =
      option.empty() ? game::LocalAnalytics::remoteConfigFile(data, content) : std::filesystem::path(option);
  // With keepNothing the log folder is an empty path, while the remote configuration is still
  // passed on.
  analytics_ = std::make_unique<game::LocalAnalytics>(keepNothing ? std::filesystem::path() : logFolder(data),
                                                      remote);
  game::GameAnalyticsService::setCurrent(analytics_.get());
  runtime.onCommit = [a = analytics_.get()] { a->flush(); };
}

AnalyticsSetup::~AnalyticsSetup() {
  // Flushes events recorded since the last commit, then removes the hook and the current service,
  // which both hold raw pointers to analytics_, before that member is destroyed.
  analytics_->flush();
  runtime_->onCommit = nullptr;
  game::GameAnalyticsService::setCurrent(nullptr);
}

}  // namespace dh::app
