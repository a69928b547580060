// The phrase file: any text builds a table (short lines are skipped and named), and a lookup of
// any text in any language returns without reading past a row.
#include <string>
#include <string_view>

#include "fuzz_targets.hpp"
#include "game/framework/translator.hpp"

namespace dh::fuzz {

void fuzzPhrases(const std::uint8_t* data, std::size_t size) {
  prepare();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  game::Translator::Reset();
  game::Translator::InitializeFromText(text, "fuzz.txt");
  // Every field of the first rows, and a few texts that are none, looked up in every language.
  std::size_t start = text.find('\n');
  for (int row = 0; row < 4 && start != std::string_view::npos; ++row) {
    const std::size_t end = text.find('\n', start + 1);
    const std::string_view line =
        text.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    for (int lang = -2; lang < 6; ++lang) {
      (void)game::Translator::Translate(line.substr(0, line.find('~')), lang);
      (void)game::Translator::Translate(line, lang);
    }
    start = end;
  }
  (void)game::Translator::Translate("", 0);
  (void)game::Translator::Translate("no such phrase", 3);
  game::Translator::Reset();
}

}  // namespace dh::fuzz
