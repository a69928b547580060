/*
 * Plays one foot's particle cloud per call, and does nothing for a foot without an emitter.
 */
#include "game/fish/foot_cloud_spawner.hpp"

#include "engine/scene/particle_emitter.hpp"

namespace dh::game {

void FootCloudSpawner::LeftFootCloud() {
  if (leftCloud != nullptr) leftCloud->play();
}

void FootCloudSpawner::RightFootCloud() {
  if (rightCloud != nullptr) rightCloud->play();
}

}  // namespace dh::game
