#include "game/analytics/redesigned_analytics_system.hpp"

#include <algorithm>
#include <cctype>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "game/analytics/game_analytics_service.hpp"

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
  void SendEvent(const AnalyticsEventComponent& event) override {
    if (GameAnalyticsService* service = GameAnalyticsService::current())
      service->addCustomEvent(ToStatsFormat(event), std::nullopt);
  }
};

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

void RedesignedAnalyticsSystem::registerProvider(std::string_view key, AnalyticsProvider& provider) {
  providers_.emplace_back(std::string(key), &provider);
}

void RedesignedAnalyticsSystem::onAwake() {
  events_ = world().filter().with<AnalyticsEventComponent>().build();
  owned_.push_back(std::make_unique<SocialNetworkProvider>());
  registerProvider(kSocialNetworkProviderKey, *owned_.back());
  owned_.push_back(std::make_unique<GameStatsProvider>());
  registerProvider(kGameStatsProviderKey, *owned_.back());
  text_.reserve(256);
}

AnalyticsProvider* RedesignedAnalyticsSystem::find(std::string_view key) const {
  for (const auto& [name, provider] : providers_)
    if (name == key) return provider;
  return nullptr;
}

void RedesignedAnalyticsSystem::send(std::string_view key, AnalyticsProvider& provider,
                                     const AnalyticsEventComponent& event) {
  provider.SendEvent(event);
  text_.clear();
  appendText(text_, event);
  log::debug("[AnalyticsSystem] Provider: {} {}", key, text_);
}

void RedesignedAnalyticsSystem::onUpdate(float) {
  ecs::World& w = world();
  for (ecs::Entity e : events_) {
    const AnalyticsEventComponent* event = w.tryGet<AnalyticsEventComponent>(e);
    if (event != nullptr) {
      if (blank(event->providerName)) {
        for (const auto& [key, provider] : providers_) send(key, *provider, *event);
      } else {
        std::string_view rest = event->providerName;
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
