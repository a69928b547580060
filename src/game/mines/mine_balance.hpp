#pragma once
// The mine kinds: how a mine's income and capacity and the prices of their upgrades grow with the
// level. A mine's name chooses its kind; a name that no kind claims is a table mine of the common
// table. Every value is computed once per kind, in 32-bit floats, and looked up by level.
#include <string>
#include <string_view>
#include <vector>

#include "game/state/currency.hpp"

namespace dh::game {

enum class MineFamily {
  Table,   // ten levels from a table of values and prices
  Metal,   // 200 levels on power or summed curves scaled to a level-200 income and a price sum
  Bonus,   // 500 levels on closed formulas
  Gold7,   // 100 levels priced in five special fish in turn
};

struct MineKind {
  std::string name;  // the kind's own name; "" for the common table
  MineFamily family = MineFamily::Table;
  int maxLevel = 10;
  // Shown texts. Table mines and "MineGold7" translate their names and descriptions; the metal and
  // bonus mines show them as written.
  bool translatedNames = true;
  std::string capacityDescription = "Maximum capacity";
  // By level, 0 to maxLevel: the values and the price of the step to the next level.
  std::vector<float> income;
  std::vector<float> capacity;
  std::vector<Cost> incomePrice;
  std::vector<Cost> capacityPrice;
  // Each income upgrade adds a point to the mine's level and income curves.
  [[nodiscard]] bool recordsCurves() const { return family == MineFamily::Metal || family == MineFamily::Bonus; }
};

struct MineBalance {
  // The kind a mine of this name has (the common table for any name not listed).
  [[nodiscard]] static const MineKind& kind(std::string_view mineName);
  // The names with a kind of their own, in the tables' order.
  [[nodiscard]] static const std::vector<std::string>& kindNames();

  // Level is clamped into [0, maxLevel].
  [[nodiscard]] static float incomeValue(const MineKind& kind, int level);
  [[nodiscard]] static float capacityValue(const MineKind& kind, int level);
  [[nodiscard]] static Price incomePrice(const MineKind& kind, int level);
  [[nodiscard]] static Price capacityPrice(const MineKind& kind, int level);
};

}  // namespace dh::game
