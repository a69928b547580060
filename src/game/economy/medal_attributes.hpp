#pragma once
// The medal sets: bronze, silver and gold, each bought with its metal. A purchase raises one
// randomly drawn medal of the set by a level; a kind present in several sets counts once per set.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/field_reader.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/attribute_values.hpp"

namespace dh {
class Transform;
}

namespace dh::game {

class UIMedalBuy;
struct MedalAttributes;

inline constexpr int medalSlotCount = 11;

// One medal kind of a set, and the combined value of that kind over every set.
struct AttributeExt {
  Attribute* attr = nullptr;            // null where the set has no medal of the kind
  std::vector<Attribute*> linkedAttrs;  // same-named medals of every set, found on first use

  // Sum of the linked medals' values (searched again while nothing matched).
  [[nodiscard]] float getValue();

  // Every set, in the order bronze, silver, gold.
  static inline std::vector<MedalAttributes*> medalLists;
};

// Builds attributes that are raised with ForceUpgrade only: their cost is a placeholder.
struct FabricAttributes {
  std::vector<Attribute*>* currentList = nullptr;
  std::string defaultIcon;
  std::vector<std::unique_ptr<Attribute>>* owner = nullptr;

  void StartList(std::vector<Attribute*>& list) { currentList = &list; }
  // 2 SnowFlake, shown but never paid.
  [[nodiscard]] static Price emptyCost(int level);
  Attribute& CreateAttribute(Attribute*& field, std::string displayName, std::string keyStem,
                             Attribute::ValueFunc valueFunc, int cap, int minBoatLevel);
};

struct MedalAttributes {
  std::string nameList;  // "bronze_", "silver_", "gold_"
  int medalLvl = 0;      // 1 bronze, 2 silver, 3 gold
  std::vector<Attribute*> listMedalAttributes;
  std::array<AttributeExt, medalSlotCount> slots{};
  // Scene data: the row template and its parent, and the set's buy panel.
  Template itemUI;
  Transform* parentUI = nullptr;
  UIMedalBuy* upgradeBtn = nullptr;
  int cached_CurrentLvl = -1;
  std::function<Price(int)> GetCost;

  [[nodiscard]] AttributeExt& slot(MedalSlot s) { return slots[static_cast<std::size_t>(s)]; }

  void Init(std::string prefix, int tier, FabricAttributes& factory);
  // The purchase count, saved under "Medals_" + nameList.
  [[nodiscard]] int CurrentLvl();
  void setCurrentLvl(int count);
  [[nodiscard]] int GetRemainingLevels() const;
  [[nodiscard]] bool IsCanBuyOne();
  [[nodiscard]] bool IsCanBuyFive();
  [[nodiscard]] Price GetFiveCost();
  // Only while the matching IsCanBuy holds (the buttons see to it): the draw needs a medal below cap.
  std::pair<Attribute*, int> BuyOne();
  std::array<std::pair<Attribute*, int>, 5> BuyFive();

  // The set prices by purchase count.
  [[nodiscard]] static Price BronzeCost(int count);
  [[nodiscard]] static Price SilverCost(int count);
  [[nodiscard]] static Price GoldCost(int count);

 private:
  Attribute* drawOne();
};

}  // namespace dh::game
