#pragma once
// Registers everything the winter folder offers to scenes: the temperature map, the thermometer,
// the frost overlay, the campfires and the upgrade panel, and the winter's systems.
namespace dh {
class SceneTypes;
}

namespace dh::game {
void registerWinterTypes(SceneTypes& types);
}
