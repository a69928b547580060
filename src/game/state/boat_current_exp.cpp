#include "game/state/boat_current_exp.hpp"

#include "engine/core/key_value_store.hpp"
#include "engine/core/number_text.hpp"
#include "game/state/saveable_variable.hpp"
#include "game/state/saved_json.hpp"

namespace dh::game {

namespace {

// The legacy integer, or 0 when its text is not one: the text is kept aside so that nothing is lost
// and the merge goes on with what can be read.
int readLegacy(const std::string& key, const std::string& text) {
  if (auto value = parseInt(text, Culture::invariant())) return *value;
  keepUnreadableStoredText(key, text, "not a whole number");
  return 0;
}

}  // namespace

std::string BoatCurrentExp::legacyKey() { return ecs::savedGlobalKey(legacyIdentifier); }

BoatCurrentExp::BoatCurrentExp(std::string name, std::string_view identifier, float initialValue, bool saved)
    : ecs::GlobalVariable<float>(std::move(name), identifier, initialValue, saved) {}

std::string BoatCurrentExp::toText(const float& value) const { return formatFloatG7(value, Culture::invariant()); }

float BoatCurrentExp::fromText(std::string_view text) const {
  const std::string key = legacyKey();
  const int legacy = readLegacy(key, store().getString(key, "0"));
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
  if (exp == nullptr || !store().hasKey(key)) return;
  const int legacy = readLegacy(key, store().getString(key));
  exp->setValue(exp->value() + static_cast<float>(legacy));
  store().deleteKey(key);
}

}  // namespace dh::game
