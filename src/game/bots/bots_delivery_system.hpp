#pragma once
// Delivery bots: made at the bot shop up to the bought count; a waiting bot now and then sets off to
// the player's boat, takes over the fish that fit its hold, sails to the nearest base it can reach
// and pays their rewards into the main wallet. The bot list is saved whenever fish change hands, and
// the bots saved with fish on board come back with them when the game starts.
#include <memory>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

struct BotComponent;
struct DeliveryBotComponent;
class BotDataListVariable;

using FloatVariable = ecs::GlobalVariable<float>;

class BotsDeliverySystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // A frame's chance that a waiting bot sets off while the player's hold is not empty: r drawn
  // from [0, kReadyRollRange], ready when r <= 1.
  static constexpr float kReadyRollRange = 20.0f;

  // Takes over, in the order of `playerCargo`, every fish that fits `room`; returns the fish taken
  // and lowers `room` by their sizes. The player's list loses exactly one equal record per fish.
  static std::vector<FishComponent> TakeOver(std::vector<FishComponent>& playerCargo, float& room);

 private:
  // Makes a bot at the shop (or at `at`); returns its entity, or null without a shop or template.
  ecs::Entity createBot(const glm::vec3* at);
  void setUp(DeliveryBotComponent& delivery) const;
  bool TryReadyBot(ecs::Entity e);
  void SendToPlayer(ecs::Entity e, BotComponent& bot, DeliveryBotComponent& delivery);
  void SendToSell(ecs::Entity e, BotComponent& bot, DeliveryBotComponent& delivery);
  void restore();
  void save();

  ecs::Filter allBotFilter;
  ecs::Filter waitingBotsFilter;
  ecs::Filter fullBotsFilter;
  ecs::Filter readyBotsFilter;
  ecs::Filter emptyBotsFilter;
  ecs::Filter boatFilter;
  ecs::Filter baseFilter;
  ecs::Filter shopBuilding;
  FloatVariable* boatCurrentCargo = nullptr;
  BotDataListVariable* savedBots_ = nullptr;
  bool changed_ = false;  // fish changed hands this frame: the list is written with the frame
  std::shared_ptr<BotsDeliverySystem*> alive_;  // the quit hook's way to a system still there
};

}  // namespace dh::game
