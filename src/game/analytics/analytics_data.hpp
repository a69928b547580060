#pragma once
// The older analytics path: `AnalyticsData` records published on the global event "analyticsEvent"
// go straight to the game statistics service as custom events. Records queued before the service
// exists wait in the world's one `AnalyticsQueueComponent` and go out in the order they came, in the
// first frame the service is there.
#include <deque>
#include <string>
#include <string_view>

#include "ecs/entity.hpp"
#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/system.hpp"
#include "ecs/text_form.hpp"

namespace dh::ecs {
class World;
}

namespace dh::game {

struct AnalyticsData {
  std::string name;
  std::string value;
  bool hasValue = false;
  bool isAd = false;

  AnalyticsData() = default;
  // With a value: `hasValue` set.
  AnalyticsData(std::string name, std::string value, bool isAd);
  // From a name alone: the value is the part after its last ">" (the whole name without one).
  explicit AnalyticsData(std::string name);

  // The identifier the service takes: the name with every ">" turned into ":".
  [[nodiscard]] std::string identifier() const;
  // The value as a finite number, when `hasValue` is set and it reads as one.
  [[nodiscard]] bool numericValue(float& out) const;

  friend bool operator==(const AnalyticsData&, const AnalyticsData&) = default;
};

}  // namespace dh::game

namespace dh::ecs {
// The saved form: the JSON object of the four fields.
template <>
struct TextForm<game::AnalyticsData> {
  static std::string write(const game::AnalyticsData& value);
  static game::AnalyticsData read(std::string_view text);
};
}  // namespace dh::ecs

namespace dh::game {

using AnalyticsEvent = ecs::GlobalEvent<AnalyticsData>;

// The records waiting for the service, oldest first (one entity).
struct AnalyticsQueueComponent {
  std::deque<AnalyticsData> EventsQueue;
};

// Queues a record from any system (the queue entity is made when the world has none yet).
void queueAnalyticsData(ecs::World& world, AnalyticsData data);

// Late phase: initialises the services once per run, then sends every record published in the frame.
class AnalyticsSystem : public ecs::System {
 public:
  static inline bool isInitialized = false;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  AnalyticsEvent* analyticsEvent_ = nullptr;
};

// Publishes the queued records on "analyticsEvent", in queue order, once the service is there.
class AnalyticsReportSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter queue_;
  AnalyticsEvent* sendAnalyticsEvent_ = nullptr;
};

}  // namespace dh::game
