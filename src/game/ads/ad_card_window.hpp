#pragma once
// The local ad service's card: a full-screen panel with a game tip and a countdown, shown while the
// service shows an ad. An interstitial's card gets its close button once the countdown is over.
#include <string>
#include <vector>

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

class AdCardWindow : public BehaviourOf<AdCardWindow> {
 public:
  ui::CanvasGroup* canvasGroup = nullptr;  // its own widget's when empty
  ui::Text* titleText = nullptr;
  ui::Text* tipText = nullptr;
  ui::Text* countdownText = nullptr;
  ui::Button* closeButton = nullptr;
  SceneObject* closeObject = nullptr;  // shown with the close button
  std::vector<std::string> tips;       // English; one per card in turn

  void start() override;
  void update() override;

  [[nodiscard]] bool isOpen() const { return open_; }

 private:
  void show(bool shown);
  bool open_ = false;
  unsigned serial_ = 0;
  int shownSeconds_ = -1;
};

}  // namespace dh::game
