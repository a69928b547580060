#pragma once
// Gates: level gates open by themselves when the boat reaches their level (the camera flies to each
// in turn while the joystick is locked), buy gates open when bought from their floating window, and
// a timed buy gate closes again when its time has run out, also while the game was closed.
#include <functional>
#include <glm/vec3.hpp>

#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/system.hpp"
#include "game/state/variables.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::game {

using IntEvent = ecs::GlobalEvent<int>;

class GatesSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // Opens or closes the gate: the barrier sinks to -50 (or rises to 0) over 3 s and is faded out
  // (or back in); an open barrier stops colliding at once, a closing one blocks again at once.
  static void SetGateState(GateComponent& gate, bool state);

  // Seconds of the camera's way to a gate and back.
  static constexpr float kFlightSeconds = 1.0f;
  // Between two gates opened by one level-up.
  static constexpr float kGateInterval = 2.0f;

 private:
  void prepare(GateComponent& gate);
  void windowsStep(const glm::vec3& boatPosition);
  void expiryStep();
  void levelUpStep();
  void purchaseStep();

  void showWindow(ecs::Entity gateEntity, GateComponent& gate);
  void hideWindow(GateComponent& gate);
  void updateWindow(ecs::Entity gateEntity, GateComponent& gate);
  void placeWindow(GateInfoComponent& info, const glm::vec3& at);

  void openLevelGate(ecs::Entity gateEntity);
  void returnCamera();
  void lockControls(bool locked);
  void flyCameraTo(glm::vec3 target, std::function<void()> onArrival);

  [[nodiscard]] double timerOf(const GateComponent& gate) const;
  // Moves a gate's purchase so that `lastTime` is what is left now, and saves it.
  void reanchor(GateComponent& gate);
  // The burst where a gate opens in play (its `openEffect`).
  static void playOpenEffect(const GateComponent& gate);

  ecs::Filter windows_;
  ecs::Filter freeWindows_;
  ecs::Filter gates_;
  ecs::Filter boats_;
  ecs::Filter levelGates_;
  ecs::Filter buyGates_;
  ecs::Filter boughtGates_;
  ecs::Filter canvases_;
  ecs::Filter joysticks_;
  ecs::Filter cameraPoints_;
  IntVariable* currentlevel = nullptr;
  IntEvent* gateBuy = nullptr;
  // A window copy made this frame becomes free in a later frame; one at a time.
  bool windowRequested_ = false;
  // Flights still running or scheduled; the controls come back when the last return ends.
  int flights_ = 0;
};

}  // namespace dh::game
