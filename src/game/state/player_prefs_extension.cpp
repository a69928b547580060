#include "game/state/player_prefs_extension.hpp"

#include <string>

#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"
#include "game/state/saveable_variable.hpp"

namespace dh::game {

void keepUnreadableStoredText(std::string_view key, std::string_view text, std::string_view reason) {
  const std::string backup = std::string(key) + ".bad";
  log::error("stored value under key {} cannot be read ({}); using its default, the text is kept under {}",
             key, reason, backup);
  store().setString(backup, text);
}

void PlayerPrefsExtension::SetBool(std::string_view name, bool booleanValue) {
  store().setInt(name, booleanValue ? 1 : 0);
}

bool PlayerPrefsExtension::GetBool(std::string_view name) {
  return store().getInt(name, 0) == 1;
}

bool PlayerPrefsExtension::GetBool(std::string_view name, bool defaultValue) {
  if (!store().hasKey(name)) return defaultValue;
  return store().getInt(name) == 1;
}

void PlayerPrefsExtensions::SetDouble(std::string_view key, double value) {
  store().setString(key, formatRoundTrip(value, Culture::current()));
}

double PlayerPrefsExtensions::GetDouble(std::string_view key) {
  const std::string text = store().getString(key, "0");
  if (auto value = parseDouble(text, Culture::current())) return *value;
  keepUnreadableStoredText(key, text, "not a number in the current culture");
  return 0.0;
}

}  // namespace dh::game
