#pragma once
// Plain screen pieces that keep the loop readable until the game's own screens exist: the wallet
// counter and the lose panel with its revive button.
#include <string>

#include "ecs/global_event.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh {
class SceneObject;
namespace ui {
struct Button;
struct CanvasGroup;
struct Text;
}  // namespace ui
}  // namespace dh

namespace dh::game {

// The main wallet's and the on-board wallet's money, refreshed when either changes.
class WalletCounter : public BehaviourOf<WalletCounter> {
 public:
  ui::Text* mainText = nullptr;
  ui::Text* onBoardText = nullptr;

  void start() override;
  void update() override;

 private:
  float shownMain_ = -1.0f;
  float shownOnBoard_ = -1.0f;
};

// The lose window's button: brings the boat back at the nearest base (publishes "revive") and
// closes the window. The window itself is a named window ("lose") that the heads-up display opens.
class LosePanel : public BehaviourOf<LosePanel> {
 public:
  ecs::GlobalEvent<std::string>* windowOpen = nullptr;
  ecs::GlobalSignal* revive = nullptr;
  ui::CanvasGroup* panel = nullptr;  // the window's group
  ui::Button* reviveButton = nullptr;

  void start() override;
  [[nodiscard]] bool isOpen() const;
};

}  // namespace dh::game
