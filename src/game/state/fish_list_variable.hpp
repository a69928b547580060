#pragma once
// The boat's cargo: the caught fish records in the order caught, saved as {"list":[...]}.
#include <string>
#include <string_view>
#include <vector>

#include "ecs/global_variable.hpp"
#include "game/fish/fish_component.hpp"

namespace dh::game {

using FishList = std::vector<FishComponent>;

// What a saved cargo may hold in a hold of `capacity` units: at most one fish a unit (no fish is
// smaller), each of size 1 or more, its costs finite amounts of 0 or more in the game's currencies,
// its experience finite and 0 or more. Fish beyond the hold are dropped; a damaged amount becomes 0,
// a size below 1 becomes 1. Empty when nothing was wrong, else what was repaired.
[[nodiscard]] std::string checkCargo(FishList& fish, float capacity);

class FishListVariable : public ecs::GlobalVariable<FishList> {
 public:
  struct ListFishDataWrapper {
    FishList list;
  };

  FishListVariable(std::string name, std::string_view identifier, bool saved = true);

  [[nodiscard]] std::string toText(const FishList& value) const override;
  // The list read replaces the whole list. Throws saved_json::FormError for another form.
  [[nodiscard]] FishList fromText(std::string_view text) const override;
  // The records' texts joined by ",".
  [[nodiscard]] std::string logText() const;
};

}  // namespace dh::game
