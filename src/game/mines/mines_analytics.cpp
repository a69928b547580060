#include "game/mines/mines_analytics.hpp"

#include "engine/core/log.hpp"
#include "game/economy/attribute.hpp"

namespace dh::game {

void reportMinesEvent(std::string_view event, std::string_view key, std::string_view value) {
  log::debug("analytics {} {{{}: {}}}", event, key, value);
  if (Attribute::analyticsEvent) Attribute::analyticsEvent(event, key, value);
}

}  // namespace dh::game
