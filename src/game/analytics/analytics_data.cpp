/*
 * Carries analytics records from any system to the game statistics service. queueAnalyticsData
 * stores a record in the world's queue entity, AnalyticsReportSystem moves the queue onto the
 * global event once a service exists, and AnalyticsSystem forwards each published batch as custom
 * events. Both systems look the event up by name when they awake and stay idle if it is not found.
 * The last part converts a record to JSON text and back, with strict checks on field types.
 */
#include "game/analytics/analytics_data.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "ecs/globals.hpp"
#include "ecs/world.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "game/analytics/game_analytics_service.hpp"

namespace dh::game {

AnalyticsData::AnalyticsData(std::string name, std::string value, bool isAd)
    : name(std::move(name)), value(std::move(value)), hasValue(true), isAd(isAd) {}

// "Shop>Buy>Boat" gives the value "Boat". hasValue stays false, so numericValue refuses such a
// record even when the last part is a number. The member is read through this because the
// parameter of the same name has been moved from.
AnalyticsData::AnalyticsData(std::string name) : name(std::move(name)) {
  const std::size_t cut = this->name.rfind('>');
  value = cut == std::string::npos ? this->name : this->name.substr(cut + 1);
}

std::string AnalyticsData::identifier() const {
  std::string id = name;
  std::replace(id.begin(), id.end(), '>', ':');
  return id;
}

// out is written only on success. A record with "+2.5" gives 2.5, while "2.5kg" gives false.
bool AnalyticsData::numericValue(float& out) const {
  if (!hasValue) return false;
  std::string_view text = value;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars does not take a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Not a number, a number with more after it, out of range, or not finite: sent without a value.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

namespace {
// The world's one queue. Filters see a new entity only at the next commit, so the entity made for
// the first record is remembered: two records of one frame must not start two queues.
ecs::Entity queueEntityOf(ecs::World& world) {
  static ecs::World* madeIn = nullptr;
  static ecs::Entity made;
  // The has check drops the remembered entity if it no longer carries the queue. The search below
  // then picks up a queue already in the world before a new one is made.
  if (madeIn == &world && world.has<AnalyticsQueueComponent>(made)) return made;
  madeIn = &world;
  const ecs::Filter queues = world.filter().with<AnalyticsQueueComponent>().build();
  if (!queues.empty()) return made = queues.first();
  made = world.create();
  world.add<AnalyticsQueueComponent>(made);
  return made;
}
}  // namespace

void queueAnalyticsData(ecs::World& world, AnalyticsData data) {
  world.get<AnalyticsQueueComponent>(queueEntityOf(world)).EventsQueue.push_back(std::move(data));
}

void AnalyticsSystem::onAwake() {
  // The cast gives nullptr when the global is missing or of another type. This runs before the
  // isInitialized check because that flag is shared by all instances, while each instance needs
  // its own pointer.
  analyticsEvent_ = dynamic_cast<AnalyticsEvent*>(world().globals().findByName("analyticsEvent"));
  if (isInitialized) return;
  isInitialized = true;
  // The social network's service has no desktop build: nothing to initialise.
  if (!SocialNetworkService::isInitialized()) log::debug("[AnalyticsSystem] no social network service on this device");
  // A service that throws while starting is logged and the game goes on without it.
  try {
    if (GameAnalyticsService* service = GameAnalyticsService::current()) service->initialize();
  } catch (const std::exception& e) {
    log::error("[AnalyticsSystem] the game statistics service did not start: {}", e.what());
  }
}

void AnalyticsSystem::onUpdate(float) {
  if (analyticsEvent_ == nullptr || !analyticsEvent_->isPublished()) return;
  GameAnalyticsService* service = GameAnalyticsService::current();
  if (service == nullptr) return;
  for (const AnalyticsData& data : analyticsEvent_->batch()) {
    float v = 0.0f;
    // The record is sent either way: v is used only when numericValue succeeded, otherwise the
    // event goes out without a number.
    service->addCustomEvent(data.identifier(), data.numericValue(v) ? std::optional<float>(v) : std::nullopt);
  }
}

void AnalyticsReportSystem::onAwake() {
  ecs::World& w = world();
  sendAnalyticsEvent_ = dynamic_cast<AnalyticsEvent*>(w.globals().findByName("analyticsEvent"));
  queue_ = w.filter().with<AnalyticsQueueComponent>().build();
  // Makes the queue entity early, or finds the present one; the returned entity is not needed
  // here.
  static_cast<void>(queueEntityOf(w));
}

void AnalyticsReportSystem::onUpdate(float) {
  // Until the service is there the records keep waiting, in their order.
  if (sendAnalyticsEvent_ == nullptr || GameAnalyticsService::current() == nullptr) return;
  ecs::World& w = world();
  for (ecs::Entity e : queue_) {
    std::deque<AnalyticsData>& queue = w.get<AnalyticsQueueComponent>(e).EventsQueue;
    while (!queue.empty()) {
      // The front record is moved out first and its empty shell popped after, which keeps the
      // order of arrival and avoids copying the strings.
      sendAnalyticsEvent_->publish(std::move(queue.front()));
      queue.pop_front();
    }
  }
}

}  // namespace dh::game

namespace dh::ecs {

// ordered_json keeps the fields in the order they are set here, so equal records give equal text.
std::string TextForm<game::AnalyticsData>::write(const game::AnalyticsData& value) {
  nlohmann::ordered_json j;
  j["name"] = value.name;
  j["value"] = value.value;
  j["hasValue"] = value.hasValue;
  j["isAd"] = value.isAd;
  return j.dump();
}

// Missing fields keep their defaults and unknown ones are ignored, so {"name":"a"} reads as a
// record with an empty value and both flags false. Text that does not parse, a top level that is
// no object, or a field of the wrong type raises TextFormError.
game::AnalyticsData TextForm<game::AnalyticsData>::read(std::string_view text) {
  nlohmann::json j;
  try {
    j = json::parse(text, {});
  } catch (const json::ParseError& e) {
    throw TextFormError("an analytics record: " + e.reason());
  }
  if (!j.is_object()) throw TextFormError("an analytics record is an object of name, value, hasValue and isAd");
  game::AnalyticsData d;
  const auto field = [&j](const char* key, auto& out) {
    using T = std::decay_t<decltype(out)>;
    const auto at = j.find(key);
    // An absent key is accepted; only a present one of the wrong type is an error.
    if (at == j.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
      if (!at->is_boolean()) throw TextFormError(std::string("an analytics record's ") + key + " is true or false");
      out = at->template get<bool>();
    } else {
      if (!at->is_string()) throw TextFormError(std::string("an analytics record's ") + key + " is a text");
      out = at->template get<std::string>();
    }
  };
  field("name", d.name);
  field("value", d.value);
  field("hasValue", d.hasValue);
  field("isAd", d.isAd);
  return d;
}

}  // namespace dh::ecs
