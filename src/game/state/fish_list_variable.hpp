#pragma once
// The boat's cargo: the caught fish records in the order caught, saved as {"list":[...]}.
#include <string>
#include <string_view>
#include <vector>

#include "ecs/global_variable.hpp"
#include "game/fish/fish_component.hpp"

namespace dh::game {

using FishList = std::vector<FishComponent>;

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
