#include "game/framework/translator.hpp"

namespace dh::game {

std::string Translator::Translate(std::string_view text, int /*langIdx*/) { return std::string(text); }

}  // namespace dh::game
