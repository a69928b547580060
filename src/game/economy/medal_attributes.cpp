/*
 * Builds the medals of a set, prices its purchases and turns a payment into random level-ups. Init
 * fills a set from one table through FabricAttributes, and CurrentLvl then holds the purchase
 * count that GetCost turns into a price. A buyer asks IsCanBuyOne or IsCanBuyFive first; BuyOne
 * and BuyFive rely on that answer when they pay, raise the count and draw. AttributeExt adds up
 * same-named medals across the sets for code that needs the combined bonus.
 */
#include "game/economy/medal_attributes.hpp"

#include <algorithm>

#include "engine/core/key_value_store.hpp"
#include "engine/core/saved_value.hpp"
#include "game/economy/balance.hpp"
#include "engine/core/random.hpp"
#include "game/economy/balance_medal.hpp"
#include "game/economy/mathf.hpp"
#include "game/state/currency_variable.hpp"

namespace dh::game {

// The matches are kept once found, so the sets must be in medalLists and initialised before the
// first call that finds one; a medal added later would not be counted.
float AttributeExt::getValue() {
  if (attr == nullptr) return 0.0f;
  if (linkedAttrs.empty()) {
    for (MedalAttributes* set : medalLists)
      for (Attribute* a : set->listMedalAttributes)
        if (a->name == attr->name) linkedAttrs.push_back(a);
  }
  float sum = 0.0f;
  for (const Attribute* a : linkedAttrs) sum += a->value;
  return sum;
}

Price FabricAttributes::emptyCost(int) {
  Price p;
  p.set(Currency::Type::SnowFlake, 2.0f);
  return p;
}

// The field is both input and output: the icon is taken from the attribute it points to before it
// is redirected to the new one.
Attribute& FabricAttributes::CreateAttribute(Attribute*& field, std::string displayName, std::string keyStem,
                                             Attribute::ValueFunc valueFunc, int cap, int minBoatLevel) {
  std::string icon = field != nullptr && !field->icon.empty() ? field->icon : defaultIcon;
  // Each attribute has its own allocation, so the pointers in the field and the current list stay
  // valid while the owner vector grows.
  owner->push_back(std::make_unique<Attribute>(std::move(displayName), std::move(keyStem),
                                               std::move(valueFunc), &FabricAttributes::emptyCost, cap,
                                               minBoatLevel, ""));
  field = owner->back().get();
  field->icon = std::move(icon);
  if (currentList != nullptr) currentList->push_back(field);
  return *field;
}

namespace {

// One row of the medal table; minTier is the lowest set that has the kind, and value receives the
// medal's level and the set's tier.
struct MedalKind {
  MedalSlot slot;
  const char* stem;
  const char* displayName;
  int minTier;
  float (*value)(int lvl, int medalLvl);
  const char* description;
  const char* postfix;
};

// In the order of the sets' lists: the first four in every set, the next four from silver on, the
// last three in gold only.
constexpr MedalKind medalKinds[medalSlotCount] = {
    {MedalSlot::medalFishingPower, "medalFishingPower", "Fishing Power", 1, &BalanceMedal::FishingPowerValue,
     "Extra fishing power", ""},
    {MedalSlot::medalCargo, "medalCargo", "Cargo", 1, &BalanceMedal::CargoValue, "Extra cargo capacity", ""},
    {MedalSlot::medalHitPoints, "medalHitPoints", "Hit Points", 1, &BalanceMedal::HitPointsValue,
     "Increased health", ""},
    {MedalSlot::medalRegeneration, "medalRegeneration", "Regeneration", 1, &BalanceMedal::RegenValue,
     "Hit points regenerated per second", ""},
    {MedalSlot::medalBronzeMining, "medalBronzeMining", "Bronze Mining", 2, &BalanceMedal::MiningMetall,
     "Extra bronze mining speed", "%"},
    {MedalSlot::medalSilverMining, "medalSilverMining", "Silver Mining", 2, &BalanceMedal::MiningMetall,
     "Extra silver mining speed", "%"},
    {MedalSlot::medalGoldMining, "medalGoldMining", "Gold Mining", 2, &BalanceMedal::MiningMetall,
     "Extra gold mining speed", "%"},
    {MedalSlot::medalHeatResistance, "medalHeatResistance", "Heat Resistance", 2,
     &BalanceMedal::HeatResistanceValue, "Extra heat resistance", "%"},
    {MedalSlot::medalCriticalResource, "medalCriticalResource", "Double Resources", 3,
     &BalanceMedal::CriticalResourceValue, "Extra chance of 2x resources from fish", "%"},
    {MedalSlot::medalCriticalExp, "medalCriticalExp", "Double Exp", 3, &BalanceMedal::CriticalExpValue,
     "Extra chance of 2x exp from fish", "%"},
    {MedalSlot::medalPercentFishingPower, "medalPercentFishingPower", "Percent Fishing Power", 3,
     &BalanceMedal::FishingPowerValue, "Extra fishing power in percent", "%"},
};

// The +2 gives the first purchase, at count 0, a base of 2. Bronze then costs 150 * 2^1.2 = 344.6,
// rounded to 345, and from count 186 on the cap holds it at 80000.
Price metalCost(Currency::Type metal, float factor, float exponent, float cap, int count) {
  Price p;
  const float raw = factor * Mathf::Pow(static_cast<float>(count + 2), exponent);
  p.set(metal, Mathf::Round(Mathf::Min(raw, cap)));
  return p;
}

}  // namespace

void MedalAttributes::Init(std::string prefix, int tier, FabricAttributes& factory) {
  nameList = std::move(prefix);
  medalLvl = tier;
  listMedalAttributes.clear();
  factory.StartList(listMedalAttributes);
  for (const MedalKind& k : medalKinds) {
    // The slot of a skipped kind is left as it was, normally null, which is why the second loop
    // tests for null.
    if (tier < k.minTier) continue;
    Attribute*& field = slots[static_cast<std::size_t>(k.slot)].attr;
    const auto fn = k.value;
    factory.CreateAttribute(
        field, k.displayName, nameList + k.stem, [fn, tier](int lvl) { return fn(lvl, tier); },
        BalanceMedal::maxLevelMedals, 0);
  }
  for (const MedalKind& k : medalKinds) {
    Attribute* a = slots[static_cast<std::size_t>(k.slot)].attr;
    if (a == nullptr) continue;
    a->description = k.description;
    a->postfix = k.postfix;
  }
}

// -1 marks a count not yet loaded. Call Init first, because the upper bound comes from the medals
// in the list; an empty list falls back to Balance::levelWithoutPrice.
int MedalAttributes::CurrentLvl() {
  if (cached_CurrentLvl == -1) {
    // A set is bought one level at a time: its count never passes the sum of its caps.
    int most = 0;
    for (const Attribute* a : listMedalAttributes) most += std::max(a->maximumLevelUpgrade, 0);
    cached_CurrentLvl = saved::readInt("Medals_" + nameList, 0, 0, most > 0 ? most : Balance::levelWithoutPrice);
  }
  return cached_CurrentLvl;
}

void MedalAttributes::setCurrentLvl(int count) {
  cached_CurrentLvl = count;
  store().setInt("Medals_" + nameList, count);
}

// Caps of 20 and 20 with levels 20 and 17 leave 3: enough for one purchase, too few for five.
int MedalAttributes::GetRemainingLevels() const {
  int remaining = 0;
  for (const Attribute* a : listMedalAttributes) remaining += a->maximumLevelUpgrade - a->currentLevel;
  return remaining;
}

// The order of the tests matters: an empty GetCost throws when called, so it is checked before the
// price is asked.
bool MedalAttributes::IsCanBuyOne() {
  const CurrencyVariable* wallet = mainWalletOrNull();
  return wallet != nullptr && GetCost && walletHolds(*wallet, GetCost(CurrentLvl())) &&
         GetRemainingLevels() >= 1;
}

bool MedalAttributes::IsCanBuyFive() {
  const CurrencyVariable* wallet = mainWalletOrNull();
  return wallet != nullptr && GetCost && walletHolds(*wallet, GetFiveCost()) && GetRemainingLevels() > 4;
}

// Adds five successive prices, each already rounded, so five at once cost the same as five single
// purchases. Bronze from count 0: 345 + 561 + 792 + 1035 + 1288 = 4021.
Price MedalAttributes::GetFiveCost() {
  Price total;
  const int n = CurrentLvl();
  for (int i = 0; i < 5; ++i) {
    GetCost(n + i).currencies.forEach(
        [&](Currency::Type type, float amount) { total.set(type, total[type] + amount); });
  }
  return total;
}

// Draws again while the medal is at its cap, which shares the chance among the medals that can
// still rise. With no such medal the loop would not end.
Attribute* MedalAttributes::drawOne() {
  Attribute* medal = nullptr;
  const int count = static_cast<int>(listMedalAttributes.size());
  do {
    medal = listMedalAttributes[static_cast<std::size_t>(Random::shared().range(0, count))];
  } while (medal->CurrentLevel() >= medal->maximumLevelUpgrade);
  medal->ForceUpgrade();
  return medal;
}

std::pair<Attribute*, int> MedalAttributes::BuyOne() {
  // Pays before the count rises; the other way round the buyer would be charged the next price.
  // The second value returned is the tier counted from 0, as UIMedalData::type expects.
  mainWalletOrNull()->subtract(GetCost(CurrentLvl()).GetCurrencies());
  setCurrentLvl(CurrentLvl() + 1);
  return {drawOne(), medalLvl - 1};
}

std::array<std::pair<Attribute*, int>, 5> MedalAttributes::BuyFive() {
  mainWalletOrNull()->subtract(GetFiveCost().GetCurrencies());
  setCurrentLvl(CurrentLvl() + 5);
  std::array<std::pair<Attribute*, int>, 5> out{};
  // Each draw sees the upgrades before it, so a medal can come up repeatedly, and one that reaches
  // its cap midway is passed over.
  for (auto& r : out) r = {drawOne(), medalLvl - 1};
  return out;
}

Price MedalAttributes::BronzeCost(int count) {
  return metalCost(Currency::Type::Metall1, 150.0f, 1.2f, 80000.0f, count);
}
Price MedalAttributes::SilverCost(int count) {
  return metalCost(Currency::Type::Metall2, 8.0f, 1.4f, 24000.0f, count);
}
// Count 0 gives 0.5 * 2^1.5 = 1.41, rounded to 1; count 2 gives 0.5 * 4^1.5 = 4.
Price MedalAttributes::GoldCost(int count) {
  return metalCost(Currency::Type::Metall3, 0.5f, 1.5f, 5000.0f, count);
}

}  // namespace dh::game
