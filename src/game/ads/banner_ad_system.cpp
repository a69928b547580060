/*
 * Moves interface elements down when the banner is hidden and back to their own height when it
 * shows. Each element's starting position is recorded once, and every update computes the position
 * from that record, so the shift never adds up over frames.
 */
#include "game/ads/banner_ad_system.hpp"

#include <string>

#include "ecs/globals.hpp"
#include "ecs/world.hpp"
#include "engine/ui/widget.hpp"
#include "game/ads/ads_components.hpp"

namespace dh::game {

void BannerAdExpandViewSystem::onAwake() {
  ecs::World& w = world();
  displayVariable = dynamic_cast<ecs::GlobalVariable<bool>*>(w.globals().findByName("displayBanner"));
  if (displayVariable == nullptr)
    displayVariable = &w.globals().create<ecs::GlobalVariable<bool>>(std::string("displayBanner"), std::string_view{});
  banners_ = w.filter().with<BannerAdComponent>().build();
  fresh_ = w.filter().with<BannerAdAffectedComponent>().without<BannerAdInitializedMarker>().build();
  placed_ = w.filter().with<BannerAdAffectedComponent, BannerAdInitializedMarker>().build();
}

void BannerAdExpandViewSystem::onUpdate(float) {
  ecs::World& w = world();
  for (ecs::Entity e : fresh_) {
    BannerAdAffectedComponent& element = w.get<BannerAdAffectedComponent>(e);
    // Left unmarked, so it is tried again next frame, and the second loop only meets elements that
    // had a transform here.
    if (element.transform == nullptr) continue;
    element.defaultYPosition = element.transform->rect.anchoredPosition.y;
    w.add<BannerAdInitializedMarker>(e);
  }
  w.commit();
  const ecs::Entity banner = banners_.first();
  const float height = banner ? w.get<BannerAdComponent>(banner).bannerHeightInReferenceResolution : 0.0f;
  // With a height of 100, an element recorded at 150 sits at 150 while the banner shows and at 50
  // while it is hidden.
  const float drop = height * (displayVariable->value() ? 0.0f : 1.0f);
  for (ecs::Entity e : placed_) {
    BannerAdAffectedComponent& element = w.get<BannerAdAffectedComponent>(e);
    element.transform->rect.anchoredPosition.y = element.defaultYPosition - drop;
  }
}

}  // namespace dh::game
