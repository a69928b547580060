#pragma once
// Catcher bots: made at the bot shop up to the bought count, each claims a small harmless fish,
// sails to it, wears it down with its own line and pays its reward into the main wallet. The fish
// goes back to its spawner as a player's catch does and comes back after the spawner's period.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::game {

struct BotComponent;
struct CatcherBotComponent;
struct FishComponent;

class BotsCatchingSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // Longest catch a bot takes on: a fish is a target when its health is at most this many
  // seconds of the bot's damage.
  static constexpr float kMaxCatchSeconds = 15.0f;
  // Whether a bot of this damage takes the fish on: small (within kMaxCatchSeconds), harmless
  // (normal behaviour, not always moving), of one reward, not pushed away (priority below 0).
  [[nodiscard]] static bool IsTarget(const FishComponent& fish, float damagePerSec);

 private:
  void createBot();
  void findTarget(ecs::Entity botEntity, BotComponent& bot, const CatcherBotComponent& catcher);
  void KillFish(ecs::Entity fishEntity, BotComponent& bot, CatcherBotComponent& catcher);

  ecs::Filter allBotFilter;
  ecs::Filter botShopFilter;
  ecs::Filter fishAllowedFilter;
};

}  // namespace dh::game
