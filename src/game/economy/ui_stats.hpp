#pragma once
// The statistics panel: the boat's effective values and the permanent multipliers, redrawn every
// 60th frame.
#include <string>

#include "engine/scene/behaviour.hpp"
#include "engine/ui/widget.hpp"

namespace dh::game {

class UIStats : public BehaviourOf<UIStats> {
 public:
  ui::Text* statsText = nullptr;

  void update() override;
  // The panel's text from the boat's stats now.
  [[nodiscard]] static std::string Text();
};

}  // namespace dh::game
