#pragma once
// The routing of analytics events: in the late phase, every event entity goes to the providers its
// keys name, then the entity is removed (with no provider at all too).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/analytics/analytics_event.hpp"

namespace dh::game {

// A service that takes the game's events under one provider key.
class AnalyticsProvider {
 public:
  virtual ~AnalyticsProvider() = default;
  virtual void SendEvent(const AnalyticsEventComponent& event) = 0;
};

class RedesignedAnalyticsSystem : public ecs::System {
 public:
  // Registers `provider` under `key` after those already registered; the system does not own it.
  // A provider registered before the system wakes comes before the social network's and the game
  // statistics service's.
  void registerProvider(std::string_view key, AnalyticsProvider& provider);
  [[nodiscard]] const std::vector<std::pair<std::string, AnalyticsProvider*>>& providers() const {
    return providers_;
  }

  RedesignedAnalyticsSystem() = default;
  ~RedesignedAnalyticsSystem() override;
  RedesignedAnalyticsSystem(const RedesignedAnalyticsSystem&) = delete;
  RedesignedAnalyticsSystem& operator=(const RedesignedAnalyticsSystem&) = delete;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  void send(std::string_view key, AnalyticsProvider& provider, const AnalyticsEventComponent& event);
  [[nodiscard]] AnalyticsProvider* find(std::string_view key) const;

  ecs::Filter events_;
  std::vector<std::pair<std::uint64_t, ecs::Entity>> order_;  // the frame's events by report order
  std::vector<std::pair<std::string, AnalyticsProvider*>> providers_;
  std::vector<std::unique_ptr<AnalyticsProvider>> owned_;
  std::string text_;  // the log line's text form, kept for its room
};

}  // namespace dh::game
