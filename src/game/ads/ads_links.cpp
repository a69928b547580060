#include "game/ads/ads_links.hpp"

#include "ecs/global_variable.hpp"
#include "ecs/globals.hpp"
#include "ecs/world.hpp"

namespace dh::game {

namespace {
double& ownPlayTime() {
  static double seconds = 0.0;
  return seconds;
}
std::vector<std::pair<std::string, AdsEventData>>& raised() {
  static std::vector<std::pair<std::string, AdsEventData>> events;
  return events;
}
}  // namespace

double adsPlayTime(ecs::World& world) {
  // Asked every frame by the boost panel: the counter is looked up again only when the world's
  // globals changed (a scene that declares it came or went).
  static ecs::World* cachedWorld = nullptr;
  static std::size_t cachedCount = 0;
  static ecs::GlobalVariable<int>* counter = nullptr;
  if (cachedWorld != &world || cachedCount != world.globals().size()) {
    cachedWorld = &world;
    cachedCount = world.globals().size();
    counter = dynamic_cast<ecs::GlobalVariable<int>*>(world.globals().findByName("playTime"));
  }
  if (counter != nullptr) return counter->value();
  return ownPlayTime();
}

void advanceAdsPlayTime(double seconds) { ownPlayTime() += seconds; }
void setAdsPlayTime(double seconds) { ownPlayTime() = seconds; }

void reportAdsEvent(ecs::World& world, std::string_view name, AdsEventData data) {
  if (data.empty()) {
    reportAnalyticsEvent(world, name);
  } else {
    AnalyticsCustomData custom;
    for (const auto& [key, value] : data) custom.set(key, value);
    reportAnalyticsEvent(world, name, std::move(custom));
  }
  auto& events = raised();
  // Nobody may take them (a window played for hours): keep the last few hundred.
  if (events.size() >= 512) events.erase(events.begin(), events.begin() + 256);
  events.emplace_back(std::string(name), std::move(data));
}

std::vector<std::pair<std::string, AdsEventData>> takeAdsEvents() {
  std::vector<std::pair<std::string, AdsEventData>> out;
  out.swap(raised());
  return out;
}

}  // namespace dh::game
