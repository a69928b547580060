/*
 * Chooses the decimal and group separators for number texts. A name is looked up by named() in a
 * fixed table, and fromLocale() strips a locale string down to such a name. Two function-local
 * statics hold the state: an optional override and the culture taken from the environment;
 * current() prefers the override. Both are plain shared data without locks, so changes must not
 * run alongside reads from other threads.
 */
#include "engine/core/culture.hpp"

#include <array>
#include <cstdlib>
#include <stdexcept>

namespace dh {
namespace {

struct KnownCulture {
  std::string_view name;
  char decimalSeparator;
  char groupSeparator;
};

// The first entry of each language is the one a bare language name or an unlisted region takes.
constexpr std::array knownCultures{
    KnownCulture{"en-US", '.', ','}, KnownCulture{"en-GB", '.', ','},  KnownCulture{"en-AU", '.', ','},
    KnownCulture{"en-CA", '.', ','}, KnownCulture{"en-IN", '.', ','},  KnownCulture{"en-ZA", ',', ' '},
    KnownCulture{"de-DE", ',', '.'}, KnownCulture{"de-AT", ',', ' '},  KnownCulture{"de-CH", '.', '\''},
    KnownCulture{"fr-FR", ',', ' '}, KnownCulture{"fr-BE", ',', ' '},  KnownCulture{"fr-CA", ',', ' '},
    KnownCulture{"fr-CH", ',', ' '}, KnownCulture{"ru-RU", ',', ' '},  KnownCulture{"uk-UA", ',', ' '},
    KnownCulture{"es-ES", ',', '.'}, KnownCulture{"es-MX", '.', ','},  KnownCulture{"es-AR", ',', '.'},
    KnownCulture{"it-IT", ',', '.'}, KnownCulture{"it-CH", '.', '\''}, KnownCulture{"pt-BR", ',', '.'},
    KnownCulture{"pt-PT", ',', ' '}, KnownCulture{"nl-NL", ',', '.'},  KnownCulture{"nl-BE", ',', '.'},
    KnownCulture{"pl-PL", ',', ' '}, KnownCulture{"cs-CZ", ',', ' '},  KnownCulture{"sk-SK", ',', ' '},
    KnownCulture{"hu-HU", ',', ' '}, KnownCulture{"ro-RO", ',', '.'},  KnownCulture{"bg-BG", ',', ' '},
    KnownCulture{"el-GR", ',', '.'}, KnownCulture{"tr-TR", ',', '.'},  KnownCulture{"sv-SE", ',', ' '},
    KnownCulture{"da-DK", ',', '.'}, KnownCulture{"nb-NO", ',', ' '},  KnownCulture{"fi-FI", ',', ' '},
    KnownCulture{"id-ID", ',', '.'}, KnownCulture{"vi-VN", ',', '.'},  KnownCulture{"ja-JP", '.', ','},
    KnownCulture{"zh-CN", '.', ','}, KnownCulture{"zh-TW", '.', ','},  KnownCulture{"ko-KR", '.', ','},
    KnownCulture{"th-TH", '.', ','}, KnownCulture{"hi-IN", '.', ','},  KnownCulture{"he-IL", '.', ','},
};

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Ignores ASCII case and treats '_' and '-' as the same character, so "de_de" matches "de-DE".
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '_' ? '-' : lower(a[i]);
    const char y = b[i] == '_' ? '-' : lower(b[i]);
    if (x != y) return false;
  }
  return true;
}

// False for an empty text as well, and for anything outside ASCII letters.
bool isLetters(std::string_view s) {
  for (char c : s)
    if (lower(c) < 'a' || lower(c) > 'z') return false;
  return !s.empty();
}

Culture make(std::string name, const KnownCulture& k) {
  return Culture{std::move(name), k.decimalSeparator, k.groupSeparator};
}

std::optional<Culture>& override() {
  static std::optional<Culture> culture;
  return culture;
}

// An empty variable counts as unset and the search goes on. The view points into the environment
// itself, so it must be used before the variables change.
std::string_view localeFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return {};
}

}  // namespace

const Culture& Culture::invariant() {
  static const Culture culture{};
  return culture;
}

std::optional<Culture> Culture::named(std::string_view name) {
  if (name.empty() || sameName(name, "invariant")) return invariant();
  // A full match returns the table's spelling of the name, not the caller's.
  for (const KnownCulture& k : knownCultures)
    if (sameName(name, k.name)) return make(std::string(k.name), k);
  const std::size_t dash = name.find_first_of("-_");
  const std::string_view language = name.substr(0, dash);
  const std::string_view region = dash == std::string_view::npos ? std::string_view{} : name.substr(dash + 1);
  if (language.size() != 2 || !isLetters(language)) return std::nullopt;
  // Once a separator is present, a region of two or three letters must follow: "de-" is refused
  // although "de" is accepted.
  if (dash != std::string_view::npos && (region.size() < 2 || region.size() > 3 || !isLetters(region)))
    return std::nullopt;
  // Takes the first row of the language for its separators but keeps the requested region: "DE_lu"
  // becomes "de-LU" with the ',' and '.' of de-DE. This is why the order of rows matters.
  for (const KnownCulture& k : knownCultures) {
    if (!sameName(language, k.name.substr(0, 2))) continue;
    std::string canonical{lower(language[0]), lower(language[1])};
    if (!region.empty()) {
      canonical += '-';
      for (char c : region) canonical += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return make(std::move(canonical), k);
  }
  return std::nullopt;
}

Culture Culture::fromLocale(std::string_view locale) {
  // "language_REGION.codeset@modifier": the codeset and modifier say nothing about numbers.
  const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return invariant();
  // "C.UTF-8" has already become "C" and returned above; what reaches this line and is unknown
  // falls back instead of failing.
  return named(base).value_or(invariant());
}

namespace {

Culture& environmentCulture() {
  static Culture culture = Culture::fromLocale(localeFromEnvironment());
  return culture;
}

}  // namespace

// The reference points at shared state: refresh() changes the environment culture in place, and
// resetCurrent() destroys the override, so copy the culture to keep it.
const Culture& Culture::current() {
  if (const std::optional<Culture>& set = override()) return *set;
  return environmentCulture();
}

void Culture::refresh() {
  environmentCulture() = fromLocale(localeFromEnvironment());
}

void Culture::setCurrent(std::string_view name) {
  // The name is resolved before the override is touched, so an unknown one throws and leaves the
  // old setting. An empty name sets the invariant culture as the override; it does not clear it.
  std::optional<Culture> culture = named(name);
  if (!culture) throw std::invalid_argument("unknown culture \"" + std::string(name) + "\"");
  override() = std::move(culture);
}

void Culture::resetCurrent() {
  override().reset();
  refresh();
}

}  // namespace dh
