#pragma once
// The boat's experience towards the next level, and the merge of the integer experience that older
// versions kept under a key of their own.
#include <string>
#include <string_view>

#include "ecs/global_variable.hpp"

namespace dh::game {

class BoatCurrentExp : public ecs::GlobalVariable<float> {
 public:
  struct FloatWrapper {
    float value = 0.0f;
  };

  // The identifier of the integer experience older versions saved.
  static constexpr std::string_view legacyIdentifier = "d0da6687be02433ba26226e863b71de2";
  [[nodiscard]] static std::string legacyKey();

  BoatCurrentExp(std::string name, std::string_view identifier, float initialValue = 0.0f, bool saved = true);

  // At most 7 significant digits in the invariant culture: a larger experience loses its last digits
  // when saved, as it always has.
  [[nodiscard]] std::string toText(const float& value) const override;
  // Adds a nonzero legacy integer to the saved float and sets the legacy key to "0".
  [[nodiscard]] float fromText(std::string_view text) const override;
};

// When it starts, adds the legacy integer experience (if its key exists) to the variable, notifying
// its subscribers, and deletes the legacy key.
struct ExpValueFixer {
  BoatCurrentExp* exp = nullptr;
  void Start();
};

}  // namespace dh::game
