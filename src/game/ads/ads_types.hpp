#pragma once
namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers the ad buttons, the banner providers, the request settings, the ad card and the
// advertising systems.
void registerAdsTypes(SceneTypes& types);

}  // namespace dh::game
