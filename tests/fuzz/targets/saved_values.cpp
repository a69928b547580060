// The small saved texts: the boat's experience (with its legacy key), the fixed keys of
// SaveableVariable, the flags and doubles kept directly in the store, and the framework's text
// forms of global values (numbers, flags, lists). The first byte picks the reader.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/text_form.hpp"
#include "engine/core/key_value_store.hpp"
#include "fuzz_targets.hpp"
#include "game/state/boat_current_exp.hpp"
#include "game/state/player_prefs_extension.hpp"
#include "game/state/saveable_variable.hpp"

namespace dh::fuzz {

namespace {

template <class T>
void textForm(std::string_view text) {
  T value{};
  try {
    value = ecs::TextForm<T>::read(text);
  } catch (const ecs::TextFormError&) {
    return;
  }
  const std::string written = ecs::TextForm<T>::write(value);
  (void)ecs::TextForm<T>::read(written);  // the writer's text must read back
}

template <class T>
void saveable(std::string_view text) {
  store().setString("fuzz.value", text);
  game::SaveableVariable<T> variable("fuzz.value", T{});
  const T value = variable.value();
  game::SaveableVariable<T> writer("fuzz.written", T{});
  writer.setValue(value);
  game::SaveableVariable<T> reader("fuzz.written", T{});
  (void)reader.value();
}

}  // namespace

void fuzzSavedValues(const std::uint8_t* data, std::size_t size) {
  prepare();
  if (size == 0) return;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 12) {
    case 0: {
      static const game::BoatCurrentExp exp("exp", "00000000000000000000000000000001", 0.0f, false);
      // Half the inputs also carry a legacy integer text, as an old save would.
      if (data[0] & 0x80)
        store().setString(game::BoatCurrentExp::legacyKey(), std::string(text.substr(0, 12)));
      try {
        const float v = exp.fromText(text);
        (void)exp.fromText(exp.toText(v));
      } catch (const std::runtime_error&) {
        // A text that is not a number is refused (the global keeps its value and the text aside).
      }
      break;
    }
    case 1:
      saveable<int>(text);
      break;
    case 2:
      saveable<double>(text);
      break;
    case 3:
      store().setString("fuzz.double", text);
      (void)game::PlayerPrefsExtensions::GetDouble("fuzz.double");
      break;
    case 4:
      textForm<int>(text);
      break;
    case 5:
      textForm<long long>(text);
      break;
    case 6:
      textForm<unsigned>(text);
      break;
    case 7:
      textForm<float>(text);
      break;
    case 8:
      textForm<double>(text);
      break;
    case 9:
      textForm<bool>(text);
      break;
    case 10:
      textForm<std::vector<int>>(text);
      break;
    case 11:
      textForm<std::vector<float>>(text);
      break;
  }
  store().deleteAll();
}

}  // namespace dh::fuzz
