/*
 * Sends mine reports into one connected world as analytics events, and routes the attributes'
 * upgrade hook along the same path while that world is connected.
 */
#include "game/mines/mines_analytics.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/economy/attribute.hpp"

namespace dh::game {

namespace {
ecs::World* connected = nullptr;

void toWorld(std::string_view event, std::string_view key, std::string_view value) {
  if (connected != nullptr) reportAnalyticsEvent(*connected, event, key, AnalyticsValue(std::string(value)));
}
}  // namespace

void connectMinesAnalytics(ecs::World* world) {
  // The hook reads this pointer at call time, so moving to another world takes effect at once;
  // disconnecting also removes a hook that someone else had set.
  connected = world;
  if (world != nullptr)
    Attribute::analyticsEvent = toWorld;
  else
    Attribute::analyticsEvent = nullptr;
}

ecs::World* minesAnalyticsWorld() {
  return connected;
}

void reportMinesEvent(std::string_view event, std::string_view key, std::string_view value) {
  log::debug("analytics {} {{{}: {}}}", event, key, value);
  if (connected != nullptr)
    toWorld(event, key, value);
  else if (Attribute::analyticsEvent)
    Attribute::analyticsEvent(event, key, value);
}

}  // namespace dh::game
