#include "game/bots/bots_catching_system.hpp"

#include <glm/geometric.hpp>
#include <algorithm>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/nav_agent.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "game/bots/bot_components.hpp"
#include "game/bots/bot_sailing.hpp"
#include "game/bots/bot_stats.hpp"
#include "game/economy/balance.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_spawn_system.hpp"
#include "game/fishing/fishing_rod_component.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

namespace {
const Color kCaughtColor{0.5f, 0.5f, 0.5f, 1.0f};
}  // namespace

void BotsCatchingSystem::onAwake() {
  ecs::World& w = world();
  allBotFilter = w.filter().with<BotComponent, CatcherBotComponent>().build();
  botShopFilter = w.filter().with<BotsShopComponent>().build();
  fishAllowedFilter = w.filter()
                          .with<FishComponent, InitializedMarker, ActiveMarker>()
                          .without<TargetMarker, CatchingMarker>()
                          .build();
  BotTally::run() = {};
}

void BotsCatchingSystem::createBot() {
  if (botShopFilter.empty()) return;
  const BotsShopComponent& shop = world().get<BotsShopComponent>(botShopFilter.first());
  const Template* prefab = shop.prefabOf(BotType::catcher);
  if (prefab == nullptr || shop.transform == nullptr) return;
  SceneObject& made = shop.transform->object().graph().instantiate(*prefab, shop.transform->position(),
                                                                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // The bot's line is a rod of its own: placed and busy from the start, so that the boat's rods
  // (every rod not yet placed, then every placed one not busy) never take it for one of theirs.
  ecs::World& w = world();
  if (const CatcherBotComponent* c = w.tryGet<CatcherBotComponent>(made.entity()); c != nullptr && c->rodLine != nullptr) {
    const ecs::Entity rod = c->rodLine->object().entity();
    if (!rod.isNull()) {
      w.add<InitializedMarker>(rod);
      w.add<ActiveMarker>(rod);
    }
  }
}

void BotsCatchingSystem::onUpdate(float deltaTime) {
  ecs::World& w = world();
  const int N = botStatLevel(buy_types::StatType::catcherBotCount);
  const int L = botStatLevel(buy_types::StatType::catcherBotPower);
  if (static_cast<int>(allBotFilter.size()) < N) createBot();
  const float damage = Balance::GetValue(buy_types::StatType::catcherBotPower, L);

  for (ecs::Entity e : allBotFilter) {
    BotComponent& bot = w.get<BotComponent>(e);
    CatcherBotComponent& catcher = w.get<CatcherBotComponent>(e);
    catcher.damagePerSec = damage;
    bot.AnimControll();
    if (bot.transform == nullptr) continue;
    if (bot.target.isNull()) {
      catcher.searchIn -= deltaTime;
      if (catcher.searchIn <= 0.0f) findTarget(bot, catcher);
    }
    if (bot.target.isNull()) continue;
    if (!w.isAlive(bot.target) || !w.has<FishComponent>(bot.target)) {
      bot.target = {};
      continue;
    }
    FishComponent& fish = w.get<FishComponent>(bot.target);
    if (fish.transform == nullptr) {
      bot.target = {};
      continue;
    }
    const glm::vec3 at = bot.transform->position();
    const glm::vec3 fishAt = fish.transform->position();
    const float distance = flatDistance(at, fishAt);
    // A fish swims on: a new course only when it moved away from the one the bot holds.
    if (distance > catcher.followRadius && bot.agent != nullptr && !bot.agent->pathPending &&
        (!bot.agent->hasDestination || flatDistance(bot.agent->destination, fishAt) > catcher.followRadius * 0.5f))
      bot.agent->setDestination(fishAt);
    if (distance > bot.workRadius) {
      fish.currentHealth = fish.health;  // it recovers while the bot is away
      if (catcher.lineShown && catcher.rodLine != nullptr) catcher.rodLine->DisableHand();
      catcher.lineShown = false;
      // A fish that swam where the bot cannot follow (into a pond, behind a gate) is let go rather
      // than chased for good.
      catcher.awaySeconds += deltaTime;
      if (catcher.awaySeconds > kGiveUpSeconds) letGo(bot, catcher);
    } else if (fish.currentHealth > 0.0f) {
      catcher.awaySeconds = 0.0f;
      if (catcher.rodLine != nullptr) {
        const glm::vec3 from =
            catcher.rodTop != nullptr ? catcher.rodTop->position() : catcher.rodLine->object().transform().position();
        catcher.rodLine->TryCatchFish(from + glm::vec3(0.0f, 10.0f, 0.0f), fishAt + glm::vec3(0.0f, 10.0f, 0.0f));
        catcher.lineShown = true;
      }
      fish.currentHealth -= catcher.damagePerSec * deltaTime;
    } else {
      KillFish(bot.target, bot, catcher);
    }
  }
}

bool BotsCatchingSystem::IsTarget(const FishComponent& fish, float damagePerSec) {
  if (fish.health > damagePerSec * kMaxCatchSeconds) return false;
  if (fish.behaviorType != FishBehaviorType::normal || fish.alwaysMoving || fish.cost.size() > 1) return false;
  return fish.priority >= 0.0f;
}

void BotsCatchingSystem::findTarget(BotComponent& bot, CatcherBotComponent& catcher) {
  ecs::World& w = world();
  ScenePhysics* physics = physicsOf(bot);
  // A bot not yet in the crowd (made this frame) has no way anywhere: it looks from the next frame.
  if (bot.agent == nullptr || physics == nullptr || !physics->agentBound(*bot.agent)) return;
  const glm::vec3 at = bot.transform->position();
  candidates_.clear();
  for (ecs::Entity f : fishAllowedFilter) {
    // Two bots looking in one frame: the first one's claim is not in the filter until the commit.
    if (w.has<TargetMarker>(f)) continue;
    const FishComponent& fish = w.get<FishComponent>(f);
    if (fish.transform == nullptr) continue;
    if (!IsTarget(fish, catcher.damagePerSec)) continue;
    candidates_.push_back({flatDistance(at, fish.transform->position()), f});
  }
  // The nearest fish that a complete path reaches: the nearest by the crow's flight may lie in a
  // pond or behind a closed gate, where the bot would wait at the shore for good.
  const std::size_t tries = std::min(candidates_.size(), kPathTries);
  std::partial_sort(candidates_.begin(), candidates_.begin() + static_cast<std::ptrdiff_t>(tries), candidates_.end(),
                    [](const Candidate& a, const Candidate& b) {
                      return a.distance < b.distance || (a.distance == b.distance && a.fish < b.fish);
                    });
  ecs::Entity chosen;
  for (std::size_t i = 0; i < tries && chosen.isNull(); ++i) {
    const glm::vec3 fishAt = w.get<FishComponent>(candidates_[i].fish).transform->position();
    if (physics->calculatePath(*bot.agent, fishAt).status == nav::PathStatus::complete) chosen = candidates_[i].fish;
  }
  if (chosen.isNull()) {
    if (!catcher.saidNoTarget) log::message("No target");
    catcher.saidNoTarget = true;
    catcher.searchIn = kSearchPauseSeconds;
    return;
  }
  catcher.saidNoTarget = false;
  catcher.awaySeconds = 0.0f;
  bot.target = chosen;
  w.add<TargetMarker>(chosen);
}

void BotsCatchingSystem::letGo(BotComponent& bot, CatcherBotComponent& catcher) {
  ecs::World& w = world();
  if (!bot.target.isNull() && w.isAlive(bot.target)) {
    if (FishComponent* fish = w.tryGet<FishComponent>(bot.target)) fish->currentHealth = fish->health;
    if (w.has<TargetMarker>(bot.target)) w.remove<TargetMarker>(bot.target);
  }
  bot.target = {};
  catcher.awaySeconds = 0.0f;
}

void BotsCatchingSystem::KillFish(ecs::Entity fishEntity, BotComponent& bot, CatcherBotComponent& catcher) {
  ecs::World& w = world();
  FishComponent& fish = w.get<FishComponent>(fishEntity);
  if (catcher.rodLine != nullptr) catcher.rodLine->live()._bStickManState = true;  // reel the line in
  catcher.lineShown = false;
  fish.ChangeModelColor(kCaughtColor);
  fish.fFishSpeed = 0.0f;
  fish.currentHealth = fish.health;
  // Back to its spawner as a player's catch goes: off the sea, counted out, and brought back by
  // the spawner after its period.
  w.remove<ActiveMarker>(fishEntity);
  w.remove<TargetMarker>(fishEntity);
  lowerSpawnerCount(w, fish);
  if (Variables::instance != nullptr && Variables::instance->currency != nullptr)
    Variables::instance->currency->add(std::span<const Cost>(fish.cost));
  BotTally& tally = BotTally::run();
  ++tally.catches;
  for (const Cost& c : fish.cost)
    if (c.type == Currency::Type::Money) {
      tally.money += c.value;
      tally.catchMoney += c.value;
    }
  if (bot.sellEffect != nullptr) bot.sellEffect->emit(1);
  if (bot.actionAudio != nullptr) bot.actionAudio->play();
  bot.target = {};
}

}  // namespace dh::game
