#pragma once
// The kinds of haptic feedback and the global event that asks for one: the record any system may
// publish on (the vibration system in settings.hpp plays it behind the vibration switch).
#include <string>
#include <string_view>

#include "ecs/global_event.hpp"

namespace dh::game {

enum class HapticTypes {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
  None = 9,
};
[[nodiscard]] std::string_view hapticTypeName(HapticTypes type);
// Throws std::invalid_argument for a name that is no haptic type.
[[nodiscard]] HapticTypes hapticTypeFromName(std::string_view name);

class HapticsEvent : public ecs::GlobalEvent<HapticTypes> {
 public:
  using ecs::GlobalEvent<HapticTypes>::GlobalEvent;
  [[nodiscard]] std::string toText(const HapticTypes& value) const override {
    return std::string(hapticTypeName(value));
  }
  [[nodiscard]] HapticTypes fromText(std::string_view text) const override {
    return hapticTypeFromName(text);
  }

  void VibrationSelection() { publish(HapticTypes::Selection); }
  void VibrationSuccess() { publish(HapticTypes::Success); }
  void VibrationWarning() { publish(HapticTypes::Warning); }
  void VibrationFailure() { publish(HapticTypes::Failure); }
  void VibrationLightImpact() { publish(HapticTypes::LightImpact); }
  void VibrationMediumImpact() { publish(HapticTypes::MediumImpact); }
  void VibrationHeavyImpact() { publish(HapticTypes::HeavyImpact); }
  void VibrationRigidImpact() { publish(HapticTypes::RigidImpact); }
  void VibrationSoftImpact() { publish(HapticTypes::SoftImpact); }
};

}  // namespace dh::game
