#pragma once
// Where the mines, the exchangers, the crystal goods and the upgrade attributes report their
// analytics events: as event entities of the world that has mines (for the main provider key).
#include <string_view>

namespace dh::ecs {
class World;
}

namespace dh::game {

// Points the reports (and the attributes' upgrade hook) at `world`; nullptr disconnects them.
void connectMinesAnalytics(ecs::World* world);
[[nodiscard]] ecs::World* minesAnalyticsWorld();
// An event with one entry of custom data. Without a connected world it goes to the attributes'
// hook when someone set it (a test), else nowhere.
void reportMinesEvent(std::string_view event, std::string_view key, std::string_view value);

}  // namespace dh::game
