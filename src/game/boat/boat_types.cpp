/*
 * Tells the scene loader how to build the boat's components and screen pieces from named fields,
 * and adds the boat's systems to the registry. A provider entry links field names to members of a
 * component, and its validate step fills links left empty or brings numbers into range. The
 * behaviour entries do the same for objects that put no component on an entity through a provider.
 * The quoted names are the contract with the scene data: a member can be renamed freely, but a
 * changed string no longer matches scenes that use it.
 */
#include "game/boat/boat_types.hpp"

#include <algorithm>
#include <vector>

#include "ecs/system_registry.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/line_renderer.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/boat_controller_system.hpp"
#include "game/boat/boat_health_system.hpp"
#include "game/boat/boat_initializer.hpp"
#include "game/boat/boat_provider.hpp"
#include "game/boat/hud_components.hpp"
#include "game/boat/hud_panels.hpp"
#include "game/boat/steering_components.hpp"
#include "game/boat/ui_update_system.hpp"

namespace dh::game {

namespace {

// A provider whose entity also carries a marker.
template <class C, class Marker>
class MarkedProvider : public Provider<C> {
 public:
  // Copies the full type. A copy made as a plain Provider would lose the override below, and its
  // entity would go without the marker.
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<MarkedProvider>(*this);
  }
  // The base class does its own work on the entity first; the marker is then added to the same
  // entity.
  void provide(ecs::World& world, ecs::Entity entity) override {
    Provider<C>::provide(world, entity);
    world.add<Marker>(entity);
  }
};

// Empty components. Provider needs a component type to work with, while these two cameras are told
// apart by their markers and have no data to carry.
struct MainCameraMarkerTag {};
struct SetCameraMarkerTag {};

// Kept apart from the other registrations for its length. Two kinds of target are mixed in the
// chain: field writes to the BoatComponent, ownField to the BoatProvider that holds it.
void registerBoatProvider(SceneTypes& types) {
  using B = BoatComponent;
  types.provider<BoatProvider>("BoatProvider")
      .field("botActive", &B::botActive)
      .field("boatSavedPos", &B::boatSavedPos)
      .field("botPrefab", &B::botPrefab)
      .field("engineSound", &B::engineSound)
      .field("explosionSound", &B::explosionSound)
      .field("rodSound", &B::rodSound)
      .field("getFishSound", &B::getFishSound)
      .field("noSpaceSound", &B::noSpaceSound)
      .field("transform", &B::transform)
      .field("rodParent", &B::rodParent)
      .field("startPoint", &B::startPoint)
      .field("forwardPoint", &B::forwardPoint)
      .field("modelParent", &B::modelParent)
      .field("radiusUi", &B::radiusUi)
      .field("barrels", &B::barrels)
      .field("dollarsEffect", &B::dollarsEffect)
      .field("damage1Effect", &B::damage1Effect)
      .field("damage2Effect", &B::damage2Effect)
      .field("dodgeEffect", &B::dodgeEffect)
      .field("levelUpEffect", &B::levelUpEffect)
      .field("noSpaceEffect", &B::noSpaceEffect)
      .field("explosionEffect", &B::explosionEffect)
      .field("snowEffect", &B::snowEffect)
      .field("coldFogEffect", &B::coldFogEffect)
      .field("coldSnowEffect", &B::coldSnowEffect)
      .field("filed", &B::filed)
      .field("animator", &B::animator)
      .field("boatMesh", &B::boatMesh)
      .field("collider", &B::collider)
      .field("rb", &B::rb)
      .field("fishingRod", &B::fishingRod)
      .field("fuelPerSec", &B::fuelPerSec)
      .field("invincibilityTime", &B::invincibilityTime)
      .field("engineVolume", &B::engineVolume)
      .field("currentMaxPriority", &B::currentMaxPriority)
      .field("cameraDefaultRange", &B::cameraDefaultRange)
      .field("currentIceResistance", &B::currentIceResistance)
      .field("currentColdDamage", &B::currentColdDamage)
      .field("target", &B::target)
      .field("boats", &B::boats)
      .ownField("startPosition", &BoatProvider::startPosition)
      .ownField("seaMin", &BoatProvider::seaMin)
      .ownField("seaMax", &BoatProvider::seaMax)
      .validate([](B& b, SceneObject& self) {
        // A boat with no transform named in the scene moves its own object. BoatProvider::start
        // returns without placing the boat when this link is null, so the fallback is what lets
        // such a scene work.
        if (b.transform == nullptr) b.transform = &self.transform();
      });
}

}  // namespace

// Adds the global kind first, then the boat and the other providers, then the screen pieces and
// last the systems.
void registerBoatTypes(SceneTypes& types) {
  // The kind's name is tied to the exact C++ type that the factory below creates; the two have to
  // change together.
  types.globalType("floatList", typeid(ecs::GlobalVariable<std::vector<float>>),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     // Stays empty when the scene gives no value. For the boat's saved position an
                     // empty list means the start position, so a new game needs no numbers in the
                     // scene.
                     std::vector<float> initial;
                     if (value != nullptr) {
                       // The context is told which field is being read for as long as the read
                       // lasts, so each push needs its matching pop.
                       ctx.pushField("value");
                       readValue(*value, initial, ctx);
                       ctx.popField();
                     }
                     // The list read from the scene is the initial value; whether the variable is
                     // kept between runs is passed on from the caller.
                     return std::make_unique<ecs::GlobalVariable<std::vector<float>>>(n, id, initial, saved);
                   });

  registerBoatProvider(types);

  // The scene calls this field "enabled" while the member is joystickEnabled, so a search for one
  // name does not find the other.
  types.behaviour<VariableJoystick>("VariableJoystick").field("enabled", &VariableJoystick::joystickEnabled);
  types.provider<JoystickComponent>("JoystickProvider")
      .field("variableJoystick", &JoystickComponent::variableJoystick)
      .field("joystickGo", &JoystickComponent::joystickGo)
      .validate([](JoystickComponent& j, SceneObject& self) {
        // The joystick is looked for on the provider's own object. If that has none either, the
        // link stays null.
        if (j.variableJoystick == nullptr) j.variableJoystick = self.behaviour<VariableJoystick>();
        // The object to show or hide defaults to the one that carries the provider.
        if (j.joystickGo == nullptr) j.joystickGo = &self;
      });
  types.provider<StartPosComponent>("StartPosProvider")
      .field("transform", &StartPosComponent::transform)
      .validate([](StartPosComponent& s, SceneObject& self) {
        if (s.transform == nullptr) s.transform = &self.transform();
      });
  types.provider<CameraComponent>("CameraProvider")
      .field("camera", &CameraComponent::camera)
      .validate([](CameraComponent& c, SceneObject& self) {
        // Placed on the camera's own object, the provider needs no fields at all.
        if (c.camera == nullptr) c.camera = &self.transform();
      });
  // Has no fields: being on the object is the whole message, and the marker is what filters look
  // for.
  types.provider<MarkedProvider<MainCameraMarkerTag, MainCameraMarker>>("MainCameraMarkerProvider");
  types.provider<CanvasComponent>("CanvasProvider")
      .field("canvas", &CanvasComponent::canvas)
      .validate([](CanvasComponent& c, SceneObject& self) {
        // This link is to the scene object itself, not to its transform as in the camera
        // providers.
        if (c.canvas == nullptr) c.canvas = &self;
      });
  types.provider<MarkedProvider<SetCameraMarkerTag, SetCameraMarker>>("SetCameraMarkerProvider");
  types.record<Constraint>("Constraint").field("enabled", &Constraint::enabled);
  types.provider<CameraPointComponent>("CameraPointProvider")
      .field("transform", &CameraPointComponent::transform)
      .field("positionConstraint", &CameraPointComponent::positionConstraint)
      .field("lookAtConstraint", &CameraPointComponent::lookAtConstraint)
      .field("minBoatPixels", &CameraPointComponent::minBoatPixels)
      .field("referenceHeight", &CameraPointComponent::referenceHeight)
      .field("lowestHeight", &CameraPointComponent::lowestHeight)
      .validate([](CameraPointComponent& c, SceneObject& self) {
        if (c.transform == nullptr) c.transform = &self.transform();
        // A window is some pixels high, and no bound asks for a boat larger than the window.
        c.referenceHeight = std::clamp(c.referenceHeight, 1.0f, 10000.0f);
        // Uses the height clamped just above as its upper end, so the order of the two lines
        // matters. As that height is at least 1, the range is never upside down: a height of 0
        // becomes 1, and a minimum of 40 pixels then becomes 1 as well.
        c.minBoatPixels = std::clamp(c.minBoatPixels, 0.0f, c.referenceHeight);
        // Only negative heights are changed; there is no upper limit.
        c.lowestHeight = std::max(c.lowestHeight, 0.0f);
      });

  // No validate step here: widget links the scene leaves out stay null, and BoatInitializer tests
  // each one before it writes to it. The same goes for the health and cargo bars.
  types.provider<BoatExpBarComponent>("BoatExpBarProvider")
      .field("expSlider", &BoatExpBarComponent::expSlider)
      .field("textOut", &BoatExpBarComponent::textOut)
      .field("textLvl", &BoatExpBarComponent::textLvl);
  types.provider<BoatHealthBarComponent>("BoatHealthBarProvider")
      .field("bar", &BoatHealthBarComponent::bar)
      .field("textOut", &BoatHealthBarComponent::textOut);
  // Both the waiting time and its running timer are fields, so a scene can set how long the wait
  // is and also where the timer starts.
  types.provider<CargoBarComponent>("CargoBarProvider")
      .field("bar", &CargoBarComponent::bar)
      .field("animator", &CargoBarComponent::animator)
      .field("normalColor", &CargoBarComponent::normalColor)
      .field("fullColor", &CargoBarComponent::fullColor)
      .field("fill", &CargoBarComponent::fill)
      .field("outline", &CargoBarComponent::outline)
      .field("cdTime", &CargoBarComponent::cdTime)
      .field("cdTimer", &CargoBarComponent::cdTimer)
      .field("textOut", &CargoBarComponent::textOut);
  // As with the cargo bar, the timer's starting value can be set as well as its length.
  types.provider<LowCargoSignComponent>("LowCargoSignProvider")
      .field("signPanel", &LowCargoSignComponent::signPanel)
      .field("closeTime", &LowCargoSignComponent::closeTime)
      .field("closeTimer", &LowCargoSignComponent::closeTimer);
  // The component's kind and earned members are left out on purpose of use: they describe catches
  // made during play, so they are not scene data.
  types.provider<CatchedInfoComponent>("CatchedInfoProvider")
      .field("transform", &CatchedInfoComponent::transform)
      .field("timer", &CatchedInfoComponent::timer)
      .field("picture", &CatchedInfoComponent::picture)
      .field("priceOut", &CatchedInfoComponent::priceOut)
      .field("nameOut", &CatchedInfoComponent::nameOut)
      .field("countOut", &CatchedInfoComponent::countOut)
      .validate([](CatchedInfoComponent& c, SceneObject& self) {
        if (c.transform == nullptr) c.transform = &self.transform();
      });
  types.provider<CatchedInfoWindowComponent>("CatchedWindowProvider")
      .field("infoBlocksParent", &CatchedInfoWindowComponent::infoBlocksParent)
      .field("infoBlockPrefab", &CatchedInfoWindowComponent::infoBlockPrefab)
      .field("showTime", &CatchedInfoWindowComponent::showTime)
      .field("blockSpacing", &CatchedInfoWindowComponent::blockSpacing)
      .validate([](CatchedInfoWindowComponent& c, SceneObject& self) {
        // Without a named parent the new blocks are placed under the window's own object.
        if (c.infoBlocksParent == nullptr) c.infoBlocksParent = &self.transform();
      });
  types.provider<FuelUiComponent>("FuelUiProvider")
      .field("currentPercent", &FuelUiComponent::currentPercent)
      .field("warning", &FuelUiComponent::warning)
      .field("warningPercent", &FuelUiComponent::warningPercent);
  types.provider<FuelGaugeComponent>("FuelGaugeProvider")
      .field("fill", &FuelGaugeComponent::fill)
      .field("amberPercent", &FuelGaugeComponent::amberPercent)
      .field("redPercent", &FuelGaugeComponent::redPercent)
      .field("fullColor", &FuelGaugeComponent::fullColor)
      .field("amberColor", &FuelGaugeComponent::amberColor)
      .field("redColor", &FuelGaugeComponent::redColor)
      .validate([](FuelGaugeComponent& g, SceneObject&) {
        // Percents of a tank; red is the later, lower band.
        g.amberPercent = std::clamp(g.amberPercent, 0.0f, 100.0f);
        // Limited by amber, which has just been clamped, so red can never start above it: amber 30
        // with red 40 gives red 30, and amber 120 with red 150 gives 100 for both.
        g.redPercent = std::clamp(g.redPercent, 0.0f, g.amberPercent);
      });
  types.provider<DamageUiComponent>("DamageUiProvider")
      .field("ui", &DamageUiComponent::ui)
      .field("canvasGroup", &DamageUiComponent::canvasGroup);

  // From here on the entries are behaviours that find the boat, the globals or the wallets
  // themselves. Apart from this counter, each one uses the widget of its own object when no panel
  // is named.
  types.behaviour<WalletCounter>("WalletCounter")
      .field("mainText", &WalletCounter::mainText)
      .field("onBoardText", &WalletCounter::onBoardText);
  // pulseScale is the growth above full size, so 0.1 throbs between 1 and 1.1; the arrow to the
  // base swings twice as far.
  types.behaviour<HoldFullNotice>("HoldFullNotice")
      .field("panel", &HoldFullNotice::panel)
      .field("pulsesPerSecond", &HoldFullNotice::pulsesPerSecond)
      .field("pulseScale", &HoldFullNotice::pulseScale);
  // The two numbers make the prompt come earlier in different ways: slack multiplies the travel
  // time home, marginSeconds is added to it.
  types.behaviour<FuelReturnPrompt>("FuelReturnPrompt")
      .field("panel", &FuelReturnPrompt::panel)
      .field("slack", &FuelReturnPrompt::slack)
      .field("marginSeconds", &FuelReturnPrompt::marginSeconds);
  // showTime starts the countdown and also divides it to get the banner's progress, so it has to
  // be above 0.
  types.behaviour<LevelUpBanner>("LevelUpBanner")
      .field("panel", &LevelUpBanner::panel)
      .field("levelText", &LevelUpBanner::levelText)
      .field("showTime", &LevelUpBanner::showTime);
  // The counter and the target are paths and not direct links because their scenes may load after
  // this one; the behaviour looks them up while it runs. The number of coins is read when it
  // starts, which is when their widgets are made. flightTime is a divisor and has to be above 0.
  types.behaviour<SaleFeedback>("SaleFeedback")
      .field("panel", &SaleFeedback::panel)
      .field("amountText", &SaleFeedback::amountText)
      .field("counterPath", &SaleFeedback::counterPath)
      .field("targetPath", &SaleFeedback::targetPath)
      .field("coinSprite", &SaleFeedback::coinSprite)
      .field("coins", &SaleFeedback::coins)
      .field("flightTime", &SaleFeedback::flightTime);
  // savedKey is the name under which the finished hint is remembered. With a different key,
  // players who have already steered see the hint again.
  types.behaviour<SteerHint>("SteerHint")
      .field("panel", &SteerHint::panel)
      .field("hand", &SteerHint::hand)
      .field("doneDistance", &SteerHint::doneDistance)
      .field("sweep", &SteerHint::sweep)
      .field("savedKey", &SteerHint::savedKey);

  // Registered as a system although its update is empty: its work is done in onAwake, which gives
  // the boat the marker that the screen pieces wait for.
  ecs::SystemRegistry::add<BoatInitializer>("BoatInitializer");
  ecs::SystemRegistry::add<BoatControllerSystem>("BoatControllerSystem");
  ecs::SystemRegistry::add<BoatSizeSystem>("BoatSizeSystem");
  ecs::SystemRegistry::add<SetCanvasCameraSystem>("SetCanvasCameraSystem");
  ecs::SystemRegistry::add<CameraRangeSystem>("CameraRangeSystem");
  ecs::SystemRegistry::add<BoatHealthSystem>("BoatHealthSystem");
  ecs::SystemRegistry::add<BoatLevelSystem>("BoatLevelSystem");
  ecs::SystemRegistry::add<BoatCargoSystem>("BoatCargoSystem");
  ecs::SystemRegistry::add<UiUpdateSystem>("UiUpdateSystem");
  ecs::SystemRegistry::add<InfoWindowSystem>("InfoWindowSystem");
  ecs::SystemRegistry::add<FuelUiSystem>("FuelUiSystem");
}

}  // namespace dh::game
