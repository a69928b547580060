#pragma once
// The analytics of a run: the local log under the data folder ("analytics/events.jsonl"), written
// with every store commit, and the remote configuration of the A/B tests.
#include <filesystem>
#include <memory>

namespace dh {
class Runtime;
namespace game {
class LocalAnalytics;
}
}  // namespace dh

namespace dh::app {

class AnalyticsSetup {
 public:
  // `keepNothing` (a run with --no-save): the events stay in memory and are never written.
  AnalyticsSetup(Runtime& runtime, const std::filesystem::path& content, bool keepNothing);
  ~AnalyticsSetup();
  AnalyticsSetup(const AnalyticsSetup&) = delete;
  AnalyticsSetup& operator=(const AnalyticsSetup&) = delete;

  [[nodiscard]] game::LocalAnalytics& analytics() { return *analytics_; }

  // The log's folder within a data folder.
  [[nodiscard]] static std::filesystem::path logFolder(const std::filesystem::path& dataFolder);

 private:
  Runtime* runtime_;
  std::unique_ptr<game::LocalAnalytics> analytics_;
};

}  // namespace dh::app
