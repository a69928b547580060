#pragma once
// The delivery bots' saved list: where each bot is, the fish on board and whether it was full (on
// its way to sell). Saved as {"list": [{"position": {"x", "y", "z"}, "cargo": [fish records as in
// the cargo list], "taken": bool}, ...]}; written with the frame's commit whenever a bot takes fish
// over or sells them, and when the game quits, so that a kill never loses the fish on board.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "ecs/global_variable.hpp"
#include "game/fish/fish_component.hpp"

namespace dh::game {

struct BotData {
  glm::vec3 position{0.0f};
  std::vector<FishComponent> cargo;
  bool taken = false;
  // Not saved: why the record did not read (the reader's check drops it, logs and keeps the text).
  std::string unreadable;
};

using BotDataList = std::vector<BotData>;

class BotDataListVariable : public ecs::GlobalVariable<BotDataList> {
 public:
  // The saved key is "GV_" + this identifier (docs/saved_forms.md).
  static constexpr std::string_view kIdentifier = "b0751a7e5d2c4e8f9a6b3c1d0e2f4a51";

  BotDataListVariable(std::string name, std::string_view identifier, bool saved = true);

  [[nodiscard]] std::string toText(const BotDataList& value) const override;
  // Replaces the whole list; an absent list is an empty one. A bot record that does not read (a
  // position that is not finite, a fish record of the wrong kind) comes back marked unreadable for
  // checkBotData to drop; a text that is not such a list throws saved_json::FormError.
  [[nodiscard]] BotDataList fromText(std::string_view text) const override;
  [[nodiscard]] std::string logText() const;
};

// Drops the unreadable records and what no hold could carry (fish of no size, costs that are not
// finite amounts of 0 or more are repaired as in the cargo list). Empty when nothing was wrong.
[[nodiscard]] std::string checkBotData(BotDataList& list);

// The world's saved bot list, made (and read from the store) on first use.
BotDataListVariable& botDataListOf(ecs::Globals& globals);

}  // namespace dh::game
