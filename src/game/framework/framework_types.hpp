#pragma once
// Everything the presentation framework offers scene files: binders, windows, widget records and
// behaviours, the translator, settings, sound, haptics and timers.
namespace dh {
class SceneTypes;
}

namespace dh::game {

void registerFrameworkTypes(SceneTypes& types);

}  // namespace dh::game
