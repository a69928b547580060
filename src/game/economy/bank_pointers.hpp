#pragma once
// The pointer arrows that travel with the boat: one to the nearest base, always, and one to the
// nearest bank while the bank is full. Each arrow turns towards its target and shows the distance
// once the boat is far enough away.
#include <string>

#include "ecs/filter.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"
#include "engine/ui/widget.hpp"

namespace dh {
class Transform;
}

namespace dh::game {

// A bank building's position (from `BankProvider`).
struct BankComponent {
  Transform* transform = nullptr;  // the provider's own when empty
};
// On the bank arrow's entity (from `BankMarkerProvider`); the base arrow carries the base's marker.
struct BankMarker {};

// An arrow (from `GPSProvider`).
struct GPSComponent {
  Transform* transform = nullptr;  // the arrow; the provider's own when empty
  ui::CanvasGroup* canvasGroup = nullptr;
  ui::Text* distance = nullptr;
};

class GPSBaseSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter boats_;
  ecs::Filter bases_;
  ecs::Filter arrows_;
};

class GPSBankSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter boats_;
  ecs::Filter banks_;
  ecs::Filter arrows_;
  ecs::GlobalVariable<float>* reward_ = nullptr;
};

// Turns the arrow towards `target`, shows it only beyond `hideWithin` and writes the distance.
void pointArrow(GPSComponent& arrow, const glm::vec3& boat, const glm::vec3& target, float hideWithin);

}  // namespace dh::game
