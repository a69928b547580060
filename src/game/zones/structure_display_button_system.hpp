#pragma once
// The floating buttons of the structures (bank, medal shop, markets, boss weaknesses...): a
// structure's button shows while the boat is in the structure's trigger, follows it on the screen,
// and hides when the boat leaves. A structure without a button ignores show and hide. Buttons of a
// scene loaded later (the shop's, the boss's) take the state their structure has when they arrive:
// hidden, unless the boat already stays at it.
#include <array>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::ui {
struct CanvasGroup;
}

namespace dh::game {

class StructureDisplayButtonSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // `updatePosition` is kept for the callers' sake; the buttons follow their target every frame.
  void ShowButton(Structures structure, bool show, bool updatePosition = false);
  // The button's group of a structure, or nullptr when the sea has none.
  [[nodiscard]] ui::CanvasGroup* buttonOf(Structures structure) const {
    return cachedButtons[static_cast<std::size_t>(structure)];
  }

 private:
  void cacheButtons();
  // Caches the buttons again and gives each its structure's state.
  void refreshButtons();

  ecs::Filter buttons_;
  ecs::Filter entering_;
  ecs::Filter staying_;
  ecs::Filter leaving_;
  std::array<ui::CanvasGroup*, kStructureCount> cachedButtons{};
  std::array<bool, kStructureCount> shown_{};
  std::size_t buttonCount_ = 0;  // the buttons cached; another count means a scene came or went
};

}  // namespace dh::game
