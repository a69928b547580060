#pragma once
// Catcher bots: made at the bot shop up to the bought count, each claims a small harmless fish,
// sails to it, wears it down with its own line and pays its reward into the main wallet. The fish
// goes back to its spawner as a player's catch does and comes back after the spawner's period.
#include <cstddef>
#include <vector>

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

  // A search asks paths of this many of the nearest fish; finding none it reached, the bot looks
  // again after kSearchPauseSeconds (a path that finds no way walks all the water it can reach).
  static constexpr std::size_t kPathTries = 3;
  static constexpr float kSearchPauseSeconds = 1.0f;
  // A bot that sailed after its fish this long without coming within workRadius lets it go.
  static constexpr float kGiveUpSeconds = 30.0f;

 private:
  void createBot();
  void findTarget(BotComponent& bot, CatcherBotComponent& catcher);
  void letGo(BotComponent& bot, CatcherBotComponent& catcher);
  void KillFish(ecs::Entity fishEntity, BotComponent& bot, CatcherBotComponent& catcher);

  struct Candidate {
    float distance = 0.0f;
    ecs::Entity fish;
  };
  std::vector<Candidate> candidates_;  // kept between frames: a search allocates only as the sea grows

  ecs::Filter allBotFilter;
  ecs::Filter botShopFilter;
  ecs::Filter fishAllowedFilter;
};

}  // namespace dh::game
