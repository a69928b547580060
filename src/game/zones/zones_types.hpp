#pragma once
namespace dh {
class SceneTypes;
}

namespace dh::game {

// Gates, level zones, the winter trigger and the structures' floating buttons: their providers and
// systems (GatesSystem, ZoneSystem, StructureDisplayButtonSystem).
void registerZonesTypes(SceneTypes& types);

}  // namespace dh::game
