/*
 * Ties the advertising components, the ad card and the ad systems to the names that scene data
 * uses for them. Each field call binds a text key to a member, and the validate steps hand a
 * component its own object so that an empty reference can be filled from it. A scene can use these
 * names only after registerAdsTypes has run.
 */
#include "game/ads/ads_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/ads/ad_card_window.hpp"
#include "game/ads/ads_components.hpp"
#include "game/ads/advertising_system.hpp"
#include "game/ads/banner_ad_system.hpp"
#include "game/ads/interstitial_system.hpp"
#include "game/ads/own_widget.hpp"

namespace dh::game {

void registerAdsTypes(SceneTypes& types) {
  // These texts are what bannerSizeProvider below can be set to; a new BannerSize value needs an
  // entry here before a scene can name it.
  types.enumeration<BannerSize>("BannerSize", {{"BANNER", BannerSize::BANNER},
                                               {"LARGE", BannerSize::LARGE},
                                               {"RECTANGLE", BannerSize::RECTANGLE},
                                               {"SMART", BannerSize::SMART},
                                               {"CUSTOM", BannerSize::CUSTOM}});
  // OnSuccess is not bound, because functions cannot come from scene data; code has to add them.
  // Only Button falls back to the own object, MeshButton does not.
  types.provider<AdvertisingButtonComponent>("AdButtonProvider")
      .field("Placement", &AdvertisingButtonComponent::Placement)
      .field("Rewarded", &AdvertisingButtonComponent::Rewarded)
      .field("Button", &AdvertisingButtonComponent::Button)
      .field("MeshButton", &AdvertisingButtonComponent::MeshButton)
      .validate([](AdvertisingButtonComponent& c, SceneObject& self) { takeOwnButton(c.Button, self); });
  // AdvertisingSystem copies both numbers on its first update, so changing the component later has
  // no effect.
  types.provider<AdvertisingSettings>("AdvertisingSettingsProvider")
      .field("requestCoolDown", &AdvertisingSettings::requestCoolDown)
      .field("interstitialTimer", &AdvertisingSettings::interstitialTimer);
  types.provider<BannerAdComponent>("BannerAdProvider")
      .field("transform", &BannerAdComponent::transform)
      .field("bannerHeightInReferenceResolution", &BannerAdComponent::bannerHeightInReferenceResolution)
      .field("bannerSizeProvider", &BannerAdComponent::bannerSizeProvider)
      .validate([](BannerAdComponent& c, SceneObject& self) { takeOwnWidget(c.transform, self); });
  // defaultYPosition is left out because BannerAdExpandViewSystem records it from the widget at
  // run time.
  types.provider<BannerAdAffectedComponent>("BannerAdAffectedProvider")
      .field("transform", &BannerAdAffectedComponent::transform)
      .validate([](BannerAdAffectedComponent& c, SceneObject& self) { takeOwnWidget(c.transform, self); });
  types.provider<ElemUnderBannerComponent>("ElemUnderBannerProvider")
      .field("transform", &ElemUnderBannerComponent::transform)
      .validate([](ElemUnderBannerComponent& c, SceneObject& self) { takeOwnWidget(c.transform, self); });
  // The text and button references may stay null and tips may stay empty: AdCardWindow tests each
  // before use.
  types.behaviour<AdCardWindow>("AdCardWindow")
      .field("canvasGroup", &AdCardWindow::canvasGroup)
      .field("titleText", &AdCardWindow::titleText)
      .field("tipText", &AdCardWindow::tipText)
      .field("countdownText", &AdCardWindow::countdownText)
      .field("closeButton", &AdCardWindow::closeButton)
      .field("closeObject", &AdCardWindow::closeObject)
      .field("tips", &AdCardWindow::tips)
      .validate([](AdCardWindow& c, SceneObject& self) { takeOwnCanvasGroup(c.canvasGroup, self); });
  ecs::SystemRegistry::add<AdvertisingDataSystem>("AdvertisingDataSystem");
  ecs::SystemRegistry::add<AdvertisingRewardedHandlerSystem>("AdvertisingRewardedHandlerSystem");
  ecs::SystemRegistry::add<AdvertisingSystem>("AdvertisingSystem");
  ecs::SystemRegistry::add<InterstitialSystem>("InterstitialSystem");
  ecs::SystemRegistry::add<BannerAdExpandViewSystem>("BannerAdExpandViewSystem");
}

}  // namespace dh::game
