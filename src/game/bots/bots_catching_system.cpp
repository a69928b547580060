#include "game/bots/bots_catching_system.hpp"

#include <glm/geometric.hpp>
#include <limits>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/nav_agent.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "game/bots/bot_components.hpp"
#include "game/bots/bot_stats.hpp"
#include "game/economy/balance.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_spawn_system.hpp"
#include "game/fishing/fishing_rod_component.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

namespace {
float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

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
    if (bot.target.isNull()) findTarget(e, bot, catcher);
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
    } else if (fish.currentHealth > 0.0f) {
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

void BotsCatchingSystem::findTarget(ecs::Entity botEntity, BotComponent& bot, const CatcherBotComponent& catcher) {
  ecs::World& w = world();
  const glm::vec3 at = bot.transform->position();
  float best = std::numeric_limits<float>::infinity();
  ecs::Entity chosen;
  for (ecs::Entity f : fishAllowedFilter) {
    // Two bots looking in one frame: the first one's claim is not in the filter until the commit.
    if (w.has<TargetMarker>(f)) continue;
    const FishComponent& fish = w.get<FishComponent>(f);
    if (fish.transform == nullptr) continue;
    if (!IsTarget(fish, catcher.damagePerSec)) continue;
    const float d = flatDistance(at, fish.transform->position());
    if (d < best) {
      best = d;
      chosen = f;
    }
  }
  CatcherBotComponent& c = w.get<CatcherBotComponent>(botEntity);
  if (chosen.isNull()) {
    if (!c.saidNoTarget) log::message("No target");
    c.saidNoTarget = true;
    return;
  }
  c.saidNoTarget = false;
  bot.target = chosen;
  w.add<TargetMarker>(chosen);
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
