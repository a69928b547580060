#pragma once
// What the game asks of the game statistics service: custom events, event submission, and the
// remote configuration of the A/B tests. The game reaches it through current(); with none set the
// calls do nothing and the remote configuration is never ready.
#include <optional>
#include <string>
#include <string_view>

namespace dh::game {

class GameAnalyticsService {
 public:
  virtual ~GameAnalyticsService() = default;

  virtual void initialize() {}
  // A custom event with an identifier, with or without a value.
  virtual void addCustomEvent(std::string_view identifier, std::optional<float> value) = 0;
  // Until enabled, the service keeps what it is given and sends (writes) nothing.
  virtual void setEnabledEventSubmission(bool enabled) = 0;
  [[nodiscard]] virtual bool isRemoteConfigsReady() const = 0;
  [[nodiscard]] virtual std::string getRemoteConfigsValueAsString(std::string_view key,
                                                                  std::string_view defaultValue) const = 0;

  // The service the game talks to; nullptr when there is none (the calls of the game then do nothing).
  [[nodiscard]] static GameAnalyticsService* current();
  // Set by the executable (or a test) for the run; nullptr removes it.
  static void setCurrent(GameAnalyticsService* service);
};

// The social network's analytics; nothing of it exists on the desktop, so it is never initialised.
struct SocialNetworkService {
  [[nodiscard]] static bool isInitialized() { return false; }
};

}  // namespace dh::game
