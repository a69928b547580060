#pragma once
// Windows. A framework window is a panel shown when its open event is published and hidden when its
// close event is; modal windows are shown one at a time, the others waiting in a queue. A named
// window (the game's own, simpler kind) is shown by publishing its name on the window-open text
// event: every other named window closes (switchNamedWindows, called by the heads-up display).
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/system.hpp"

namespace dh::ui {
struct CanvasGroup;
}
namespace dh {
class SceneTypes;
}

namespace dh::game {

namespace framework {

struct WindowComponent {
  ui::CanvasGroup* canvasGroup = nullptr;  // the panel's own when empty
  ecs::GlobalBase* openEvent = nullptr;
  ecs::GlobalBase* closeEvent = nullptr;
};

struct ModalWindowComponent {};
struct OpenedModalWindowMarker {};
struct ForceCloseOthersModalsComponent {};
struct EventsToPublishOnWindowShowComponent {
  std::vector<ecs::GlobalSignal*> events;  // published for the next frame whenever the window shows
};
// While any entity carries it, modal open and close events only queue the modals that open.
struct DenyShowModalWindowsComponent {};
struct WindowInitializedMarker {};

class WindowSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  [[nodiscard]] const std::deque<ecs::Entity>& queue() const { return openingQueue; }

  // Shows or hides a window: transparency, interactable and blocks pointer hits.
  static void SetActive(ecs::World& world, ecs::Entity window, bool shown);
  static void SetActiveFullScreen(ecs::World& world, ecs::Entity window, bool shown);

 private:
  void showNextQueued();

  ecs::Filter windows_;
  ecs::Filter modals_;
  ecs::Filter opened_;
  ecs::Filter denying_;
  std::deque<ecs::Entity> openingQueue;
  bool wasDenied_ = false;
};

}  // namespace framework

// A named window of the game's screens.
struct WindowComponent {
  ui::CanvasGroup* canvasGroup = nullptr;  // the panel's own when empty
  std::string windowName;
};

// Closes every named window that shows (transparency above 0), then shows the one called `name`
// (none when no window has that name, which closes them all).
void switchNamedWindows(ecs::World& world, const ecs::Filter& windows, std::string_view name);

// Registers Window, ModalWindow, ForceCloseOthersModals, EventsToPublishOnWindowShow, WindowProvider
// and the WindowSystem.
void registerWindowTypes(SceneTypes& types);

}  // namespace dh::game
