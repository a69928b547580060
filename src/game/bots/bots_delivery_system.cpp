/*
 * Runs the delivery bots as a cycle held in marker components. An initialized bot waits until a
 * random roll makes it active; it then sails to the player's boat, takes over the fish that fit
 * and becomes a patrolling one, which sails to a base, sells and drops its markers to be set up
 * again. The filters pick the bots of each stage, and marker changes reach them with a commit. Any
 * takeover or sale sets changed_, and the update ends by saving the whole fleet once.
 */
#include "game/bots/bots_delivery_system.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>

#include "ecs/world.hpp"
#include "engine/core/random.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/scene/nav_agent.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/base/base_component.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/bots/bot_components.hpp"
#include "game/bots/bot_data_list.hpp"
#include "game/bots/bot_sailing.hpp"
#include "game/bots/bot_stats.hpp"
#include "game/economy/balance.hpp"
#include "game/fish/fish_saved_form.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

namespace {
constexpr float kBarrelSeconds = 0.5f;

// Kills the tween still running on the same transform first, so that a sale soon after a takeover
// does not leave two of them writing the scale. Only x is read, as the barrels are scaled evenly.
void scaleTo(Transform* t, float to) {
  if (t == nullptr) return;
  auto& tw = tween::tweens();
  tw.kill(t);
  tw.value(t->localScale().x, to, kBarrelSeconds, [t](float s) { t->setLocalScale(glm::vec3(s)); }).setTarget(t);
}
}  // namespace

void BotsDeliverySystem::onAwake() {
  ecs::World& w = world();
  allBotFilter = w.filter().with<BotComponent, DeliveryBotComponent>().build();
  waitingBotsFilter = w.filter()
                          .with<BotComponent, DeliveryBotComponent, InitializedMarker>()
                          .without<ActiveMarker, PatrolMarker>()
                          .build();
  // PatrolMarker means on the way to sell, ActiveMarker on the way to the boat. SendToPlayer swaps
  // one for the other.
  fullBotsFilter = w.filter().with<BotComponent, DeliveryBotComponent, InitializedMarker, PatrolMarker>().build();
  readyBotsFilter = w.filter().with<BotComponent, DeliveryBotComponent, InitializedMarker, ActiveMarker>().build();
  emptyBotsFilter = w.filter().with<BotComponent, DeliveryBotComponent>().without<InitializedMarker>().build();
  boatFilter = w.filter().with<BoatComponent>().build();
  baseFilter = w.filter().with<BaseComponent>().build();
  shopBuilding = w.filter().with<BotsShopComponent>().build();
  boatCurrentCargo = &requiredGlobal<FloatVariable>(w, "boatCurrentCargo");
  savedBots_ = &botDataListOf(w.globals());
  if (Variables::instance != nullptr) Variables::instance->savedDeliveryBots = savedBots_;
  // Needs the filters and savedBots_ from above.
  restore();
  alive_ = std::make_shared<BotsDeliverySystem*>(this);
  // The hook holds a weak pointer, so a quit after this system is gone finds nothing to lock and
  // does not reach a dead object.
  platform::quitHooks().add("delivery bots", [weak = std::weak_ptr<BotsDeliverySystem*>(alive_)] {
    if (auto self = weak.lock()) (*self)->save();
  });
}

// Without a position the bot appears at the shop. A null entity means there is no shop, no
// delivery prefab or no shop transform.
ecs::Entity BotsDeliverySystem::createBot(const glm::vec3* at) {
  if (shopBuilding.empty()) return {};
  ecs::World& w = world();
  const BotsShopComponent& shop = w.get<BotsShopComponent>(shopBuilding.first());
  const Template* prefab = shop.prefabOf(BotType::delivery);
  if (prefab == nullptr || shop.transform == nullptr) return {};
  SceneObject& o = shop.transform->object().graph().instantiate(
      *prefab, at != nullptr ? *at : shop.transform->position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  return o.entity();
}

// Free room is the stat's value less the fish on board: a value of 10 with fish of 3 and 4 leaves
// 3. The cargo must therefore be in place before the call.
void BotsDeliverySystem::setUp(DeliveryBotComponent& delivery) const {
  delivery.cargoSize = Balance::GetValue(buy_types::StatType::deliveryBotPower,
                                         botStatLevel(buy_types::StatType::deliveryBotPower));
  for (const FishComponent& f : delivery.cargo) delivery.cargoSize -= static_cast<float>(f.size);
}

void BotsDeliverySystem::restore() {
  ecs::World& w = world();
  for (const BotData& data : savedBots_->value()) {
    const ecs::Entity e = createBot(&data.position);
    // What createBot lacked here it would lack for the remaining records too, so the loop ends.
    if (e.isNull()) return;
    DeliveryBotComponent* delivery = w.tryGet<DeliveryBotComponent>(e);
    if (delivery == nullptr) continue;
    delivery->cargo = data.cargo;
    setUp(*delivery);
    // Marked as set up, the bot skips the empty stage: with taken it goes on to sell, without it
    // it waits for a roll, even with fish on board.
    w.add<InitializedMarker>(e);
    if (data.taken) w.add<PatrolMarker>(e);
    if (delivery->barrels != nullptr) delivery->barrels->setLocalScale(glm::vec3(delivery->cargo.empty() ? 0.0f : 1.0f));
  }
  // Puts the restored bots into the filters now, so that the first update counts them and does not
  // make new ones in their place.
  w.commit();
}

// Rebuilds the list from the living bots and replaces the old one whole. A bot without a transform
// is saved at the origin.
void BotsDeliverySystem::save() {
  if (savedBots_ == nullptr) return;
  ecs::World& w = world();
  BotDataList list;
  for (ecs::Entity e : allBotFilter) {
    const BotComponent& bot = w.get<BotComponent>(e);
    BotData data;
    data.position = bot.transform != nullptr ? bot.transform->position() : glm::vec3(0.0f);
    data.cargo = w.get<DeliveryBotComponent>(e).cargo;
    data.taken = w.has<PatrolMarker>(e);
    list.push_back(std::move(data));
  }
  savedBots_->setValue(std::move(list));
}

void BotsDeliverySystem::onUpdate(float) {
  ecs::World& w = world();
  const int N = botStatLevel(buy_types::StatType::deliveryBotCount);
  // At most one bot is made per update, so a count raised from 1 to 3 is filled over several. Bots
  // above the count are kept.
  if (static_cast<int>(allBotFilter.size()) < N) {
    const ecs::Entity made = createBot(nullptr);
    if (!made.isNull())
      if (DeliveryBotComponent* d = w.tryGet<DeliveryBotComponent>(made)) {
        setUp(*d);
        w.add<InitializedMarker>(made);
        if (d->barrels != nullptr) d->barrels->setLocalScale(glm::vec3(0.0f));
      }
  }
  for (ecs::Entity e : allBotFilter) w.get<BotComponent>(e).AnimControll();

  bool anyReady = false;
  // The call stands left of the || so that each ready bot rolls even after one has passed. A pass
  // keeps the waiting bots from rolling this frame.
  for (ecs::Entity e : readyBotsFilter) anyReady = TryReadyBot(e) || anyReady;
  if (!anyReady)
    for (ecs::Entity e : waitingBotsFilter) TryReadyBot(e);
  for (ecs::Entity e : readyBotsFilter) SendToPlayer(e, w.get<BotComponent>(e), w.get<DeliveryBotComponent>(e));
  for (ecs::Entity e : fullBotsFilter) SendToSell(e, w.get<BotComponent>(e), w.get<DeliveryBotComponent>(e));
  // Bots back from a sale get their room worked out anew here, which is how a raised power level
  // reaches them.
  for (ecs::Entity e : emptyBotsFilter) {
    setUp(w.get<DeliveryBotComponent>(e));
    w.add<InitializedMarker>(e);
  }
  // Several takeovers and sales in one frame share this one save.
  if (changed_) {
    // The markers of this frame first, so that the list says which bots are full.
    w.commit();
    save();
    changed_ = false;
  }
}

bool BotsDeliverySystem::TryReadyBot(ecs::Entity e) {
  if (boatCurrentCargo->value() == 0.0f) return false;
  // A roll up to 1 passes, so the chance is about one in kReadyRollRange: a range of 200 would
  // mean one call in 200.
  const float r = Random::shared().range(0.0f, kReadyRollRange);
  if (r > 1.0f) return false;
  ecs::World& w = world();
  if (!w.has<ActiveMarker>(e)) w.add<ActiveMarker>(e);
  return true;
}

// Goes through the hold in order and skips what does not fit without stopping: with room 5 and
// sizes 3, 4 and 2 it takes the 3, passes over the 4 and takes the 2. The room is lowered in the
// caller's variable.
std::vector<FishComponent> BotsDeliverySystem::TakeOver(std::vector<FishComponent>& playerCargo, float& room) {
  std::vector<FishComponent> taken;
  for (const FishComponent& fish : playerCargo) {
    if (static_cast<float>(fish.size) > room) continue;
    taken.push_back(fish);
    room -= static_cast<float>(fish.size);
  }
  // Records are equal when every saved field is: compared by their saved forms.
  for (const FishComponent& fish : taken) {
    const saved_json::Json form = fishToJson(fish);
    // Erases just the first equal record for each fish taken, so of two identical fish with one
    // taken, one stays in the hold.
    auto it = std::find_if(playerCargo.begin(), playerCargo.end(),
                           [&](const FishComponent& f) { return fishToJson(f) == form; });
    if (it != playerCargo.end()) playerCargo.erase(it);
  }
  return taken;
}

// Called each update while the bot is active: out of reach it only steers, within workRadius it
// takes fish over and ends the stage.
void BotsDeliverySystem::SendToPlayer(ecs::Entity e, BotComponent& bot, DeliveryBotComponent& delivery) {
  ecs::World& w = world();
  if (boatFilter.empty() || bot.transform == nullptr) return;
  BoatComponent& boat = w.get<BoatComponent>(boatFilter.first());
  if (boat.transform == nullptr) return;
  const glm::vec3 boatAt = boat.transform->position();
  if (flatDistance(bot.transform->position(), boatAt) > bot.workRadius) {
    if (bot.agent == nullptr) return;
    // The present course still ends close enough to the boat, so no new path is asked for.
    if (bot.agent->hasDestination && flatDistance(bot.agent->destination, boatAt) <= bot.workRadius) return;
    // A boat no complete path reaches (moored at a quay, behind a closed gate) is not searched for
    // again every frame: only once it has moved on from where it was.
    ScenePhysics* physics = physicsOf(bot);
    if (physics == nullptr) return;
    const std::uint32_t version = physics->navMesh().version();
    // With a workRadius of 20, a boat that has moved 8 since the failed search is not searched for
    // again, one that has moved 12 is. A changed mesh version asks again at once.
    if (delivery.boatUnreached && delivery.unreachedOnMesh == version &&
        flatDistance(delivery.unreachedBoat, boatAt) <= bot.workRadius * 0.5f)
      return;
    delivery.boatUnreached = physics->calculatePath(*bot.agent, boatAt).status != nav::PathStatus::complete;
    if (delivery.boatUnreached) {
      delivery.unreachedBoat = boatAt;
      delivery.unreachedOnMesh = version;
    } else
      bot.agent->setDestination(boatAt);
    return;
  }
  // If the hold was emptied while the bot was sailing, nothing is taken, yet the bot still moves
  // on to the selling stage below.
  if (boatCurrentCargo->value() != 0.0f && Variables::instance != nullptr &&
      Variables::instance->catchedFish != nullptr) {
    if (boat.barrels != nullptr && boat.barrels->localScale() != glm::vec3(0.0f)) {
      scaleTo(boat.barrels, 0.0f);
      if (boat.rodParent != nullptr) boat.rodParent->object().setActive(true);
    }
    scaleTo(delivery.barrels, 1.0f);
    if (delivery.takeEffect != nullptr) delivery.takeEffect->emit(1);
    FishListVariable& cargo = *Variables::instance->catchedFish;
    // TakeOver edits the player's list in place and lowers the bot's free room. The publish after
    // it announces the shortened list.
    std::vector<FishComponent> taken = TakeOver(cargo.mutableValue(), delivery.cargoSize);
    cargo.publish();
    float weight = 0.0f;
    CurrencyVariable* onBoard = Variables::instance->onBoatCurrency;
    for (const FishComponent& fish : taken) {
      if (onBoard != nullptr) {
        onBoard->subtract(std::span<const Cost>(fish.cost));
        // Float sums of the same values in another order leave a millionth below zero, which the
        // wallet's reader rightly refuses after a restart: what is on board is never less than 0.
        for (const Cost& c : fish.cost)
          if (onBoard->Get(c.type) < 0.0f) onBoard->Set({c.type, 0.0f});
      }
      weight += static_cast<float>(fish.size);
    }
    boatCurrentCargo->setValue(boatCurrentCargo->value() - weight);
    // The fish are moved from here, so their costs and sizes must have been read by now.
    for (FishComponent& fish : taken) delivery.cargo.push_back(std::move(fish));
    changed_ = true;
  }
  w.remove<ActiveMarker>(e);
  w.add<PatrolMarker>(e);
  // A new trip to sell: its base is chosen afresh (the last trip's stays the target until then).
  delivery.chosenOnMesh = 0;
}

// Checks for arrival first and chooses a way only when the bot is not there. The target outlives a
// sale, so a bot still within workRadius of its last base sells there without a new search.
void BotsDeliverySystem::SendToSell(ecs::Entity e, BotComponent& bot, DeliveryBotComponent& delivery) {
  ecs::World& w = world();
  if (bot.transform == nullptr) return;
  const glm::vec3 at = bot.transform->position();
  if (!bot.target.isNull() && w.isAlive(bot.target))
    if (const BaseComponent* base = w.tryGet<BaseComponent>(bot.target);
        base != nullptr && base->transform != nullptr && flatDistance(at, base->transform->position()) <= bot.workRadius) {
      if (!delivery.cargo.empty()) {
        if (bot.sellEffect != nullptr) bot.sellEffect->emit(1);
        if (bot.actionAudio != nullptr) bot.actionAudio->play();
        scaleTo(delivery.barrels, 0.0f);
        BotTally& tally = BotTally::run();
        // The whole cost goes to the main wallet, whereas the tally counts its Money part only.
        for (const FishComponent& fish : delivery.cargo) {
          if (Variables::instance != nullptr && Variables::instance->currency != nullptr)
            Variables::instance->currency->add(std::span<const Cost>(fish.cost));
          for (const Cost& c : fish.cost)
            if (c.type == Currency::Type::Money) tally.money += c.value;
        }
        ++tally.deliveries;
        delivery.cargo.clear();
        changed_ = true;
      }
      // Dropping both markers sends the bot through the empty stage, where setUp gives it a full
      // hold's room since its cargo is cleared.
      w.remove<PatrolMarker>(e);
      w.remove<InitializedMarker>(e);
      return;
    }
  if (bot.agent == nullptr) return;
  // The way to the bases is chosen once a trip (and again when the mesh changed under the bot): the
  // nearest by path among those it reaches completely.
  ScenePhysics* physics = physicsOf(bot);
  if (physics == nullptr) return;
  const std::uint32_t version = physics->navMesh().version();
  // Keeps the course while there is a target, a destination and an unchanged mesh; SendToPlayer
  // resets chosenOnMesh to break this for a new trip.
  if (!bot.target.isNull() && bot.agent->hasDestination && delivery.chosenOnMesh == version) return;
  // Starts at infinity so that the first base with a complete path is taken.
  float best = std::numeric_limits<float>::infinity();
  ecs::Entity chosen;
  glm::vec3 chosenAt{0.0f};
  for (ecs::Entity b : baseFilter) {
    const BaseComponent& base = w.get<BaseComponent>(b);
    if (base.transform == nullptr) continue;
    const glm::vec3 baseAt = base.transform->position();
    const nav::NavPath path = physics->calculatePath(*bot.agent, baseAt);
    if (path.status != nav::PathStatus::complete) continue;
    const float length = path.length();
    // Compares the length sailed and not the straight distance: paths of 120 and 90 choose the
    // second, and equal ones keep the first found.
    if (length < best) {
      best = length;
      chosen = b;
      chosenAt = baseAt;
    }
  }
  if (chosen.isNull()) return;  // keeps its previous target, if any
  bot.target = chosen;
  delivery.chosenOnMesh = version;
  bot.agent->setDestination(chosenAt);
}

}  // namespace dh::game
