#pragma once
// The game's analytics events: a short-lived entity with one AnalyticsEventComponent, made by any
// system through reportAnalyticsEvent and routed (then removed) in the late phase of the same frame.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/entity.hpp"

namespace dh::ecs {
class World;
}

namespace dh::game {

// The provider keys. The game's own events all go to the main key, the local event log's; the other
// two name the social network's and the game statistics service's providers.
inline constexpr std::string_view kMainProviderKey = "DeepHaulLog";
inline constexpr std::string_view kSocialNetworkProviderKey = "SocialNetwork";
inline constexpr std::string_view kGameStatsProviderKey = "GameStats";

struct AnalyticsEntry;
struct AnalyticsValue;

// An event's custom data: entries enumerated in the order their keys were first set.
class AnalyticsCustomData {
 public:
  AnalyticsCustomData() = default;
  AnalyticsCustomData(std::initializer_list<AnalyticsEntry> entries);

  // Adds the entry, or replaces the value of the key in its place.
  void set(std::string_view key, AnalyticsValue value);
  [[nodiscard]] const AnalyticsValue* find(std::string_view key) const;
  [[nodiscard]] const std::vector<AnalyticsEntry>& entries() const { return entries_; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }

  friend bool operator==(const AnalyticsCustomData&, const AnalyticsCustomData&);

 private:
  std::vector<AnalyticsEntry> entries_;
};

// One value of custom data: a text, a whole number, a number, or a dictionary of its own.
struct AnalyticsValue {
  enum class Kind : std::uint8_t { text, integer, number, dictionary };

  Kind kind = Kind::text;
  std::string text;  // the text, or the invariant text of a number
  double number = 0.0;
  AnalyticsCustomData dictionary;

  AnalyticsValue() = default;
  AnalyticsValue(std::string value) : text(std::move(value)) {}             // NOLINT: reads as its value
  AnalyticsValue(std::string_view value) : text(value) {}                   // NOLINT
  AnalyticsValue(const char* value) : text(value) {}                        // NOLINT
  AnalyticsValue(int value) : AnalyticsValue(static_cast<std::int64_t>(value)) {}  // NOLINT
  AnalyticsValue(std::int64_t value);                                       // NOLINT
  AnalyticsValue(double value);                                             // NOLINT
  AnalyticsValue(AnalyticsCustomData value)                                 // NOLINT
      : kind(Kind::dictionary), dictionary(std::move(value)) {}

  friend bool operator==(const AnalyticsValue&, const AnalyticsValue&) = default;
};

struct AnalyticsEntry {
  std::string key;
  AnalyticsValue value;

  friend bool operator==(const AnalyticsEntry&, const AnalyticsEntry&) = default;
};

struct AnalyticsEventComponent {
  std::string providerName;  // provider keys separated by ";"; empty or blank: every provider
  std::string eventName;
  std::optional<AnalyticsCustomData> customData;  // absent and empty differ in the text form
};

// The event's text form: the name, then (with custom data) a space and one "key=value" line per
// entry; a dictionary value is written as ">" and its own entries, without its key.
[[nodiscard]] std::string toText(const AnalyticsEventComponent& event);
// The same, appended to `out` (no allocation once `out` holds enough room).
void appendText(std::string& out, const AnalyticsEventComponent& event);
// The game statistics service's identifier: the name, ":" and the text form with every ">" and "="
// turned into ":".
[[nodiscard]] std::string ToStatsFormat(const AnalyticsEventComponent& event);

// Reports an event for the main provider key from any system: a new entity with the component,
// routed and removed in this frame's late phase. Returns the entity.
ecs::Entity reportAnalyticsEvent(ecs::World& world, std::string_view eventName,
                                 std::optional<AnalyticsCustomData> customData = std::nullopt);
// The common case of one entry.
ecs::Entity reportAnalyticsEvent(ecs::World& world, std::string_view eventName, std::string_view key,
                                 AnalyticsValue value);
// For another provider key (or several joined by ";").
ecs::Entity reportAnalyticsEventTo(ecs::World& world, std::string_view providerName, std::string_view eventName,
                                   std::optional<AnalyticsCustomData> customData = std::nullopt);

}  // namespace dh::game
