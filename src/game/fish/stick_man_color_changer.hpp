#pragma once
// On a spawner's fish parent: the colour, class, behaviour and stats its fish take
// (FishComponent::GetColorFromSpawner).
#include "engine/scene/behaviour.hpp"
#include "game/fish/fish_component.hpp"

namespace dh::game {

class StickManColorChanger : public BehaviourOf<StickManColorChanger> {
 public:
  Color _clrStickMan{1.0f};
  FishMomementClasses _fmcStickmanType = FishMomementClasses::normalSlow;
  FishBehaviorType _fbtStickType = FishBehaviorType::normal;
  float _fHealth = 0.0f;
  float _fDamage = 0.0f;
  float _fDetectionRadius = 0.0f;
};

}  // namespace dh::game
