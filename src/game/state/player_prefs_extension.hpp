#pragma once
// Flags and doubles kept directly in the device store.
#include <string_view>

namespace dh {
class Culture;
}

namespace dh::game {

struct PlayerPrefsExtension {
  static void SetBool(std::string_view name, bool booleanValue);
  // An absent key reads as 0, so false.
  [[nodiscard]] static bool GetBool(std::string_view name);
  [[nodiscard]] static bool GetBool(std::string_view name, bool defaultValue);
};

// Doubles as text in the device's current number culture (not the invariant one): a text written
// under one culture may not read back under another.
struct PlayerPrefsExtensions {
  static void SetDouble(std::string_view key, double value);
  // The same with the culture looked up once by a caller that saves many values in a frame.
  static void SetDouble(std::string_view key, double value, const Culture& culture);
  // An absent key reads as "0". A text that does not read as a number gives 0, with an error in the
  // log and the text kept under key + ".bad".
  [[nodiscard]] static double GetDouble(std::string_view key);
};

}  // namespace dh::game
