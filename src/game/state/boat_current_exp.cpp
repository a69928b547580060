#include "game/state/boat_current_exp.hpp"

#include <limits>
#include <optional>

#include "engine/core/key_value_store.hpp"
#include "engine/core/number_text.hpp"
#include "engine/core/saved_value.hpp"
#include "game/state/saveable_variable.hpp"
#include "game/state/saved_json.hpp"

namespace dh::game {

namespace {

// The legacy integer, or nothing when its text is not one: the value is then kept aside (and left
// under its key) so that nothing is lost, and the merge goes on without it. Held as an integer, it
// is one. A negative count of experience is no experience.
std::optional<int> readLegacy(const std::string& key) {
  const std::optional<StoreValue> held = store().value(key);
  if (!held) return 0;
  std::optional<int> value;
  if (const auto* number = std::get_if<std::int32_t>(&*held))
    value = *number;
  else if (const auto* text = std::get_if<std::string>(&*held))
    value = parseInt(*text, Culture::invariant());
  if (!value) {
    saved::keepAside(key, *held, "not a whole number");
    return std::nullopt;
  }
  if (*value < 0) {
    saved::keepAside(key, *held, "a negative experience");
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string BoatCurrentExp::legacyKey() {
  return ecs::savedGlobalKey(legacyIdentifier);
}

BoatCurrentExp::BoatCurrentExp(std::string name, std::string_view identifier, float initialValue, bool saved)
    : ecs::GlobalVariable<float>(std::move(name), identifier, initialValue, saved) {
  setCheck([](float& exp) { return saved::checkRange(exp, 0.0f, std::numeric_limits<float>::max(), 0.0f); });
}

std::string BoatCurrentExp::toText(const float& value) const {
  return formatFloatG7(value, Culture::invariant());
}

float BoatCurrentExp::fromText(std::string_view text) const {
  const std::string key = legacyKey();
  const int legacy = readLegacy(key).value_or(0);
  const std::optional<float> saved = parseFloat(text, Culture::invariant());
  if (!saved) throw saved_json::FormError("boat experience: not a number");
  if (legacy != 0) {
    store().setString(key, "0");
    return *saved + static_cast<float>(legacy);
  }
  return *saved;
}

void ExpValueFixer::Start() {
  const std::string key = BoatCurrentExp::legacyKey();
  if (exp == nullptr) return;
  // The variable's first read merges a nonzero legacy integer itself and leaves "0" under the key;
  // reading the key before that would count the legacy experience twice.
  const float current = exp->value();
  if (!store().hasKey(key)) return;
  const std::optional<int> legacy = readLegacy(key);
  if (!legacy) return;
  exp->setValue(current + static_cast<float>(*legacy));
  store().deleteKey(key);
}

}  // namespace dh::game
