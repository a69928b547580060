/*
 * Estimates income by simulating fishing trips and, when enabled, plays the economy forward with
 * that estimate. `Estimate` turns the usable spawners into records, runs `simulate` over them for
 * each wallet currency and once for experience, then adds the mines' income. The results stay in
 * `cachedPrice` and `cachedExp`, which `perMinute`, `GetNeedableFish` and `balanceStep` read, so
 * an estimate has to come first for them to say anything useful. `update` does this by frame
 * number, and only for the helper held in `instance`.
 */
#include "game/mines/resource_income_helper.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numeric>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/transform.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "game/analytics/play_time_system.hpp"
#include "game/base/base_component.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/attributes.hpp"
#include "game/economy/balance.hpp"
#include "game/state/boat_current_exp.hpp"
#include "game/state/variables.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_provider.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/mines/iaps.hpp"
#include "game/navigation/navigation_components.hpp"
#include "game/navigation/sea_navigation.hpp"
#include "game/mines/mine_components.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/stat_types.hpp"
#include "game/analytics/ab_tests.hpp"

namespace dh::game {

namespace {
using buy_types::StatType;

// The stats whose prices ask for a currency the player may lack (the others are not for sale, or
// are the baits' own).
bool pricedStat(StatType s) {
  // A stat added to the enum later counts as priced unless it is listed here.
  switch (s) {
    case StatType::fuel:
    case StatType::boatSize:
    case StatType::cameraRange:
    case StatType::baitRadius:
    case StatType::BaitPower:
    case StatType::BaitTime:
    case StatType::none:
      return false;
    default:
      return true;
  }
}
// The stats the balance simulation buys: what a player pays money for to fish better.
bool boughtBySimulation(StatType s) {
  // Besides the stats `pricedStat` leaves out, this also excludes `level` and the four bot stats.
  switch (s) {
    case StatType::fuel:
    case StatType::level:
    case StatType::boatSize:
    case StatType::cameraRange:
    case StatType::catcherBotCount:
    case StatType::catcherBotPower:
    case StatType::deliveryBotCount:
    case StatType::deliveryBotPower:
    case StatType::baitRadius:
    case StatType::BaitPower:
    case StatType::BaitTime:
    case StatType::none:
      return false;
    default:
      return true;
  }
}
}  // namespace

struct ResourceIncomeHelper::Filters {
  ecs::Filter bases;
  ecs::Filter spawners;
  ecs::Filter mines;
  SeaNavigation* navigation = nullptr;  // looked up again while the sea has none yet
  nav::NavPath path;                    // the reachability query's answer, kept for its room
};

ResourceIncomeHelper::Filters& ResourceIncomeHelper::filters(ecs::World& w) {
  // Filters belong to one world, so another world gets a fresh set. Replacing the whole object
  // also drops the navigation pointer found in the previous world.
  if (!filters_ || filtersWorld_ != &w) {
    filters_ = std::make_shared<Filters>();
    filters_->bases = w.filter().with<BaseComponent>().build();
    filters_->spawners = w.filter().with<FishSpawnerComponent, SpawnTimeComponent>().build();
    filters_->mines = w.filter().with<MineComponent>().build();
    filtersWorld_ = &w;
  }
  return *filters_;
}

void ResourceIncomeHelper::awake() {
  // The first helper to awake wins; a later one stays idle, because `update` compares itself with
  // `instance`.
  if (instance == nullptr) instance = this;
}

ResourceIncomeHelper::~ResourceIncomeHelper() {
  // The comparison keeps a copy or an idle helper from clearing the pointer to the active one when
  // it goes away.
  if (instance == this) instance = nullptr;
}

void ResourceIncomeHelper::onDestroy() {
  if (instance == this) instance = nullptr;
}

float ResourceIncomeHelper::playTime() {
  if (instance != nullptr && instance->botEnabled) return instance->fakePlayTime;
  return PlayTimeSystem::_playTime;
}

float ResourceIncomeHelper::GetRes(const std::vector<Cost>& cost, Currency::Type type) {
  float amount = 0.0f;
  // There is no early exit: if a type is listed twice, the last entry counts and the values are
  // not summed. A missing type gives 0.
  for (const Cost& c : cost)
    if (c.type == type) amount = c.value;
  return amount;
}

float ResourceIncomeHelper::GetExtRes(const spawnerData& data, ExtensionResourceType ext) {
  return ext.isExp ? data.exp : GetRes(data.cost, ext.type);
}

float ResourceIncomeHelper::perMinute(Currency::Type type) const {
  return GetRes(cachedPrice, type);
}

void ResourceIncomeHelper::update() {
  ecs::World* w = graph().world();
  if (w == nullptr || instance != this) return;
  const std::int64_t frame = time().frameCount;
  // With the constants 300 and 200 this runs on frames 200, 500, 800 and so on.
  if (frame % kEstimateFrames == kEstimateFrame) Estimate(*w);
  // The test for a positive count comes first because it guards the modulo against zero. A count
  // of 50 gives frames 49, 99, 149.
  if (botEnabled && botCountFrame > 0 && frame % botCountFrame == botCountFrame - 1) balanceStep(*w);
}

bool ResourceIncomeHelper::Estimate(ecs::World& w) {
  const Transform* baseTransform = nullptr;
  // Only the first base is used. If it has no transform, the estimate stops before any earlier
  // result is touched.
  for (ecs::Entity e : filters(w).bases) {
    baseTransform = w.get<BaseComponent>(e).transform;
    break;
  }
  if (baseTransform == nullptr) return false;
  const glm::vec3 base = baseTransform->position();
  const float P = BoatStats::GetPower();
  // Team and crew count in whole members: 3.9 works as 3.
  const float TB = std::trunc(BoatStats::GetTeamBuilding());
  const float crew = std::trunc(BoatStats::GetCrewSize());
  const float cargo = BoatStats::GetCargo();
  Filters& f = filters(w);
  if (!pathQuery && f.navigation == nullptr) f.navigation = seaNavigationOf(w);
  // Without a navigation mesh (a scene without one) every spawner counts as reachable.
  auto reachable = [this, &f](const glm::vec3& from, const glm::vec3& to) {
    if (pathQuery) return pathQuery(from, to);
    SeaNavigation* nav = f.navigation;
    if (nav == nullptr || !nav->built()) return true;
    nav->findPath(from, to, f.path);
    // A path that gets only part of the way does not count as reachable.
    return f.path.status == nav::PathStatus::complete;
  };

  // The records of the last estimate are filled again in place (their cost lists keep their room).
  std::size_t filled = 0;
  for (ecs::Entity e : filters(w).spawners) {
    FishSpawnerComponent& spawner = w.get<FishSpawnerComponent>(e);
    const SpawnTimeComponent& timing = w.get<SpawnTimeComponent>(e);
    if (spawner.pool.objectToPool == nullptr || spawner.transform == nullptr) continue;
    // The figures come from the pool's template fish, not from the fish swimming now.
    const FishComponent& F = spawner.pool.objectToPool->component;
    // A boat without power, a fish without size or a spawner that never refills would divide by
    // zero below: such a spawner earns nothing.
    if (!(P > 0.0f) || F.size <= 0 || timing.time <= 0 || !(F.health > 0.0f)) continue;
    const float hardness = F.health / P;
    if (hardness > kMaxHealthToPower) continue;
    const glm::vec3 pos = spawner.transform->position();
    if (!reachable(base, pos)) continue;
    // Hardness up to 3 gives the full factor 1, and beyond that it falls off: a fish with health
    // 60 against power 10 has hardness 6, so k is 0.5.
    const float k = std::clamp(3.0f / hardness, 0.0f, 1.0f);
    const float normal = static_cast<float>(spawner.fishNormalCount);
    // Crew beyond the number of fish adds nothing, but the team is a lower bound. With crew 10, 6
    // fish, team 2 and k 0.5, m is 6 and rods are 2 + 4 * 0.5 = 4.
    const float m = std::max(std::min(crew, normal), TB);
    const float rods = TB + (m - TB) * k;
    // Without rods the fishing time below would divide by zero.
    if (!(rods > 0.0f)) continue;
    if (filled == data_.size()) data_.emplace_back();
    spawnerData& d = data_[filled++];
    // The list is moved out before the reset and back afterwards, so its memory survives while the
    // counters of the previous simulation return to zero.
    std::vector<Cost> costs = std::move(d.cost);
    d = spawnerData{};
    costs.assign(F.cost.begin(), F.cost.end());
    d.cost = std::move(costs);
    // Seconds for one fish: health 60 with 4 rods of power 10 takes 1.5.
    d.fishingTime = F.health / (rods * P);
    d.time = static_cast<float>(timing.time);
    d.partTime = std::min(d.fishingTime / d.time, 1.0f);
    // The longest useful stop ends when the fish run out or an empty hold is full. With 6 fish of
    // size 5 and cargo 20, only 4 fit, which takes 6 seconds at 1.5 each.
    d.maxFishingTime = d.fishingTime * std::min(normal, cargo / static_cast<float>(F.size));
    d.exp = F.exp;
    d.size = static_cast<float>(F.size);
    d.normalCount = normal;
    d.pos = pos;
    d.provider = spawner.provider;
    // Cleared here because the money simulation only adds to it.
    if (d.provider != nullptr) d.provider->moneyPredictive = 0.0f;
  }
  // Cuts off records left from an earlier estimate that had more usable spawners.
  data_.resize(filled);

  const float speed = BoatStats::GetSpeed();
  const float koef = balanceResourcesKoef ? balanceResourcesKoef() : ABTestingSystem::GetBalanceResourcesKoef();
  cachedPrice.clear();
  if (const CurrencyVariable* wallet = mainWalletOrNull())
    wallet->value().forEach([&](Currency::Type type, const CurrencyData&) {
      // Every wallet currency gets its own run, as if the player fished for that alone. Without a
      // wallet the list stays empty.
      cachedPrice.push_back(Cost{type, simulate(data_, {type, false}, base, speed, cargo, koef)});
    });
  // The currency given here is ignored, since the experience flag takes precedence.
  cachedExp = simulate(data_, {Currency::Type::Money, true}, base, speed, cargo, koef);

  for (ecs::Entity e : filters(w).mines) {
    MineComponent& mine = w.get<MineComponent>(e);
    if (!mine.income) continue;
    // Hourly income is brought to minutes: 120 per hour adds 2.
    const float perMinute = mine.inHours ? mine.income->value / 60.0f : mine.income->value;
    // Added after the simulation, so the balance factor does not scale mine income. A currency
    // absent from the wallet has no entry to add to.
    for (Cost& c : cachedPrice)
      if (c.type == mine.mineCurrencyType) c.value += perMinute;
  }
  ++estimates_;
  // Listeners are told last, when the mines' share is already included. `onUpdate` is called
  // without a check, so it must always hold something callable.
  if (IAPs::instance != nullptr) IAPs::instance->SetEstimate(cachedPrice);
  onUpdate();
  return true;
}

float ResourceIncomeHelper::simulate(std::vector<spawnerData>& data, ExtensionResourceType R, const glm::vec3& B,
                                     float V, float C, float balanceKoef) {
  // `t` is the simulated time in seconds and `u` the filled part of the hold; both run on across
  // trips.
  float t = 0.0f;
  float total = 0.0f;
  float u = 0.0f;
  glm::vec3 position = B;
  const bool money = !R.isExp && R.type == Currency::Type::Money;
  // Distance covered per second: speed 5 gives 15, so 30 units take 2 seconds. At zero speed
  // travel costs no time.
  const float travel = 3.0f * V;
  // Kept between estimates: an estimate allocates nothing once the sea's spawners are known.
  thread_local std::vector<std::size_t> order;
  order.resize(data.size());
  for (int trip = 0; trip < kTrips; ++trip) {
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto key = [&](std::size_t i) {
      const spawnerData& d = data[i];
      // Yield per second, weighted by the root of the longest stop, so that a rich but tiny
      // spawner does not outrank a lasting one. An amount of 3 at 1.5 seconds per fish and a
      // 6-second stop gives 2 * 2.45 = 4.9.
      return GetExtRes(d, R) / d.fishingTime * std::sqrt(d.maxFishingTime);
    };
    // Best first, equal keys in the spawners' order (a stable sort's order, without its buffer).
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const float ka = key(a), kb = key(b);
      if (ka > kb) return true;
      if (kb > ka) return false;
      return a < b;
    });
    for (std::size_t i : order) {
      spawnerData& d = data[i];
      const float amount = GetExtRes(d, R);
      // A spawner without this resource is passed over entirely, so it costs no travel time.
      if (amount == 0.0f) continue;
      // One fish returns per `d.time` seconds, up to the normal count: 2 left, 60 seconds later at
      // 30 seconds each, makes 4.
      const float a = std::clamp(d.lastCount + (t - d.lastSpawnTime) / d.time, 0.0f, d.normalCount);
      // The catch may be fractional and is limited by the room left: a hold of 20 with 10 used
      // takes 2 fish of size 5.
      const float c = std::min(a, (C - u) / d.size);
      u += c * d.size;
      total += c * amount;
      if (money && d.provider != nullptr) d.provider->moneyPredictive += c * amount;
      d.lastCount = a - c;
      d.lastSpawnTime = t;
      // The way to the spawner is charged even when nothing was caught there.
      t += d.fishingTime * c + (travel > 0.0f ? glm::distance(position, d.pos) / travel : 0.0f);
      position = d.pos;
      // A full hold ends the trip with the way home and unloading. If the list runs out first, the
      // next trip continues from the last spawner with the load still aboard.
      if (u >= C) {
        t += travel > 0.0f ? glm::distance(d.pos, B) / travel : 0.0f;
        position = B;
        u = 0.0f;
        break;
      }
    }
  }
  // Turns each spawner's money total into a rate per minute; unlike the returned value, it is not
  // scaled by `balanceKoef`.
  if (money && t > 0.0f)
    for (spawnerData& d : data)
      if (d.provider != nullptr) d.provider->moneyPredictive /= t / 60.0f;
  // No time passes when no spawner yields the resource, and the division below needs a nonzero
  // time.
  if (t == 0.0f) return 0.0f;
  return total * 60.0f * balanceKoef / t;
}

std::pair<Currency::Type, bool> ResourceIncomeHelper::GetNeedableFish(ecs::World& w) {
  const CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr) return {Currency::Type::Money, false};
  std::vector<Price> prices;
  for (int s = 0; s < buy_types::statTypeCount; ++s) {
    const auto stat = static_cast<StatType>(s);
    if (pricedStat(stat)) prices.push_back(Balance::GetPrice(stat, -1, Currency::Type::Money));
  }
  for (ecs::Entity e : filters(w).mines) {
    MineComponent& mine = w.get<MineComponent>(e);
    if (mine.income) prices.push_back(mine.income->GetCost(mine.income->CurrentLevel()));
    if (mine.capacity) prices.push_back(mine.capacity->GetCost(mine.capacity->CurrentLevel()));
  }
  const float money = wallet->Get(Currency::Type::Money);
  std::vector<Currency::Type> candidates;
  for (const Price& price : prices) {
    // Prices the player's money does not exceed are ignored, because there another currency is not
    // the only obstacle.
    if (!(price[Currency::Type::Money] < money)) continue;
    price.currencies.forEach([&](Currency::Type type, float amount) {
      if (type == Currency::Type::Money) return;
      const CurrencyData* held = wallet->value().find(type);
      // Only a currency with an estimated income qualifies, as there is no point in asking for one
      // that can't be earned. It is added once per price that lacks it, so one blocking several
      // upgrades is likelier to be picked.
      if (held != nullptr && amount > held->value && perMinute(type) > 0.0f) candidates.push_back(type);
    });
  }
  if (candidates.empty()) return {Currency::Type::Money, false};
  const int pick = Random::shared().range(0, static_cast<int>(candidates.size()));
  return {candidates[static_cast<std::size_t>(pick)], true};
}

void ResourceIncomeHelper::balanceStep(ecs::World& w) {
  // Without a base the whole step is skipped, and the simulated clock stands still.
  if (!Estimate(w)) return;
  const float step = botTimeScale;
  fakePlayTime += step;
  CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr) return;
  // Rates are per minute and the step is in seconds: at the default 60, one full minute is
  // credited.
  for (const Cost& c : cachedPrice)
    if (c.value != 0.0f) wallet->add(CurrencyTuple{c.type, c.value * step / 60.0f});
  if (Variables::instance != nullptr && Variables::instance->boatCurrentExp != nullptr) {
    BoatCurrentExp& exp = *Variables::instance->boatCurrentExp;
    // Only whole experience is credited, so a step worth 90.5 adds 90.
    exp.setValue(exp.value() + std::trunc(cachedExp * step / 60.0f));
  }
  // Then it buys what it can: the stats a player buys with money, in their order, one level each.
  if (Variables::instance != nullptr)
    for (int s = 0; s < buy_types::statTypeCount; ++s) {
      const auto stat = static_cast<StatType>(s);
      if (!boughtBySimulation(stat)) continue;
      IntVariable* const* level = Variables::instance->statCurrentLevel.find(stat);
      // A stat without a level variable can't be raised, so it is left out.
      if (level == nullptr) continue;
      const float price = Balance::GetPrice(stat, (*level)->value())[Currency::Type::Money];
      // Each purchase lowers the wallet before the next stat is checked, so earlier stats in the
      // enum have priority. Only the money part of the price is tested and paid.
      if (!(wallet->Get(Currency::Type::Money) >= price)) continue;
      wallet->subtract(CurrencyTuple{Currency::Type::Money, price});
      (*level)->setValue((*level)->value() + 1);
    }
  // The attribute lists are used only once they have been initialized.
  if (Attributes::instance != nullptr && Attributes::instance->initialized()) {
    Attributes& a = *Attributes::instance;
    for (const auto* list : {&a.blackMarketAttributes, &a.greenMarketAttributes, &a.iceMarketAttributes})
      for (Attribute* attribute : *list)
        if (attribute->IsCanUpgrade()) attribute->Upgrade();
    if (a.boatEvolutionLvl().IsCanUpgrade()) a.boatEvolutionLvl().Upgrade();
  }
  // Mines are the player's to upgrade too: their income first.
  for (ecs::Entity e : filters(w).mines) {
    MineComponent& mine = w.get<MineComponent>(e);
    for (Attribute* attribute : {mine.income.get(), mine.capacity.get()})
      if (attribute != nullptr && attribute->IsCanUpgrade()) attribute->Upgrade();
  }
  // Computed after the purchases, so it reflects the new stats: power 10 and crew 5 give 10 * 5 *
  // 0.02 * 60 = 60.
  fastPredictive = BoatStats::GetPower() * BoatStats::GetCrewSize() * 0.02f * 60.0f;
}

}  // namespace dh::game
