#pragma once
// The assisting boats a player buys: catcher bots fish small harmless fish and pay their reward
// straight into the main wallet; delivery bots take fish over from the player's hold and sell them
// at a base. Both sail on the sea's navigation mesh.
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "ecs/entity.hpp"
#include "engine/scene/field_reader.hpp"
#include "game/fish/fish_component.hpp"

namespace dh {
class Animator;
class NavAgent;
class ParticleEmitter;
class SceneObject;
class SoundSource;
class Transform;
}  // namespace dh

namespace dh::game {

class FishingRodProvider;

enum class BotType : std::int32_t { catcher = 0, delivery = 1 };

struct BotComponent {
  BotType type = BotType::catcher;
  Transform* transform = nullptr;  // the provider's own when empty
  SoundSource* actionAudio = nullptr;  // a catch or a sale
  ParticleEmitter* sellEffect = nullptr;
  NavAgent* agent = nullptr;  // on the bot's object when empty
  float workRadius = 0.0f;    // units: the bot works on its target within this distance
  SceneObject* _goModel = nullptr;
  Animator* _aModelAnim = nullptr;  // taken from _goModel when the bot's object starts
  ecs::Entity target;               // a fish (catcher) or a base (delivery); null when none

  // The model's "Speed" float from the agent's course.
  void AnimControll() const;
};

struct CatcherBotComponent {
  Transform* rodTop = nullptr;
  FishingRodProvider* rodLine = nullptr;  // the bot's line, cast like a rod's
  float followRadius = 0.0f;  // units: beyond this the bot sails after its fish
  float damagePerSec = 0.0f;  // from the catcherBotPower stat, every frame
  bool lineShown = false;     // cast at the target now
  bool saidNoTarget = false;  // "No target" is logged once until a target is found
  float searchIn = 0.0f;      // seconds until the next search after one found no fish it could reach
  float awaySeconds = 0.0f;   // sailing after its fish without coming within workRadius
};

struct DeliveryBotComponent {
  std::vector<FishComponent> cargo;  // fish on board, in the order they were taken
  Transform* barrels = nullptr;      // scale 0 while empty, 1 while loaded
  ParticleEmitter* takeEffect = nullptr;
  float cargoSize = 0.0f;  // free room in the hold, in fish size units
  std::uint32_t chosenOnMesh = 0;  // the mesh's version when the base to sell at was chosen
  // Where the boat was when no complete path led to it: asked again once it moved on from there or
  // the mesh changed.
  glm::vec3 unreachedBoat{0.0f};
  std::uint32_t unreachedOnMesh = 0;
  bool boatUnreached = false;
};

struct BotPrefab {
  BotType type = BotType::catcher;
  Template prefab;
};

struct BotsShopComponent {
  Transform* transform = nullptr;  // where new bots appear; the provider's own when empty
  std::vector<BotPrefab> botPrefabs;

  [[nodiscard]] const Template* prefabOf(BotType type) const {
    for (const BotPrefab& p : botPrefabs)
      if (p.type == type && p.prefab) return &p.prefab;
    return nullptr;
  }
};

struct BotsShopMarker {};

}  // namespace dh::game
