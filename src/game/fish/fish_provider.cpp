/*
 * Derives a fish template's stats from its level, class, size and season, and drives the model of
 * a live fish. Generate follows one chain of numbers: a health base from the level, a value base
 * from that, and from the value base exp, size, damage and money, which class, size class and
 * season then adjust. It writes to the provider's own component, while start and update act on the
 * record that live() returns.
 */
#include "game/fish/fish_provider.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/economy/mathf.hpp"

namespace dh::game {

namespace {
using Mathf::Floor;
using Mathf::Pow;
using Mathf::Round;
using Class = FishMomementClasses;
using Behavior = FishBehaviorType;
}  // namespace

void FishProvider::Generate() {
  FishComponent& f = component;
  const float L = static_cast<float>(FishLvl);

  const float A = Pow(1.4f, L);
  const float B = Pow(1.4f, static_cast<float>(Mathf::Min(FishLvl, 4)));
  // H grows by a factor of 1.96 per level up to level 4 and by 1.4 beyond, since B stops growing
  // there. V and S are taken before the size class changes H, so size alters health but neither
  // exp nor damage. Level 1 gives H 39.2, V 4, exp 2 and S 2.
  float H = 20.0f * A * B;
  const float V = Round(H / (Pow(L, 1.15f) + 9.0f));
  f.exp = Mathf::Truncate(Round(Pow(V, 0.6f)));
  const float S = Round(Pow(V, 0.4f));

  f.normalState = {7.0f, 7.0f};
  f.behaviorType = Behavior::normal;
  float M = 1.0f;

  switch (f.FishClass) {
    case Class::normalSlow:
      f.behaviorType = Behavior::normal;
      f.normalState = {7.0f, 7.0f};
      M = 1.0f;
      break;
    case Class::normalFast:
      f.behaviorType = Behavior::normal;
      f.normalState = {12.0f, 20.0f};
      M = FishLvl <= 10 ? 1.1f : 1.7f;
      break;
    case Class::escaperSlow:
      f.behaviorType = Behavior::escaper;
      f.normalState = {10.0f, 10.0f};
      f.activeState = {10.0f, 10.0f};
      f.activeStateTimer.cooldown = 1.0f;
      M = 1.7f;
      break;
    case Class::escaperFast:
      f.behaviorType = Behavior::escaper;
      f.normalState = {10.0f, 10.0f};
      f.activeState = {2.0f * L + 15.0f, 10.0f};
      f.activeStateTimer.cooldown = 1.0f;
      M = 2.4f;
      break;
    case Class::attackerSlow:
      f.behaviorType = Behavior::attacker;
      f.normalState = {6.0f, 6.0f};
      f.activeState = {16.0f, 6.0f};
      f.activeStateTimer.cooldown = 1.0f;
      f.calmTimer.cooldown = 3.0f;
      f.damage = Round(Pow(V, 0.3f));
      f.detectionRadius = 25.0f;
      M = 1.5f;
      break;
    case Class::attackerFast:
      f.behaviorType = Behavior::attacker;
      f.normalState = {6.0f, 6.0f};
      f.activeState = {25.0f, 10.0f};
      f.activeStateTimer.cooldown = 1.0f;
      f.calmTimer.cooldown = 3.0f;
      f.damage = 2.0f * Round(Pow(V, 0.3f));
      f.detectionRadius = 40.0f;
      M = 2.5f;
      break;
    case Class::easyFish:
      f.behaviorType = Behavior::escaper;
      f.normalState = {8.0f, 4.0f};
      f.activeState = {0.1f, 10.0f};
      f.activeStateTimer.cooldown = 1.0f;
      M = 1.0f;
      break;
    case Class::attackerAcceleration:
      f.behaviorType = Behavior::normal;
      f.normalState = {7.0f, 7.0f};
      M = 1.0f;
      break;
  }

  // Big and small fish take their cargo size from a fifth of the size base.
  float Z = S;
  switch (fishSizeClass) {
    case FishSizeClasses::big:
      H = H * 1.1f;
      // Big replaces the class factor, whereas small scales it: the 2.5 of attackerFast becomes
      // 3.5 when big and 0.875 when small.
      M = 3.5f;
      Z = S * 0.2f;
      break;
    case FishSizeClasses::small:
      H = H * 0.5f;
      M = M * 0.35f;
      Z = S * 0.2f;
      break;
    case FishSizeClasses::normal:
      break;
  }

  const bool winter = f.season == FishSeason::winter;
  Price value;
  value.set(Currency::Type::Money, Floor((winter ? 3.0f : 1.0f) * V * M * plateMoneyKoef));
  if (countCaviar >= 1) value.set(Currency::Type::Caviar, static_cast<float>(countCaviar));
  // Level 31 gives 1 and level 33 gives 3; at level 30 the product is about 0.9, so the amount set
  // is 0.
  if (winter) value.set(Currency::Type::SnowFlake, Floor(Pow(1.55f, L - 31.0f) * 1.4f));

  f.baseCost = value.GetCostCurrencies();
  f.cost = value.GetCostCurrencies();
  f.health = Mathf::Truncate(Round(H * plateHPKoef));
  const int size = Mathf::TruncateToInt(Z);
  // Keeps the size at 1 or more: a big fish of level 1 has Z 0.4, which truncates to 0.
  f.size = size < 2 ? 1 : size;
  f.exp = Floor(f.exp * (winter ? 5.0f : 1.0f));
  f.minTimeCatching = 0.4f;
}

// FishCtrlInit comes first, as the check below needs _goModel settled. A missing model is only
// logged, and InitStartColor still runs.
void FishProvider::start() {
  FishComponent& fish = live();
  fish.FishCtrlInit();
  // Every fish object needs its model; without one it keeps its colours and plays no animation.
  if (fish._goModel == nullptr)
    log::warning("fish \"{}\" has no model \"Stickman_heads_sphere_1/StickMan\" below its transform",
                 object().path());
  fish.InitStartColor();
}

void FishProvider::update() {
  live().AnimControll();
}

// Case counts, so "Big" gives nullopt just as an unknown name does.
std::optional<FishProvider::FishSizeClasses> parseFishSizeClass(std::string_view name) {
  if (name == "normal") return FishProvider::FishSizeClasses::normal;
  if (name == "small") return FishProvider::FishSizeClasses::small;
  if (name == "big") return FishProvider::FishSizeClasses::big;
  return std::nullopt;
}

}  // namespace dh::game
