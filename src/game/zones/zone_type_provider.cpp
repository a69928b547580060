/*
 * Turns trigger contacts of objects tagged "Player" into a winter flag and a snow effect on the
 * first boat the filter yields, not on one looked up from the touching object.
 */
#include "game/zones/zone_type_provider.hpp"

#include "ecs/world.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/boat/boat_component.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

void ZoneTypeProvider::onTriggerStay(SceneObject& other) {
  if (other.tag == "Player") setInWinter(true);
}

void ZoneTypeProvider::onTriggerExit(SceneObject& other) {
  if (other.tag == "Player") setInWinter(false);
}

// No earlier state is kept, so each stay call sets the flag and calls play() again.
void ZoneTypeProvider::setInWinter(bool inside) {
  ecs::World* w = graph().world();
  if (w == nullptr) return;
  if (!boats_.valid()) boats_ = w->filter().with<BoatComponent, InitializedMarker, ActiveMarker>().build();
  // Without an initialised, active boat the call changes nothing.
  if (boats_.empty()) return;
  BoatComponent& boat = w->get<BoatComponent>(boats_.first());
  boat.inWinterZone = inside;
  if (boat.snowEffect == nullptr) return;
  if (inside) {
    boat.snowEffect->play();
  } else {
    boat.snowEffect->stop();
  }
}

}  // namespace dh::game
