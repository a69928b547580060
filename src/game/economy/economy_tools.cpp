/*
 * Formats balance results as one-line JSON or CSV text. A function name is looked up in static
 * tables of function pointers, grouped by signature, and the result goes through number() or
 * priceJson() into object(), which joins ready-made JSON pieces. Functions whose signature fits no
 * table are matched by name in the record functions, and the name lists repeat them by hand. Stat
 * records check the level before they call Balance.
 */
#include "game/economy/economy_tools.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "game/economy/balance.hpp"
#include "game/economy/balance_medal.hpp"
#include "game/economy/boat_balance.hpp"
#include "game/state/variables.hpp"

namespace dh::game::economy_tools {

namespace {

// Lets the JSON library add the quotes and escapes, so a quote or backslash in the text cannot end
// the string early. Text that is not valid UTF-8 makes dump() throw.
std::string quoted(std::string_view text) {
  return nlohmann::json(std::string(text)).dump();
}

// Members as (name, JSON text), in order.
std::string object(const std::vector<std::pair<std::string_view, std::string>>& members) {
  // Joined by hand to keep the members in the order given; a default nlohmann object would sort
  // them by key.
  std::string out = "{";
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i != 0) out += ',';
    out += quoted(members[i].first);
    out += ':';
    // The value is pasted in unchanged, so callers must pass finished JSON: text through quoted(),
    // amounts through number().
    out += members[i].second;
  }
  out += '}';
  return out;
}

// An empty list gives "[]", and the costs keep their order.
std::string costList(const std::vector<Cost>& costs) {
  std::string out = "[";
  for (std::size_t i = 0; i < costs.size(); ++i) {
    if (i != 0) out += ',';
    out += object({{"type", quoted(currencyTypeName(costs[i].type))}, {"value", number(costs[i].value)}});
  }
  out += ']';
  return out;
}

std::string movement(const FishMovementConfig& c) {
  return object({{"speed", number(c.speed)}, {"acceleration", number(c.acceleration)}});
}

using BoatValue = float (*)(int, int);
using LevelValue = float (*)(int);
using BoatCost = Price (*)(int, int);
using LevelCost = Price (*)(int);

// Built on the first call and kept for the rest of the program, so the returned reference and its
// iterators stay valid. The keys are views of string literals, which live just as long.
const std::map<std::string_view, BoatValue, std::less<>>& boatValues() {
  static const std::map<std::string_view, BoatValue, std::less<>> table = {
      {"TurboEngineValue", &BoatBalance::TurboEngineValue},
      {"StorageValue", &BoatBalance::StorageValue},
      {"HullHPValue", &BoatBalance::HullHPValue},
      {"StrongThreadValue", &BoatBalance::StrongThreadValue},
      {"FridgeValue", &BoatBalance::FridgeValue},
      {"HullArmorValue", &BoatBalance::HullArmorValue},
      {"SlowRodsValue", &BoatBalance::SlowRodsValue},
      {"RegenHullValue", &BoatBalance::RegenHullValue},
      {"ExpFishValue", &BoatBalance::ExpFishValue},
      {"MinesPowerValue", &BoatBalance::MinesPowerValue},
      {"FarRodsValue", &BoatBalance::FarRodsValue},
  };
  return table;
}

// These take a level only, which is why boatRecord can ignore the boat number for them.
const std::map<std::string_view, LevelValue, std::less<>>& levelValues() {
  static const std::map<std::string_view, LevelValue, std::less<>> table = {
      {"GreenDamageValue", &BoatBalance::GreenDamageValue},
      {"GreenHPValue", &BoatBalance::GreenHPValue},
      {"GreenRegenValue", &BoatBalance::GreenRegenValue},
      {"IceTemperatureRegenValue", &BoatBalance::IceTemperatureRegenValue},
      {"IceTemperatureCapacityValue", &BoatBalance::IceTemperatureCapacityValue},
      {"IceFishingPowerValue", &BoatBalance::IceFishingPowerValue},
      {"IceShowFlakeIncomeValue", &BoatBalance::IceShowFlakeIncomeValue},
      {"iceExpBoostValue", &BoatBalance::iceExpBoostValue},
      {"IAPBoosterExpValue", &BoatBalance::IAPBoosterExpValue},
      {"IAPBoosterFishingPowerValue", &BoatBalance::IAPBoosterFishingPowerValue},
      {"IAPBoosterResourcesValue", &BoatBalance::IAPBoosterResourcesValue},
  };
  return table;
}

// StandartCost is missing here because it also takes a boat number and so does not fit LevelCost.
const std::map<std::string_view, LevelCost, std::less<>>& levelCosts() {
  static const std::map<std::string_view, LevelCost, std::less<>> table = {
      {"StandartCostGreenMarket", &BoatBalance::StandartCostGreenMarket},
      {"StandartCostIceMarket", &BoatBalance::StandartCostIceMarket},
      {"IceMarketBoosters", &BoatBalance::IceMarketBoosters},
      {"StandartCostIAPBoosters", &BoatBalance::StandartCostIAPBoosters},
      {"BoatEvolutionCost", &BoatBalance::BoatEvolutionCost},
  };
  return table;
}

// Shares the BoatValue pointer type because the signature is the same two ints, but the second
// argument is the tier.
const std::map<std::string_view, BoatValue, std::less<>>& medalValues() {
  static const std::map<std::string_view, BoatValue, std::less<>> table = {
      {"FishingPowerValue", &BalanceMedal::FishingPowerValue},
      {"CargoValue", &BalanceMedal::CargoValue},
      {"HitPointsValue", &BalanceMedal::HitPointsValue},
      {"RegenValue", &BalanceMedal::RegenValue},
      {"HeatResistanceValue", &BalanceMedal::HeatResistanceValue},
      {"MiningMetall", &BalanceMedal::MiningMetall},
      {"CriticalResourceValue", &BalanceMedal::CriticalResourceValue},
      {"CriticalExpValue", &BalanceMedal::CriticalExpValue},
  };
  return table;
}

}  // namespace

std::string number(float value) {
  // JSON has no literal for NaN or the infinities, so they become strings. They must be caught
  // before the whole-number test, which an infinity would pass on its first half.
  if (std::isnan(value)) return "\"NaN\"";
  if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  char buffer[64];
  // Whole amounts with all their digits (a price of 50400002048, not 5.04e+10, which a reader
  // taking it as a double would see as another number); everything else in its shortest form.
  if (std::trunc(value) == value && std::fabs(value) < 1e15f) {
    // The bound of 10^15 keeps the value well inside long long, where the cast is exact. Negative
    // zero also comes this way and prints as 0.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return std::string(buffer, result.ptr);
  }
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the string is cut at the returned end pointer.
  return std::string(buffer, result.ptr);
}

std::string priceJson(const Price& price) {
  std::vector<std::pair<std::string_view, std::string>> members;
  // The names are held as views until object() copies them, so currencyTypeName must return text
  // that outlives the callback.
  price.currencies.forEach([&](Currency::Type type, float amount) {
    members.emplace_back(currencyTypeName(type), number(amount));
  });
  return object(members);
}

namespace {

// Level -1 means the saved level, which only exists inside a running game.
void requireLevel(int level) {
  // Only -1 is stopped, and only without a Variables instance; other levels go through to Balance
  // unchanged.
  if (level == -1 && Variables::instance == nullptr) {
    throw std::invalid_argument("level -1 reads the saved level, and there is no saved game here");
  }
}

}  // namespace

std::string statRecord(buy_types::StatType stat, int level) {
  // Has to run before the Balance calls, which would otherwise look for a saved level.
  requireLevel(level);
  const float value = Balance::GetValue(stat, level);
  const Price price = Balance::GetPrice(stat, level, Currency::Type::Money);
  return object({{"stat", quoted(statTypeName(stat))},
                 {"level", std::to_string(level)},
                 {"value", number(value)},
                 {"price", priceJson(price)}});
}

std::string statCsvHeader() {
  return "level,value,price";
}

std::string statCsvRow(buy_types::StatType stat, int level) {
  requireLevel(level);
  const Price price = Balance::GetPrice(stat, level, Currency::Type::Money);
  std::string pairs;
  price.currencies.forEach([&](Currency::Type type, float amount) {
    // Semicolons keep several currencies inside the one price column, as in Money=100;Caviar=5. A
    // price without currencies leaves that column empty.
    if (!pairs.empty()) pairs += ';';
    pairs += fmt::format("{}={}", currencyTypeName(type), number(amount));
  });
  return fmt::format("{},{},{}", level, number(Balance::GetValue(stat, level)), pairs);
}

// Tries the tables one after another and calls the first match. Names are case-sensitive and
// differ between the tables, so the order of the lookups does not change the result.
std::string boatRecord(std::string_view function, int level, int boatLvl) {
  if (auto it = boatValues().find(function); it != boatValues().end()) {
    return object({{"value", number(it->second(level, boatLvl))}});
  }
  if (auto it = levelValues().find(function); it != levelValues().end()) {
    return object({{"value", number(it->second(level))}});
  }
  if (function == "StandartCost")
    return object({{"price", priceJson(BoatBalance::StandartCost(level, boatLvl))}});
  if (auto it = levelCosts().find(function); it != levelCosts().end()) {
    return object({{"price", priceJson(it->second(level))}});
  }
  if (function == "GetCountLvlInPrevBoats") {
    // The `level` argument serves as the boat number here: 3 gives 65. `boatLvl` is not used.
    return object({{"value", std::to_string(BoatBalance::GetCountLvlInPrevBoats(level))}});
  }
  throw std::invalid_argument(fmt::format("unknown BoatBalance function \"{}\"", function));
}

std::vector<std::string> boatFunctionNames() {
  std::vector<std::string> names;
  for (const auto& [name, f] : boatValues()) names.emplace_back(name);
  for (const auto& [name, f] : levelValues()) names.emplace_back(name);
  // Added by hand, like GetCountLvlInPrevBoats below, because boatRecord matches both outside the
  // tables. A new special case there needs a line here too.
  names.emplace_back("StandartCost");
  for (const auto& [name, f] : levelCosts()) names.emplace_back(name);
  names.emplace_back("GetCountLvlInPrevBoats");
  // Each table is sorted, but the tables joined together are not. The order is by character code,
  // so iceExpBoostValue, with its small first letter, comes last.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> medalFunctionNames() {
  std::vector<std::string> names;
  for (const auto& [name, f] : medalValues()) names.emplace_back(name);
  names.emplace_back("GetKoefMaxLevel");
  std::sort(names.begin(), names.end());
  return names;
}

// The tier matters for the table functions only; GetKoefMaxLevel takes the level alone.
std::string medalRecord(std::string_view function, int level, int tier) {
  if (auto it = medalValues().find(function); it != medalValues().end()) {
    return object({{"value", number(it->second(level, tier))}});
  }
  if (function == "GetKoefMaxLevel") return object({{"value", number(BalanceMedal::GetKoefMaxLevel(level))}});
  throw std::invalid_argument(fmt::format("unknown BalanceMedal function \"{}\"", function));
}

std::string frozenRecord(float fraction) {
  float cap = 0.0f;
  float start = 0.0f;
  bool isMax = false;
  // This call fills `cap`, `start` and `isMax`, so it must come before the record is put together.
  const int level = Balance::GetFrozenLvl(fraction, cap, start, isMax);
  return object({{"level", std::to_string(level)},
                 {"start", number(start)},
                 {"cap", number(cap)},
                 {"isMax", isMax ? "true" : "false"}});
}

// `provider` is a copy, so Generate changes nothing in the caller's object.
std::string fishRecord(FishProvider provider) {
  provider.Generate();
  // Refers into the local copy and is read after Generate, so it shows the generated values. The
  // text is complete before the copy goes away.
  const FishComponent& f = provider.component;
  return object({{"health", number(f.health)},
                 {"exp", number(f.exp)},
                 {"size", std::to_string(f.size)},
                 {"minTimeCatching", number(f.minTimeCatching)},
                 {"behaviorType", quoted(fishBehaviorTypeName(f.behaviorType))},
                 {"normalState", movement(f.normalState)},
                 {"activeState", movement(f.activeState)},
                 {"activeStateTimer", object({{"cooldown", number(f.activeStateTimer.cooldown)}})},
                 {"calmTimer", object({{"cooldown", number(f.calmTimer.cooldown)}})},
                 {"damage", number(f.damage)},
                 {"detectionRadius", number(f.detectionRadius)},
                 {"baseCost", costList(f.baseCost)},
                 {"cost", costList(f.cost)}});
}

}  // namespace dh::game::economy_tools
