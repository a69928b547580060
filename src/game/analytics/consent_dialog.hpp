#pragma once
// The consent dialog: the data-use and terms notice, shown until the player accepts it once. The
// acceptance is saved ("isCustomGdprAccepted"), sends "AcceptGDPR" to the game statistics service
// and enables its event submission, which writes the analytics held since the start. While it is
// up, play is held (PlayHold) from the end of the loading on: the game waits for the answer.
#include <functional>
#include <memory>
#include <vector>

#include "ecs/global_event.hpp"
#include "engine/scene/behaviour.hpp"
#include "game/framework/translator.hpp"
#include "game/state/saveable_variable.hpp"

namespace dh {
class SceneTypes;
namespace ui {
class Button;
struct CanvasGroup;
struct Text;
}  // namespace ui
}  // namespace dh

namespace dh::game {

struct AcceptGDPR {
  using Callbacks = std::vector<std::function<void()>>;
  // Replaced whole at every change, so that a callback may subscribe or unsubscribe while the list runs.
  static inline std::shared_ptr<const Callbacks> onGDPRAccepted = std::make_shared<const Callbacks>();
  static int subscribe(std::function<void()> callback);
  static void unsubscribe(int id);
  static void Accept();

 private:
  static inline std::vector<int> ids_;
  static inline int nextId_ = 0;
};

// The notice's three lines, in the player's language, joined by line feeds.
[[nodiscard]] std::string complianceText();

class ConsentDialogWindow : public BehaviourOf<ConsentDialogWindow> {
 public:
  ui::CanvasGroup* canvas = nullptr;  // its own widget's when empty
  ui::Button* acceptButton = nullptr;
  ui::Text* richText = nullptr;  // the notice
  // The loading's end, when the held play begins (the loading screen counts the game's time); a
  // scene without it holds from the dialog's start.
  ecs::GlobalSignal* OnLoadMainScene = nullptr;
  bool isWindowShownInThisSession = false;

  ConsentDialogWindow() = default;
  ConsentDialogWindow(const ConsentDialogWindow& other);
  ConsentDialogWindow& operator=(const ConsentDialogWindow&) = delete;
  ~ConsentDialogWindow() override;

  [[nodiscard]] static bool IsGdprApplicable() { return false; }
  [[nodiscard]] static bool accepted();
  void ShowWindow(bool show);
  [[nodiscard]] bool isShown() const;

  void start() override;
  void onDestroy() override;

 private:
  void holdPlay();
  void releasePlay();

  int subscription_ = -1;
  LanguageSubscription language_;
  ecs::Subscription onLoaded_;
  bool holding_ = false;  // this dialog holds the play
};

void registerConsentTypes(SceneTypes& types);

}  // namespace dh::game
