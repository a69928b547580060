/*
 * Builds analytics events and their text forms. The report functions all end in
 * reportAnalyticsEventTo, which creates one entity holding the event and a rising order number.
 * Custom data is a small list searched from the front, so entries keep their order and writing it
 * out gives the same text each time. ToStatsFormat builds on that text form.
 */
#include "game/analytics/analytics_event.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "ecs/world.hpp"
#include "game/analytics/analytics_event_order.hpp"

namespace dh::game {

// Going through set means a key given twice keeps its first place and takes the last value.
AnalyticsCustomData::AnalyticsCustomData(std::initializer_list<AnalyticsEntry> entries) {
  for (const AnalyticsEntry& e : entries) set(e.key, e.value);
}

void AnalyticsCustomData::set(std::string_view key, AnalyticsValue value) {
  for (AnalyticsEntry& e : entries_)
    if (e.key == key) {
      e.value = std::move(value);
      return;
    }
  entries_.push_back({std::string(key), std::move(value)});
}

const AnalyticsValue* AnalyticsCustomData::find(std::string_view key) const {
  for (const AnalyticsEntry& e : entries_)
    if (e.key == key) return &e.value;
  return nullptr;
}

// Order counts: the same keys and values set in another order compare unequal.
bool operator==(const AnalyticsCustomData& a, const AnalyticsCustomData& b) {
  return a.entries_ == b.entries_;
}

// The text keeps every digit, while number, being a double, may round whole numbers beyond 2^53.
AnalyticsValue::AnalyticsValue(std::int64_t value)
    : kind(Kind::integer), text(fmt::format("{}", value)), number(static_cast<double>(value)) {}

AnalyticsValue::AnalyticsValue(double value) : kind(Kind::number), text(fmt::format("{}", value)), number(value) {}

namespace {
// An entry a=1 followed by a dictionary holding b=2 gives "a=1", a line break, then ">b=2" and a
// line break. Nested dictionaries recurse, each adding its own ">".
void appendEntries(std::string& out, const AnalyticsCustomData& data) {
  for (const AnalyticsEntry& e : data.entries()) {
    if (e.value.kind == AnalyticsValue::Kind::dictionary) {
      out += '>';
      appendEntries(out, e.value.dictionary);
      continue;
    }
    out += e.key;
    out += '=';
    out += e.value.text;
    out += '\n';
  }
}
}  // namespace

void appendText(std::string& out, const AnalyticsEventComponent& event) {
  out += event.eventName;
  // Without custom data "Start" stays "Start"; with empty custom data it becomes "Start " with a
  // trailing space.
  if (!event.customData) return;
  out += ' ';
  appendEntries(out, *event.customData);
}

std::string toText(const AnalyticsEventComponent& event) {
  std::string out;
  appendText(out, event);
  return out;
}

// Event "Buy" with item=5 gives "Buy:Buy item:5" and the line break of its entry: the name stands
// twice, once as the prefix and once from the text form.
std::string ToStatsFormat(const AnalyticsEventComponent& event) {
  std::string text = toText(event);
  std::replace(text.begin(), text.end(), '>', ':');
  std::replace(text.begin(), text.end(), '=', ':');
  return event.eventName + ":" + text;
}

ecs::Entity reportAnalyticsEventTo(ecs::World& world, std::string_view providerName, std::string_view eventName,
                                   std::optional<AnalyticsCustomData> customData) {
  // One counter serves all worlds and is not reset, so a later report has a higher number; the
  // first one is 1.
  static std::uint64_t reported = 0;
  const ecs::Entity e = world.create();
  world.add<AnalyticsEventComponent>(
      e, AnalyticsEventComponent{std::string(providerName), std::string(eventName), std::move(customData)});
  world.add<AnalyticsEventOrder>(e, AnalyticsEventOrder{++reported});
  return e;
}

ecs::Entity reportAnalyticsEvent(ecs::World& world, std::string_view eventName,
                                 std::optional<AnalyticsCustomData> customData) {
  return reportAnalyticsEventTo(world, kMainProviderKey, eventName, std::move(customData));
}

ecs::Entity reportAnalyticsEvent(ecs::World& world, std::string_view eventName, std::string_view key,
                                 AnalyticsValue value) {
  AnalyticsCustomData data;
  data.set(key, std::move(value));
  return reportAnalyticsEvent(world, eventName, std::move(data));
}

}  // namespace dh::game
