/*
 * Binds names to the component types, fields, behaviours and systems of the zones code. The one
 * public function registers the structure names, then the providers and behaviours with their
 * fields, then the systems in a separate registry. Where a provider has a validate callback, it
 * fills links that are still null from the object holding the component, so a link that is already
 * set wins. The gate's callback goes further and derives the save number of buy gates from their
 * place in the scene.
 */
#include "game/zones/zones_types.hpp"

#include <algorithm>

#include "ecs/system_registry.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/zones/gates_system.hpp"
#include "game/zones/structure_display_button_system.hpp"
#include "game/zones/world_parts.hpp"
#include "game/zones/zone_components.hpp"
#include "game/zones/zone_system.hpp"
#include "game/zones/zone_type_provider.hpp"

namespace dh::game {

namespace {
// A buy gate's number is its place among its parent's children, so the buy gates of the sea keep
// their saved purchases as long as new ones are added at the end of their parent.
void numberBuyGate(GateComponent& gate, SceneObject& self) {
  // A gate without a BuyTypeMarker provider on the same object keeps the saveId it was given
  // through its field.
  if (self.behaviour<Provider<BuyTypeMarker>>() == nullptr) return;
  const SceneObject* parent = self.parent();
  if (parent == nullptr) return;
  const auto children = parent->transform().children();
  // The search compares addresses and counts all the parent's children, gates or not: with a sign
  // first and two buy gates after it, the gates get 1 and 2. Moving a sibling from behind a gate
  // to in front of it therefore changes the gate's number.
  const auto at = std::find(children.begin(), children.end(), &self.transform());
  // This replaces a saveId set through the field, so a number written by hand on a buy gate with a
  // parent has no effect.
  if (at != children.end()) gate.saveId = static_cast<std::int32_t>(at - children.begin());
}

// A transform without children gives null, so a barrier filled from here can stay null and its
// users have to check, as ZoneSystem does.
Transform* firstChild(Transform& t) { return t.children().empty() ? nullptr : t.children().front(); }
}  // namespace

// The registered names stand apart from the C++ identifiers: GateComponent goes by "GateProvider".
// Renaming a type or member leaves its string as it was, and changing a string changes the name
// the type is known by.
void registerZonesTypes(SceneTypes& types) {
  // Each name is paired with its enumerator by hand, so reordering the enum does not shift the
  // names, but a new structure needs its own pair here.
  types.enumeration<Structures>("Structures", {{"Base", Structures::Base},
                                               {"Bank", Structures::Bank},
                                               {"Bots", Structures::Bots},
                                               {"BlackMarket", Structures::BlackMarket},
                                               {"Mines", Structures::Mines},
                                               {"Exchanger", Structures::Exchanger},
                                               {"GreenMarket", Structures::GreenMarket},
                                               {"BossWeaknesses", Structures::BossWeaknesses},
                                               {"Campfire", Structures::Campfire},
                                               {"WinterShop", Structures::WinterShop},
                                               {"MedalShop", Structures::MedalShop}});
  types.provider<GateComponent>("GateProvider")
      .field("infoWindowPrefab", &GateComponent::infoWindowPrefab)
      .field("transform", &GateComponent::transform)
      .field("fog", &GateComponent::fog)
      .field("showDistance", &GateComponent::showDistance)
      .field("requiredLevel", &GateComponent::requiredLevel)
      .field("cost", &GateComponent::cost)
      .field("openTime", &GateComponent::openTime)
      .field("saveId", &GateComponent::saveId)
      .field("text1", &GateComponent::text1)
      .field("text2", &GateComponent::text2)
      .field("barrier", &GateComponent::barrier)
      .field("openEffect", &GateComponent::openEffect)
      .validate([](GateComponent& g, SceneObject& self) {
        // The transform comes first because the barrier is looked up through it. If the field
        // already names another object, the barrier defaults to that object's first child, not to
        // a child of self.
        if (g.transform == nullptr) g.transform = &self.transform();
        if (g.barrier == nullptr) g.barrier = firstChild(*g.transform);
        // Numbering uses self and not g.transform, so the gate's place is that of the object
        // carrying the provider, wherever its transform link points.
        numberBuyGate(g, self);
      });
  // It has no fields: its presence on an object is what numberBuyGate looks for.
  types.provider<BuyTypeMarker>("BuyTypeProvider");
  types.provider<GateInfoComponent>("GateInfoProvider")
      .field("transform", &GateInfoComponent::transform)
      .field("minLevelBar", &GateInfoComponent::minLevelBar)
      .field("mainWindowOut", &GateInfoComponent::mainWindowOut)
      .field("priceOut", &GateInfoComponent::priceOut)
      .field("iconCurrency", &GateInfoComponent::iconCurrency)
      .field("levelMinOut", &GateInfoComponent::levelMinOut)
      .field("buyButton", &GateInfoComponent::buyButton)
      .validate([](GateInfoComponent& g, SceneObject& self) {
        // The default here is the widget of the object's WidgetPart, not the object's own
        // transform as for the gates; without such a part the link stays null.
        if (g.transform == nullptr)
          if (auto* part = self.part<WidgetPart>()) g.transform = part->widget();
      });
  types.provider<GatesCanvasComponent>("GatesCanvasProvider")
      .field("transform", &GatesCanvasComponent::transform)
      .validate([](GatesCanvasComponent& c, SceneObject& self) {
        if (c.transform == nullptr) c.transform = &self.transform();
      });
  types.provider<ZoneComponent>("ZoneProvider")
      .field("transform", &ZoneComponent::transform)
      .field("levelSign", &ZoneComponent::levelSign)
      .field("circleComponent", &ZoneComponent::circleComponent)
      .field("requiredLevel", &ZoneComponent::requiredLevel)
      .field("radius", &ZoneComponent::radius)
      .field("barrier", &ZoneComponent::barrier)
      .validate([](ZoneComponent& z, SceneObject& self) {
        // ZoneSystem skips a zone whose transform is null and measures the circle from it, so by
        // default the circle is centred on the object itself. The two sign links get no default: a
        // zone without them simply shows no text.
        if (z.transform == nullptr) z.transform = &self.transform();
        if (z.barrier == nullptr) z.barrier = firstChild(*z.transform);
      });
  // There is no validate callback, so nothing is derived from the object for this component.
  types.provider<FloatingButton>("FloatingButtonProvider")
      .field("structure", &FloatingButton::structure)
      .field("offset", &FloatingButton::offset)
      .field("speed", &FloatingButton::speed);
  types.provider<FloatingButtonTarget>("FloatingButtonTargetProvider")
      .field("structure", &FloatingButtonTarget::structure)
      .field("transform", &FloatingButtonTarget::transform)
      .validate([](FloatingButtonTarget& t, SceneObject& self) {
        if (t.transform == nullptr) t.transform = &self.transform();
      });
  // It registers no fields because it needs none: it builds its boat filter itself on a player
  // contact.
  types.behaviour<ZoneTypeProvider>("ZoneTypeProvider");
  types.behaviour<BuildingAlphaDetech>("BuildingAlphaDetech");
  // These names start with a capital, unlike the other field names here, and match the members'
  // spelling.
  types.provider<EnableBehaviourComponent>("EnableBehaviourProvider")
      .field("Behaviour", &EnableBehaviourComponent::Behaviour)
      .field("EnableEvents", &EnableBehaviourComponent::EnableEvents)
      .field("DisableEvents", &EnableBehaviourComponent::DisableEvents);
  types.provider<ParticleSystemComponent>("ParticleSystemProvider")
      .field("particleSystem", &ParticleSystemComponent::particleSystem)
      .validate([](ParticleSystemComponent& p, SceneObject& self) {
        // The emitter is looked for on the same object; if that finds none, the link stays null.
        if (p.particleSystem == nullptr) p.particleSystem = self.part<ParticleEmitter>();
      });
  types.provider<ParticleSystemSetForceFieldMarker>("ParticleSystemSetForceFieldMarkerProvider");
  types.behaviour<SelfDestroy>("SelfDestroy").field("button", &SelfDestroy::button).field("after", &SelfDestroy::after);
  // Systems go to the ecs registry through static calls and not into types, so they are registered
  // whichever SceneTypes is passed in.
  ecs::SystemRegistry::add<GatesSystem>("GatesSystem");
  ecs::SystemRegistry::add<ZoneSystem>("ZoneSystem");
  ecs::SystemRegistry::add<StructureDisplayButtonSystem>("StructureDisplayButtonSystem");
  ecs::SystemRegistry::add<EnableBehaviourSystem>("EnableBehaviourSystem");
  ecs::SystemRegistry::add<ParticleSystemForceFieldInitializer>("ParticleSystemForceFieldInitializer");
}

}  // namespace dh::game
