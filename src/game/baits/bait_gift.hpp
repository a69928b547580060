#pragma once
// Baits come into the game as gifts: a floating crate in the sea hands its baits to the boat the
// first time the boat comes within its reach (one crate per zone, remembered in the store under
// "baitGift." + its key, so a crate gives once per game), and the collection levels give baits as
// their rewards (collections/).
#include <cstdint>
#include <string>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/state/buy_events.hpp"

namespace dh {
class SceneObject;
class Transform;
}  // namespace dh

namespace dh::game {

struct BaitGiftComponent {
  buy_types::ItemType type = buy_types::ItemType::baitCoinsUp;
  std::int32_t count = 1;
  float radius = 8.0f;             // the boat takes the gift within this distance
  std::string key;                 // names the saved flag; unique per crate
  Transform* transform = nullptr;  // the crate; the provider's own when empty
  SceneObject* notice = nullptr;   // shown for noticeTime seconds when taken; may be empty
  float noticeTime = 4.0f;
};

struct GiftTakenMarker {};

[[nodiscard]] std::string baitGiftKey(const std::string& key);

class BaitGiftSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  BuyItemEventEnum* addItem = nullptr;

 private:
  void take(ecs::Entity e, BaitGiftComponent& gift, bool announce);

  ecs::Filter gifts_;  // not yet taken
  ecs::Filter boats_;
};

}  // namespace dh::game
