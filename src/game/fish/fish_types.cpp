/*
 * Describes the fish data to the scene loader: names for enumeration values, small records, the
 * fish provider with its fields, and a few helper behaviours. registerFishTypes is the entry point
 * and goes from the simple types to those that use them, ending with the spawner and the systems.
 * The quoted names are the link to scene files, so changing one breaks the scenes that use it,
 * even where the spelling looks odd.
 */
#include "game/fish/fish_types.hpp"

#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/fish/fish_canvas_component.hpp"
#include "game/fish/fish_provider.hpp"
#include "game/fish/fish_systems.hpp"
#include "game/fish/foot_cloud_spawner.hpp"
#include "game/fish/stick_man_color_changer.hpp"

namespace dh::game {

namespace {

// The texts are what a scene file writes for a value, so they matter more than the order of the
// entries. A value added to one of these types can be named in a scene once it has an entry here.
void registerEnumerations(SceneTypes& types) {
  using C = FishMomementClasses;
  types.enumeration<C>("FishMomementClasses", {{"normalSlow", C::normalSlow},
                                               {"normalFast", C::normalFast},
                                               {"escaperSlow", C::escaperSlow},
                                               {"escaperFast", C::escaperFast},
                                               {"attackerSlow", C::attackerSlow},
                                               {"attackerFast", C::attackerFast},
                                               {"easyFish", C::easyFish},
                                               {"attackerAcceleration", C::attackerAcceleration}});
  using B = FishBehaviorType;
  types.enumeration<B>("FishBehaviorType",
                       {{"normal", B::normal}, {"attacker", B::attacker}, {"escaper", B::escaper}});
  types.enumeration<FishType>(
      "FishType",
      {{"shrimp", FishType::shrimp}, {"fishSmall", FishType::fishSmall}, {"fishBig", FishType::fishBig}});
  types.enumeration<FishSeason>("FishSeason",
                                {{"summer", FishSeason::summer}, {"winter", FishSeason::winter}});
  using S = FishProvider::FishSizeClasses;
  types.enumeration<S>("FishSizeClasses", {{"normal", S::normal}, {"small", S::small}, {"big", S::big}});
  std::vector<std::pair<std::string, Currency::Type>> currencies;
  // Built from the list of currencies instead of by hand, so a currency added to that list is
  // known to scenes without a change here.
  for (Currency::Type t : allCurrencyTypes()) currencies.emplace_back(std::string(currencyTypeName(t)), t);
  types.enumeration<Currency::Type>("Currency.Type", std::move(currencies));
}

// Records are plain values nested in other types' fields. Cost is used both by a fish's `cost` and
// by the spawner's resoursePerMinute.
void registerRecords(SceneTypes& types) {
  types.record<FishMovementConfig>("FishMovementConfig")
      .field("speed", &FishMovementConfig::speed)
      .field("acceleration", &FishMovementConfig::acceleration);
  // Only the cooldown is scene data; the time left belongs to the run.
  types.record<TimerAction>("TimerAction").field("cooldown", &TimerAction::cooldown);
  types.record<Cost>("Cost").field("type", &Cost::type).field("value", &Cost::value);
}

// Fields a template may carry. The spawner's entities, the rods and the three private fields
// (`_clrFishColor`, `_goModel`, `_goCtrlFish`) are the run's own.
void registerFishProvider(SceneTypes& types) {
  using F = FishComponent;
  // Several of these values are just a start for fish from a spawner: SpawnFish overwrites
  // transform, position, alwaysMoving and the two spawner fields, and FishInit sets currentHealth
  // from health and resets multAcceleration and forceBackHome. A template with priceBoosted
  // already set gets no bonus from a coin bait, because FishInit takes it as paid.
  types.provider<FishProvider>("FishProvider")
      .field("transform", &F::transform)
      .field("entityProvider", &F::entityProvider)
      .field("infoBlockPrefab", &F::infoBlockPrefab)
      .field("goldGlow", &F::goldGlow)
      .field("catchedEffect", &F::catchedEffect)
      .field("deathVFX", &F::deathVFX)
      .field("health", &F::health)
      .field("normalState", &F::normalState)
      .field("activeState", &F::activeState)
      .field("baseCost", &F::baseCost)
      .field("cost", &F::cost)
      .field("size", &F::size)
      .field("exp", &F::exp)
      .field("minTimeCatching", &F::minTimeCatching)
      .field("alwaysMoving", &F::alwaysMoving)
      .field("priority", &F::priority)
      .field("fFishSpeed", &F::fFishSpeed)
      .field("FishDeadColor", &F::FishDeadColor)
      .field("FishAliveColor", &F::FishAliveColor)
      .field("FishClass", &F::FishClass)
      .field("picture", &F::picture)
      .field("type", &F::type)
      .field("behaviorType", &F::behaviorType)
      .field("addInCollection", &F::addInCollection)
      .field("fishName", &F::fishName)
      .field("damage", &F::damage)
      .field("detectionRadius", &F::detectionRadius)
      .field("priceBoosted", &F::priceBoosted)
      .field("spawnerPosition", &F::spawnerPosition)
      .field("spawnerMaxPatrolArea", &F::spawnerMaxPatrolArea)
      .field("currentHealth", &F::currentHealth)
      .field("calmTimer", &F::calmTimer)
      .field("activeStateTimer", &F::activeStateTimer)
      .field("attackTimer", &F::attackTimer)
      .field("additionalSpeedPerSec", &F::additionalSpeedPerSec)
      .field("position", &F::position)
      .field("currentVelocity", &F::currentVelocity)
      .field("targetPoint", &F::targetPoint)
      .field("multAcceleration", &F::multAcceleration)
      .field("forceBackHome", &F::forceBackHome)
      .field("isClose", &F::isClose)
      .field("season", &F::season)
      .field("moveIdx", &F::moveIdx)
      .field("doubleExp", &F::doubleExp)
      .ownField("fishSizeClass", &FishProvider::fishSizeClass)
      .ownField("FishLvl", &FishProvider::FishLvl)
      .ownField("countCaviar", &FishProvider::countCaviar)
      .ownField("plateMoneyKoef", &FishProvider::plateMoneyKoef)
      .ownField("plateHPKoef", &FishProvider::plateHPKoef)
      .validate([](FishComponent& fish, SceneObject& self) {
        // Replaces whatever the scene gave, so the fish refers to the provider on its own object.
        // The transform gets no default here, unlike that of the canvas below; SpawnFish sets it
        // for pooled fish.
        fish.entityProvider = self.behaviour<FishProvider>();
      });
}

}  // namespace

// Enumerations come first, then records, then the providers, so Currency.Type is known before
// Cost, and Cost before the fish and the spawner that hold lists of it. Keep a new type ahead of
// those that use it.
void registerFishTypes(SceneTypes& types) {
  registerEnumerations(types);
  registerRecords(types);
  registerFishProvider(types);
  // Registered as a behaviour, not a provider: its fields belong to the object's own class and
  // there is no component behind them.
  types.behaviour<StickManColorChanger>("StickManColorChanger")
      .field("_clrStickMan", &StickManColorChanger::_clrStickMan)
      .field("_fmcStickmanType", &StickManColorChanger::_fmcStickmanType)
      .field("_fbtStickType", &StickManColorChanger::_fbtStickType)
      .field("_fHealth", &StickManColorChanger::_fHealth)
      .field("_fDamage", &StickManColorChanger::_fDamage)
      .field("_fDetectionRadius", &StickManColorChanger::_fDetectionRadius);
  types.behaviour<FootCloudSpawner>("FootCloudSpawner")
      .field("leftCloud", &FootCloudSpawner::leftCloud)
      .field("rightCloud", &FootCloudSpawner::rightCloud);
  types.provider<FishCanvasProvider>("FishCanvasProvider")
      .field("transform", &FishCanvasComponent::transform)
      .field("expEffectPrefab", &FishCanvasComponent::expEffectPrefab)
      .field("healthBarPrefab", &FishCanvasComponent::healthBarPrefab)
      .validate([](FishCanvasComponent& canvas, SceneObject& self) {
        // A canvas with no transform named in the scene uses that of the object it sits on, so
        // later code does not meet a null one.
        if (canvas.transform == nullptr) canvas.transform = &self.transform();
      });
  // Last, because the spawner's fields use the Cost record registered above.
  registerFishSystems(types);
}

}  // namespace dh::game
