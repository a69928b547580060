/*
 * Keeps an upgrade's level, its cached value and its stored copy in step, and takes payment from
 * the main wallet. Both ways of upgrading follow one path: setCurrentLevel writes memory and
 * store, the value is recomputed from the new level, and the callbacks run last, so they see the
 * finished state. The paid way first checks the cap, the wallet and the predicate.
 */
#include "game/economy/attribute.hpp"

#include <fmt/format.h>

#include "engine/core/key_value_store.hpp"
#include "engine/core/saved_value.hpp"
#include "game/economy/balance.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/translator.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

CurrencyVariable* mainWalletOrNull() {
  return Variables::instance == nullptr ? nullptr : Variables::instance->currency;
}

bool walletHolds(const CurrencyVariable& wallet, const Price& price) {
  bool holds = true;
  price.currencies.forEach([&](Currency::Type type, float amount) {
    if (wallet.Get(type) < amount) holds = false;
  });
  return holds;
}

// valueFunc is called during construction, so whatever it reads must exist by then; costFunc may
// be empty, which makes the attribute impossible to buy.
Attribute::Attribute(std::string inName, std::string inSaveName, ValueFunc valueFunc, CostFunc costFunc,
                     int maxLevel, int minBoatLevel, std::string inPostfix)
    : name(std::move(inName)),
      saveName(std::move(inSaveName)),
      minimumLevelRequired(minBoatLevel),
      maximumLevelUpgrade(maxLevel),
      postfix(std::move(inPostfix)),
      GetCost(std::move(costFunc)),
      GetValue(std::move(valueFunc)) {
  // A do-nothing entry with id 0. Ids handed out start at 1, so they don't clash with it, and
  // onUpgradeCount is 1 on a fresh attribute.
  onUpgrade_.emplace_back(0, [] {});
  value = GetValue(CurrentLevel());
}

Attribute::Attribute(std::string inName, ValueFunc valueFunc, CostFunc costFunc, int maxLevel,
                     int minBoatLevel, std::string inPostfix)
    : Attribute(inName, inName, std::move(valueFunc), std::move(costFunc), maxLevel, minBoatLevel,
                std::move(inPostfix)) {}

const std::string& Attribute::storedLevelKey() {
  constexpr std::string_view suffix = "Level";
  const std::string_view key = levelKey_;
  // Length, start and end together prove the kept key is current without building a string:
  // "hullHP" needs 6 + 5 characters, "hullHPLevel".
  if (key.size() != saveName.size() + suffix.size() || !key.starts_with(saveName) || !key.ends_with(suffix))
    levelKey_ = levelKey();
  return levelKey_;
}

int Attribute::CurrentLevel() {
  if (currentLevel == 0)
    currentLevel = saved::readInt(storedLevelKey(), 0, 0,
                                  maximumLevelUpgrade > 0 ? maximumLevelUpgrade : Balance::levelWithoutPrice);
  return currentLevel;
}

// Neither checks the cap nor touches value nor runs callbacks; callers do what they need of these.
void Attribute::setCurrentLevel(int level) {
  currentLevel = level;
  store().setInt(storedLevelKey(), level);
}

bool Attribute::IsCanUpgrade() {
  // This call also loads currentLevel, which the price lookup below reads directly.
  if (CurrentLevel() >= maximumLevelUpgrade) return false;
  const CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr || !GetCost) return false;
  if (!walletHolds(*wallet, GetCost(currentLevel))) return false;
  return CanUpgradeFunc();
}

void Attribute::Upgrade() {
  CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr || !GetCost) return;
  const Price price = GetCost(CurrentLevel());
  const std::vector<CurrencyTuple> list = price.GetCurrencies();
  // The crystal shortfall shows its notice even when the wallet holds exactly the price.
  if (price[Currency::Type::HardCurrency] > 0.0f && wallet->noneAbove(list) && notEnoughNotice)
    notEnoughNotice();
  if (!IsCanUpgrade()) return;
  wallet->subtract(list);
  setCurrentLevel(currentLevel + 1);
  value = GetValue(currentLevel);
  if (analyticsEvent) {
    if (GetCost(currentLevel)[Currency::Type::HardCurrency] > 0.0f)
      analyticsEvent("CrystallConsumption", "Booster", saveName);
    analyticsEvent("Upgrade", saveName, std::to_string(currentLevel));
  }
  runOnUpgrade();
}

void Attribute::ForceUpgrade() {
  setCurrentLevel(CurrentLevel() + 1);
  value = GetValue(currentLevel);
  runOnUpgrade();
}

std::string Attribute::GetDescriptionString() {
  const int level = CurrentLevel();
  std::string s = fmt::format("<color=#FFFFFF>{} {}{}</color><color=#00FF00> (", Translator::Translate(description),
                              FloatExtension::Format(GetValue(level)), postfix);
  if (level < maximumLevelUpgrade)
    s += FloatExtension::Format(GetValue(level + 1)) + postfix + ")";
  else
    s += Translator::Translate("MAX") + ")";
  return s;
}

int Attribute::addOnUpgrade(std::function<void()> callback) {
  const int id = nextCallbackId_++;
  onUpgrade_.emplace_back(id, std::move(callback));
  return id;
}

void Attribute::removeOnUpgrade(int id) {
  std::erase_if(onUpgrade_, [id](const auto& c) { return c.first == id; });
}

void Attribute::runOnUpgrade() {
  // A callback may add or remove callbacks (a row rebuilt by the upgrade): walk by index over a copy
  // of the ids present now.
  std::vector<int> ids;
  ids.reserve(onUpgrade_.size());
  for (const auto& c : onUpgrade_) ids.push_back(c.first);
  // A callback removed by an earlier one is no longer found and is skipped; one added meanwhile
  // waits for the next upgrade.
  for (int id : ids) {
    for (auto& c : onUpgrade_) {
      if (c.first != id) continue;
      // Called through a copy, because the callback may remove itself or make the vector
      // reallocate. After it returns, c may dangle, hence the immediate break.
      auto f = c.second;
      f();
      break;
    }
  }
}

}  // namespace dh::game
