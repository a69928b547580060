/*
 * Collects the advertising events, switches and timer of a world into one struct of pointers. Each
 * is looked up by name first and created only if the lookup fails, so systems that call adGlobals
 * separately end up sharing the same objects. The struct holds no state itself; copies of it point
 * at the world's globals.
 */
#include "game/ads/ads_globals.hpp"

#include <string>

#include "ecs/globals.hpp"
#include "ecs/world.hpp"

namespace dh::game {

namespace {
template <class G, class... Args>
G* findOrMake(ecs::World& world, const char* name, Args&&... args) {
  // The cast gives null for a missing name and also for a global of another type; both lead to
  // create.
  if (auto* found = dynamic_cast<G*>(world.globals().findByName(name))) return found;
  return &world.globals().create<G>(std::string(name), std::forward<Args>(args)...);
}
}  // namespace

AdGlobals adGlobals(ecs::World& world) {
  AdGlobals g;
  g.InterstitialShow = findOrMake<AdvertisingEvent>(world, "InterstitialShow");
  g.InterstitialClicked = findOrMake<AdvertisingEvent>(world, "InterstitialClicked");
  g.InterstitialOpened = findOrMake<AdvertisingEvent>(world, "InterstitialOpened");
  g.InterstitialCompleted = findOrMake<AdvertisingEvent>(world, "InterstitialCompleted");
  g.InterstitialFailed = findOrMake<AdServiceErrorEvent>(world, "InterstitialFailed");
  g.RewardedShow = findOrMake<AdvertisingEvent>(world, "RewardedShow");
  g.RewardedOpened = findOrMake<AdvertisingEvent>(world, "RewardedOpened");
  g.RewardedClicked = findOrMake<AdvertisingEvent>(world, "RewardedClicked");
  g.RewardedCompleted = findOrMake<AdvertisingEvent>(world, "RewardedCompleted");
  g.RewardedShowFailedError = findOrMake<AdServiceErrorEvent>(world, "RewardedShowFailedError");
  g.NoInternet = findOrMake<ecs::GlobalEvent<int>>(world, "NoInternet");
  g.RewardedShowFailed = findOrMake<ecs::GlobalSignal>(world, "RewardedShowFailed");
  g.Timer = findOrMake<TimerVariable>(world, "InterstitialTimer", std::string_view{});
  // The trailing value is used only on creation: both switches then start on, while a global that
  // was found keeps the value it has.
  g.ShowRewardedAds = findOrMake<ecs::GlobalVariable<bool>>(world, "ShowRewardedAds", std::string_view{}, true);
  g.ShowInterstitialAds =
      findOrMake<ecs::GlobalVariable<bool>>(world, "ShowInterstitialAds", std::string_view{}, true);
  g.RewardedAvailable =
      findOrMake<ecs::GlobalVariable<bool>>(world, "RewardedAvailable", std::string_view{}, false);
  return g;
}

}  // namespace dh::game
