// The playtest bot in the winter sea: it reads the thermometer's truth (the boat's cold and the
// frame's temperature), turns back for warmth before its boat's efficiency falls below a limit,
// warms at a campfire on the way when one is near, and buys a campfire's power with brushwood from
// the campfire's window, all through the stick and clicks.
#include "app/playtest_bot.hpp"

#include "ecs/global_variable.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/balance.hpp"
#include "game/winter/winter_components.hpp"

namespace dh::app::playtest {

namespace {
// Below this efficiency (the cold at a sixth of the capacity, the second freezing stage) the bot
// heads for warmth: the boat still sails at 60 % of its speed, enough to come out.
constexpr float winterEfficiencyLimit = 0.6f;
// Warm enough to go back in: the cold under 5 % of the capacity.
constexpr float warmEnough = 0.05f;
// Where the boat is out of the cold: just south of the Winter gate.
constexpr glm::vec2 winterExit{0.0f, 985.0f};
// A campfire this close to the way out is worth the stop.
constexpr float campfireDetour = 150.0f;
// The campfire's button shows inside its trigger (18 units in its template); the bot, stopping at
// six tenths of its fishing ring from the fire, stands inside it.
constexpr float campfireTrigger = 17.5f;
// A campfire whose next level the wallet pays is visited from this far.
constexpr float campfireErrand = 500.0f;
// The ice market's rows, where the shop's ice page puts them.
constexpr const char* iceMarketRows = "ShopScreen/ShopWindow/Pages/IceMarket/View/Content";
// What snowflakes buy first: a bigger cold capacity keeps the boat longer in the winter sea, more
// power in the ice catches its fish faster, a faster warm-up shortens the stops, the harvest last.
constexpr const char* iceWanted[] = {"WarmCapacity", "iceFishingPower", "WarmRegen", "iceSnowFlakeIncome"};
// The market's building is visited from this far when a row is paid for (it stands by the gate).
constexpr float iceMarketErrand = 600.0f;

float snowflakes() {
  const game::CurrencyVariable* wallet = game::mainWalletOrNull();
  float amount = 0.0f;
  if (wallet != nullptr)
    wallet->value().forEach([&](const game::Currency::Type& type, const game::CurrencyData& d) {
      if (type == game::Currency::Type::SnowFlake) amount = d.value;
    });
  return amount;
}
}  // namespace

void Bot::noteWinter(const Seen& seen) {
  ecs::World& w = runtime_.world();
  if (!boats_) return;
  const game::BoatComponent* boat = nullptr;
  w.each<game::BoatComponent>(*boats_, [&](ecs::Entity, game::BoatComponent& b) {
    if (boat == nullptr) boat = &b;
  });
  if (boat == nullptr) return;
  const float capacity = game::attributeValue(game::AttributeId::iceTemperatureCapacity);
  winter_.inZone = boat->inWinterZone;
  winter_.cold = boat->currentColdDamage != nullptr ? boat->currentColdDamage->value() : 0.0f;
  winter_.share = capacity > 0.0f ? winter_.cold / capacity : 0.0f;
  winter_.efficiency = capacity > 0.0f ? game::Balance::GetFrozenEfficiency(winter_.cold, capacity) : 1.0f;
  if (winter_.inZone && seen.alive) {
    if (!winter_.entered) {
      winter_.entered = true;
      add("winter", fmt::format("into the winter sea at boat level {}", seen.boatLevel));
    }
    if (winter_.lastNote > 0.0) winterSeconds_ += now_ - winter_.lastNote;
    const ecs::Filter requests = w.filter().with<game::UpdateTemperatureRequest>().build();
    if (!requests.empty())
      coldestTemperature_ = std::min(coldestTemperature_, w.get<game::UpdateTemperatureRequest>(requests.first()).temperature);
  }
  lowestEfficiency_ = std::min(lowestEfficiency_, winter_.efficiency);
  winter_.lastNote = now_;
}

void Bot::winterDecide(const Seen& seen) {
  if (!winter_.warming && iceMarketTrip(seen)) return;
  if (!winter_.inZone && winter_.cold <= 0.0f) {
    winter_.warming = false;
    winter_.firesShopped.clear();
    return;
  }
  if (winter_.efficiency < winterEfficiencyLimit && !winter_.warming) {
    winter_.warming = true;
    add("winterTurn", fmt::format("efficiency {:.2f} at ({:.0f}, {:.0f})", winter_.efficiency, seen.boat.x, seen.boat.y));
  }
  if (winter_.warming && winter_.share < warmEnough) winter_.warming = false;
  if (!winter_.warming) {
    // Brushwood in the wallet for a campfire's next level: the fire is the next stop, once a trip
    // (a fire whose window does not sell is not sailed to again and again).
    if (!winter_.inZone || goal_ != Goal::fish || winter_.efficiency < winterEfficiencyLimit) return;
    ecs::World& w = runtime_.world();
    for (ecs::Entity e : w.filter().with<game::CampfireComponent>().build()) {
      const game::CampfireComponent& c = w.get<game::CampfireComponent>(e);
      if (c.transform == nullptr || c.power == nullptr || !c.power->IsCanUpgrade()) continue;
      const glm::vec3 p = c.transform->position();
      if (std::find(winter_.firesShopped.begin(), winter_.firesShopped.end(), glm::vec2(p.x, p.z)) !=
          winter_.firesShopped.end())
        continue;
      if (glm::distance(glm::vec2(p.x, p.z), seen.boat) > campfireErrand) continue;
      target_ = glm::vec2(p.x, p.z);
      waypoint_ = false;
      return;
    }
    return;
  }
  // The way out, or a campfire near it: the nearest fire within the detour of the way.
  ecs::World& w = runtime_.world();
  std::optional<glm::vec2> fire;
  float best = campfireDetour;
  for (ecs::Entity e : w.filter().with<game::CampfireComponent>().build()) {
    const game::CampfireComponent& c = w.get<game::CampfireComponent>(e);
    if (c.transform == nullptr) continue;
    const glm::vec3 p = c.transform->position();
    const float d = glm::distance(glm::vec2(p.x, p.z), seen.boat);
    if (d < best) {
      best = d;
      fire = glm::vec2(p.x, p.z);
    }
  }
  // A fire of the first levels does not warm the sea above freezing: it slows the cold and its
  // window sells its power, so the bot stops once on the way and goes on out of the zone.
  goal_ = Goal::fish;  // a stop, not a sale
  if (fire && glm::distance(*fire, seen.boat) > 4.0f && std::find(winter_.firesVisited.begin(), winter_.firesVisited.end(), *fire) == winter_.firesVisited.end()) {
    target_ = *fire;
    waypoint_ = false;
    return;
  }
  if (fire && glm::distance(*fire, seen.boat) <= 4.0f &&
      std::find(winter_.firesVisited.begin(), winter_.firesVisited.end(), *fire) == winter_.firesVisited.end()) {
    winter_.firesVisited.push_back(*fire);
    add("campfire", fmt::format("warming at ({:.0f}, {:.0f}), efficiency {:.2f}", fire->x, fire->y, winter_.efficiency));
  }
  const auto way = wayTo(winterExit);
  target_ = way ? way->second : winterExit;
  waypoint_ = true;
}

bool Bot::campfireShop(const Seen& seen) {
  if (!seen.alive || goal_ == Goal::sell) return false;
  // The panel is bound to the campfire the boat stands at; its button shows in the fire's trigger.
  const game::CurrencyVariable* wallet = game::mainWalletOrNull();
  if (wallet == nullptr) return false;
  ecs::World& w = runtime_.world();
  const game::Attribute* power = nullptr;
  glm::vec2 powerAt{0.0f};
  for (ecs::Entity e : w.filter().with<game::CampfireComponent>().build()) {
    const game::CampfireComponent& c = w.get<game::CampfireComponent>(e);
    if (c.transform == nullptr || c.power == nullptr) continue;
    const glm::vec3 p = c.transform->position();
    if (glm::distance(glm::vec2(p.x, p.z), seen.boat) < campfireTrigger) {
      power = c.power.get();
      powerAt = glm::vec2(p.x, p.z);
    }
  }
  if (campfireBuy_ == CampfireBuy::none) {
    if (power == nullptr || now_ < campfireNext_) return false;
    if (std::find(winter_.firesShopped.begin(), winter_.firesShopped.end(), powerAt) != winter_.firesShopped.end())
      return false;
    auto& attribute = const_cast<game::Attribute&>(*power);
    if (!attribute.IsCanUpgrade()) return false;
    if (!click("CampfireButton")) return false;
    campfireAt_ = powerAt;
    campfireBuy_ = CampfireBuy::opened;
    campfireNext_ = now_ + 0.6;
    return true;
  }
  if (now_ < campfireNext_) return true;
  if (campfireBuy_ == CampfireBuy::opened) {
    const int before = power != nullptr ? const_cast<game::Attribute*>(power)->CurrentLevel() : -1;
    if (click("CampfireUpgrade/Panel/Row/Upgrade") && power != nullptr) {
      campfireBuy_ = CampfireBuy::pressed;
      campfireLevelBefore_ = before;
    } else {
      campfireBuy_ = CampfireBuy::closing;
    }
    campfireNext_ = now_ + 0.4;
    return true;
  }
  if (campfireBuy_ == CampfireBuy::pressed) {
    if (power != nullptr && const_cast<game::Attribute*>(power)->CurrentLevel() > campfireLevelBefore_) {
      ++campfireUpgrades_;
      add("campfirePower", fmt::format("power {}", power->value));
    }
    campfireBuy_ = CampfireBuy::closing;
    return true;
  }
  click("CampfireUpgrade/Panel/Close");
  winter_.firesShopped.push_back(campfireAt_);
  campfireBuy_ = CampfireBuy::none;
  campfireNext_ = now_ + 5.0;
  return true;
}

bool Bot::iceMarketTrip(const Seen& seen) {
  // Snowflakes for an ice market row: the market by the gate is the next stop.
  if (goal_ != Goal::fish || snowflakes() <= 0.0f || iceMarketRowToBuy() == nullptr) return false;
  const std::optional<glm::vec2> site = structureSite(game::Structures::WinterShop);
  if (!site || glm::distance(*site, seen.boat) >= iceMarketErrand) return false;
  const auto way = wayTo(*site);
  target_ = way ? way->second : *site;
  waypoint_ = way && glm::distance(way->second, *site) > 1e-3f;
  return true;
}

SceneObject* Bot::iceMarketRowToBuy() const {
  SceneObject* rows = runtime_.graph().find(iceMarketRows);
  if (rows == nullptr) return nullptr;
  SceneObject* best = nullptr;
  std::size_t bestRank = std::size(iceWanted);
  for (Transform* child : rows->transform().children()) {
    auto* row = child->object().behaviour<game::UIShopItem>();
    if (row == nullptr || row->stat == nullptr || !row->stat->IsCanUpgrade()) continue;
    const auto at = std::find_if(std::begin(iceWanted), std::end(iceWanted),
                                 [&](const char* name) { return row->stat->name == name; });
    const auto rank = static_cast<std::size_t>(at - std::begin(iceWanted));
    if (best == nullptr || rank < bestRank) {
      best = &child->object();
      bestRank = rank;
    }
  }
  return best;
}

bool Bot::iceMarket(const Seen& seen) {
  if (iceMarket_ == IceMarketVisit::none) {
    if (!seen.alive || goal_ == Goal::sell || now_ < iceMarketNext_ || shop_ != Shop::closed) return false;
    if (!buttonShown("WinterShopButton") || snowflakes() <= 0.0f || iceMarketRowToBuy() == nullptr) return false;
    if (!click("WinterShopButton")) return false;
    iceMarket_ = IceMarketVisit::opened;
    iceMarketPresses_ = 0;
    pendingIceStat_ = nullptr;
    iceMarketNext_ = now_ + 0.6;
    add("iceMarket", fmt::format("opened with {} snowflakes", snowflakes()));
    return true;
  }
  if (now_ < iceMarketNext_) return true;
  if (pendingIceStat_ != nullptr) {
    auto& stat = const_cast<game::Attribute&>(*pendingIceStat_);
    if (stat.CurrentLevel() > pendingIceLevel_) {
      ++iceMarketUpgrades_;
      ++purchases_;
      const float spent = std::max(0.0f, pendingIceHeld_ - snowflakes());
      snowflakesSpent_ += spent;
      add("marketPurchase", fmt::format("{} level {} for {} snowflakes", stat.name, stat.CurrentLevel(), spent));
    }
    pendingIceStat_ = nullptr;
  }
  if (iceMarket_ == IceMarketVisit::opened) {
    SceneObject* row = iceMarketRowToBuy();
    SceneObject* buy = row != nullptr ? row->findDescendant("Buy") : nullptr;
    game::Attribute* stat = row != nullptr ? row->behaviour<game::UIShopItem>()->stat : nullptr;
    // The level and the wallet before the press: a click can land within this very frame.
    const int level = stat != nullptr ? stat->CurrentLevel() : 0;
    const float held = snowflakes();
    if (buy != nullptr && iceMarketPresses_ < 8 && clickWidgetOf(*buy)) {
      ++iceMarketPresses_;
      iceMarketNext_ = now_ + 0.3;
      pendingIceStat_ = stat;
      pendingIceLevel_ = level;
      pendingIceHeld_ = held;
      return true;
    }
    iceMarket_ = IceMarketVisit::closing;
    return true;
  }
  click("ShopWindow/Close");
  add("iceMarket", fmt::format("closed after {} presses, {} snowflakes left", iceMarketPresses_, snowflakes()));
  iceMarket_ = IceMarketVisit::none;
  iceMarketNext_ = now_ + 20.0;
  return true;
}

void Bot::winterReport(json& out) const {
  out["coldestTemperature"] = std::round(coldestTemperature_ * 10.0f) / 10.0f;
  out["winterSeconds"] = std::round(winterSeconds_ * 10.0) / 10.0;
  out["lowestEfficiency"] = std::round(lowestEfficiency_ * 1000.0f) / 1000.0f;
  out["campfireUpgrades"] = campfireUpgrades_;
  out["iceMarketUpgrades"] = iceMarketUpgrades_;
  out["snowflakesSpent"] = std::round(snowflakesSpent_);
}

}  // namespace dh::app::playtest
