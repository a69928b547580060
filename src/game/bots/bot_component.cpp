/*
 * Feeds the model's animator from the navigation agent's desired velocity and speed, and does
 * nothing while either is absent.
 */
#include <glm/vec3.hpp>

#include "engine/scene/animator.hpp"
#include "engine/scene/nav_agent.hpp"
#include "game/bots/bot_components.hpp"

namespace dh::game {

void BotComponent::AnimControll() const {
  if (_aModelAnim == nullptr || agent == nullptr) return;
  _aModelAnim->setFloat("Speed", (agent->desiredVelocity.x + agent->desiredVelocity.z) * agent->speed);
}

}  // namespace dh::game
