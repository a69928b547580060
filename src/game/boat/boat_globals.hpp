#pragma once
// The shared globals the boat's systems read, looked up by their names in the scene.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/globals.hpp"
#include "ecs/world.hpp"

namespace dh::game {

using FloatVariable = ecs::GlobalVariable<float>;
using FloatListVariable = ecs::GlobalVariable<std::vector<float>>;
using FlagVariable = ecs::GlobalVariable<bool>;
using FloatEvent = ecs::GlobalEvent<float>;
using TextEvent = ecs::GlobalEvent<std::string>;

// A global the scene must declare; a missing one or one of another kind is a scene fault.
template <class G>
G& requiredGlobal(ecs::World& world, std::string_view name) {
  auto* g = dynamic_cast<G*>(world.globals().findByName(name));
  if (g == nullptr)
    throw std::invalid_argument("the scene declares no global \"" + std::string(name) + "\" of the kind needed");
  return *g;
}

// A global that may be absent (a booster whose owner is not in the scene reads as off).
template <class G>
G* optionalGlobal(ecs::World& world, std::string_view name) {
  return dynamic_cast<G*>(world.globals().findByName(name));
}

inline bool flagOn(const FlagVariable* flag) { return flag != nullptr && flag->value(); }

}  // namespace dh::game
