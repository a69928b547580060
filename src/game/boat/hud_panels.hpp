#pragma once
// The wallet display of the heads-up screen: the main wallet's money and what is on board.
#include <string>

#include "ecs/global_event.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh {
class SceneObject;
namespace ui {
struct Button;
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
  int shownLanguage_ = -1;
};

}  // namespace dh::game
