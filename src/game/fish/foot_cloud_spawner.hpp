#pragma once
// On a fish model: the model's walk calls these on each step to puff a cloud under that foot.
#include "engine/scene/behaviour.hpp"

namespace dh {
class ParticleEmitter;
}

namespace dh::game {

class FootCloudSpawner : public BehaviourOf<FootCloudSpawner> {
 public:
  ParticleEmitter* leftCloud = nullptr;   // none: the left foot leaves no cloud
  ParticleEmitter* rightCloud = nullptr;  // none: the right foot leaves no cloud

  void LeftFootCloud();
  void RightFootCloud();
};

}  // namespace dh::game
