#pragma once
// The placed baits' saved list: one record per bait in the sea, written as
// {"list":[{"position":{"x":..,"y":..,"z":..},"createTime":..,"type":..}, ...]}.
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/global_variable.hpp"
#include "game/state/stat_types.hpp"

namespace dh::game {

struct BaitData {
  glm::vec3 position{0.0f};
  double createTime = 0.0;  // the placing time in seconds since 1 January of year 1, universal time
  buy_types::ItemType type = buy_types::ItemType::none;
  friend bool operator==(const BaitData&, const BaitData&) = default;
};

using BaitDataList = std::vector<BaitData>;

// What a saved record may hold: a bait's type (coin or spawn), a finite position and a placing time
// between year 1 and year 9999. The others are dropped; empty when nothing was, else the reasons.
[[nodiscard]] std::string checkBaitList(BaitDataList& list);

class BaitsPlacedList : public ecs::GlobalVariable<BaitDataList> {
 public:
  BaitsPlacedList(std::string name, std::string_view identifier, bool saved = true);

  [[nodiscard]] std::string toText(const BaitDataList& value) const override;
  // The list read replaces the whole list. A record that does not read as one (a member missing or
  // of another kind) comes back with the type `none`, for the check to drop with its reason; a text
  // that is not the wrapper throws saved_json::FormError.
  [[nodiscard]] BaitDataList fromText(std::string_view text) const override;
};

}  // namespace dh::game
