#pragma once
namespace dh {
class SceneTypes;
}

namespace dh::game {

// The bots: BotProvider, CatcherProvider, DeliveryBotProvider, BotsShopProvider and their systems.
void registerBotsTypes(SceneTypes& types);

}  // namespace dh::game
