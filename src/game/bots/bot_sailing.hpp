#pragma once
// What both kinds of bots ask while they sail: distances on the sea's plane and the scene's
// navigation, which answers their path questions.
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "game/bots/bot_components.hpp"

namespace dh::game {

[[nodiscard]] inline float flatDistance(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// The physics (and navigation) of the bot's scene; nullptr for a bot without a transform.
[[nodiscard]] inline ScenePhysics* physicsOf(const BotComponent& bot) {
  return bot.transform != nullptr ? bot.transform->object().graph().physics() : nullptr;
}

}  // namespace dh::game
