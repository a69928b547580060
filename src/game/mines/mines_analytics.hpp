#pragma once
// Where the mines, exchangers and crystal goods report their analytics events: the same hook as the
// upgrades' (the analytics layer sets it), with a trace line either way.
#include <string_view>

namespace dh::game {

void reportMinesEvent(std::string_view event, std::string_view key, std::string_view value);

}  // namespace dh::game
