/*
 * Turns queued event entities into provider calls: an update sorts them by report sequence, passes
 * them to the providers their providerName lists, or to all of them when it is blank, and destroys
 * them. Waking also points the static Attribute::analyticsEvent at this system's world, so
 * attribute events join the same queue. providers_ holds plain pointers in registration order,
 * which is also the broadcast order; owned_ keeps alive the two providers built here, while one
 * registered from outside must outlive its use.
 */
#include "game/analytics/redesigned_analytics_system.hpp"

#include <algorithm>
#include <cctype>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "game/analytics/analytics_event_order.hpp"
#include "game/analytics/game_analytics_service.hpp"
#include "game/economy/attribute.hpp"

namespace dh::game {

namespace {

// Takes nothing: the social network is never initialised on the desktop.
class SocialNetworkProvider : public AnalyticsProvider {
 public:
  void SendEvent(const AnalyticsEventComponent&) override {
    if (!SocialNetworkService::isInitialized()) return;
  }
};

class GameStatsProvider : public AnalyticsProvider {
 public:
  // The service is looked up for every event, so one sent while no service is current is dropped
  // without an error.
  void SendEvent(const AnalyticsEventComponent& event) override {
    if (GameAnalyticsService* service = GameAnalyticsService::current())
      service->addCustomEvent(ToStatsFormat(event), std::nullopt);
  }
};

// The routing system that answers the attributes' upgrade events: the last one woken.
const RedesignedAnalyticsSystem* attributeRouter = nullptr;

// Empty text counts as blank too, since all_of holds for an empty range. The cast matters because
// isspace is undefined for negative char values.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

void RedesignedAnalyticsSystem::registerProvider(std::string_view key, AnalyticsProvider& provider) {
  providers_.emplace_back(std::string(key), &provider);
}

RedesignedAnalyticsSystem::~RedesignedAnalyticsSystem() {
  // If another system woke later, the hook is already its own and must stay.
  if (attributeRouter != this) return;
  attributeRouter = nullptr;
  // The hook holds a reference to this system's world, so it must not outlive the system.
  Attribute::analyticsEvent = nullptr;
}

void RedesignedAnalyticsSystem::onAwake() {
  ecs::World& w = world();
  events_ = w.filter().with<AnalyticsEventComponent>().build();
  // "Upgrade" {save name: level} and "CrystallConsumption" {"Booster": save name}.
  attributeRouter = this;
  Attribute::analyticsEvent = [&w](std::string_view event, std::string_view key, std::string_view value) {
    reportAnalyticsEvent(w, event, key, value);
  };
  if (GameAnalyticsService* service = GameAnalyticsService::current())
    if (AnalyticsProvider* local = service->mainProvider()) registerProvider(kMainProviderKey, *local);
  owned_.push_back(std::make_unique<SocialNetworkProvider>());
  registerProvider(kSocialNetworkProviderKey, *owned_.back());
  owned_.push_back(std::make_unique<GameStatsProvider>());
  registerProvider(kGameStatsProviderKey, *owned_.back());
  text_.reserve(256);
  order_.reserve(128);
}

// The first provider with the key wins; a later one under the same key gets only the broadcast
// events.
AnalyticsProvider* RedesignedAnalyticsSystem::find(std::string_view key) const {
  for (const auto& [name, provider] : providers_)
    if (name == key) return provider;
  return nullptr;
}

void RedesignedAnalyticsSystem::send(std::string_view key, AnalyticsProvider& provider,
                                     const AnalyticsEventComponent& event) {
  provider.SendEvent(event);
  // Built in a buffer that keeps its room: a formatted line would allocate for every event, even
  // when no one reads the debug level.
  text_.assign("[AnalyticsSystem] Provider: ");
  text_ += key;
  text_ += ' ';
  appendText(text_, event);
  log::debug(std::string_view(text_));
}

void RedesignedAnalyticsSystem::onUpdate(float) {
  if (events_.empty()) return;
  ecs::World& w = world();
  // In the order they were reported (an entity made without the helper comes first, by index).
  order_.clear();
  // The entities are listed before any is sent, so an event that a provider reports while
  // receiving one is not part of this pass.
  for (ecs::Entity e : events_) {
    const AnalyticsEventOrder* order = w.tryGet<AnalyticsEventOrder>(e);
    order_.emplace_back(order != nullptr ? order->sequence : 0, e);
  }
  std::sort(order_.begin(), order_.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second.index < b.second.index; });
  for (const auto& [sequence, e] : order_) {
    const AnalyticsEventComponent* event = w.tryGet<AnalyticsEventComponent>(e);
    if (event != nullptr) {
      if (blank(event->providerName)) {
        for (const auto& [key, provider] : providers_) send(key, *provider, *event);
      } else {
        std::string_view rest = event->providerName;
        // "a;b" sends to "a", cuts the rest to "b", sends to that and stops as no ';' is left.
        // Keys must match exactly, spaces included, and an unknown key is passed over.
        while (true) {
          const std::size_t cut = rest.find(';');
          const std::string_view part = rest.substr(0, cut);
          if (AnalyticsProvider* provider = find(part)) send(part, *provider, *event);
          if (cut == std::string_view::npos) break;
          rest.remove_prefix(cut + 1);
        }
      }
    }
    w.destroy(e);
  }
}

}  // namespace dh::game
