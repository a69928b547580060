#pragma once
// A fish record as the cargo list saves it: every saved field as a member named after it, in
// declared order (the colour from the spawner and the two model objects are not saved).
#include <string_view>

#include "game/fish/fish_component.hpp"
#include "game/state/saved_json.hpp"

namespace dh::game {

[[nodiscard]] saved_json::Json fishToJson(const FishComponent& fish);
// Members the record lacks keep their defaults; `at` names the record in error messages.
[[nodiscard]] FishComponent fishFromJson(const saved_json::Json& json, std::string_view at);

}  // namespace dh::game
