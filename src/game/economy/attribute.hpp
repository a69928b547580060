#pragma once
// A levelled upgrade: its value and the price of its next level come from the balance functions,
// its level is saved under saveName + "Level", and it may be capped or refused by a predicate.
// The markets, the medals, the mines and the campfires all use it.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/state/currency.hpp"

namespace dh::game {

class CurrencyVariable;

// The main wallet, or nullptr while the shared variables do not exist (the boot scene, tools).
[[nodiscard]] CurrencyVariable* mainWalletOrNull();
// Whether the wallet holds at least every amount of the price.
[[nodiscard]] bool walletHolds(const CurrencyVariable& wallet, const Price& price);

class Attribute {
 public:
  using ValueFunc = std::function<float(int)>;
  using CostFunc = std::function<Price(int)>;

  // Loads the saved level and computes the value at it.
  Attribute(std::string inName, std::string inSaveName, ValueFunc valueFunc, CostFunc costFunc, int maxLevel,
            int minBoatLevel, std::string inPostfix);
  // The name doubles as the key stem.
  Attribute(std::string inName, ValueFunc valueFunc, CostFunc costFunc, int maxLevel, int minBoatLevel,
            std::string inPostfix);

  float value = 0.0f;  // at the current level; recomputed whenever the level changes here
  std::string name;  // an identifier: medal values are summed by it, so it is never translated
  std::string saveName;
  std::string displayName;  // the English text the screens show (translated when drawn); name when empty
  int minimumLevelRequired = 0;  // the boat evolution level from which it may be bought
  int maximumLevelUpgrade = 0;
  std::string description;
  std::string postfix;  // "" or "%"
  std::string icon;     // a sprite name
  CostFunc GetCost;     // the price of the step from a level to the next
  ValueFunc GetValue;
  std::function<bool()> CanUpgradeFunc = [] { return true; };
  int currentLevel = 0;  // 0 is both level 0 and "not read yet": a 0 re-reads the store

  // The store key of the level.
  [[nodiscard]] std::string levelKey() const { return saveName + "Level"; }
  [[nodiscard]] int CurrentLevel();
  void setCurrentLevel(int level);

  // Below the cap, affordable from the main wallet, and allowed by CanUpgradeFunc.
  [[nodiscard]] bool IsCanUpgrade();
  // The paid upgrade; does nothing when IsCanUpgrade is false.
  void Upgrade();
  // Level + 1 without price or test (medals).
  void ForceUpgrade();
  void RefreshValue() { value = GetValue(CurrentLevel()); }
  // The English text to show for it.
  [[nodiscard]] const std::string& shownName() const { return displayName.empty() ? name : displayName; }
  // The row text: the description with the value now and after the next level (or MAX).
  [[nodiscard]] std::string GetDescriptionString();

  // Callbacks after each upgrade, in the order added; the id removes one again.
  int addOnUpgrade(std::function<void()> callback);
  void removeOnUpgrade(int id);
  [[nodiscard]] std::size_t onUpgradeCount() const { return onUpgrade_.size(); }

  // The hard-currency shortfall notice of the crystal shop; empty until that shop sets it.
  static inline std::function<void()> notEnoughNotice;
  // Where "Upgrade" and "CrystallConsumption" go (the analytics layer sets it); empty: nowhere.
  static inline std::function<void(std::string_view event, std::string_view key, std::string_view value)>
      analyticsEvent;

 private:
  void runOnUpgrade();
  // levelKey(), kept: the level is read every frame while it is 0. Remade if saveName changed.
  const std::string& storedLevelKey();

  std::string levelKey_;

  std::vector<std::pair<int, std::function<void()>>> onUpgrade_;
  int nextCallbackId_ = 1;
};

}  // namespace dh::game
