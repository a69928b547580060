#pragma once
// Every text the game shows is English in code and scenes and passes through Translate when shown.
// Until the phrase table is loaded, Translate returns the text unchanged.
#include <string>
#include <string_view>

namespace dh::game {

class Translator {
 public:
  // `langIdx` -2 means the current language.
  [[nodiscard]] static std::string Translate(std::string_view text, int langIdx = -2);
};

}  // namespace dh::game
