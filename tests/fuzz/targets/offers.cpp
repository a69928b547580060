// The offers' readers of saved values: a crystal button's unlock time and uses left under keys that
// hold any kind of value, the ad service's saved choice, the rating prompt's thresholds and the ad
// request's saved form. What is read must pass its check, and a refused value must be aside as it
// was. The first byte picks the reader, the second the kind of the stored value.
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/store_value.hpp"
#include "fuzz_targets.hpp"
#include "game/ads/ads_components.hpp"
#include "game/offers/rewarded_hard_currency.hpp"
#include "game/rating/rate_us_system.hpp"

namespace dh::fuzz {

namespace {

// The same kind and bits (a NaN kept aside is the NaN it was).
bool same(const StoreValue& a, const StoreValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a)) return sameStoreValue(b, *f);
  return a == b;
}

void mustBeAside(const std::string& key, const StoreValue& original) {
  const std::optional<StoreValue> aside = store().value(key + ".bad");
  if (!aside || !same(*aside, original)) __builtin_trap();
}

}  // namespace

void fuzzOffers(const std::uint8_t* data, std::size_t size) {
  prepare();
  if (size < 2) return;
  const std::uint8_t reader = data[0];
  const StoreValue held = storeValueOf(data[1], data + 2, size - 2);
  KeyValueStore& s = store();
  s.deleteAll();
  switch (reader % 5) {
    case 0: {
      constexpr std::int64_t now = 1'700'000'000;
      const std::int32_t cooldown = static_cast<std::int32_t>(reader) * 60;
      s.setValue("offer", held);
      const std::int32_t t = game::readUnlockTime("offer", cooldown, now);
      if (t > now + cooldown) __builtin_trap();
      if (t == 0 && !(std::holds_alternative<std::int32_t>(held) && std::get<std::int32_t>(held) == 0))
        mustBeAside("offer", held);
      break;
    }
    case 1: {
      const std::int32_t count = reader % 7;
      s.setValue("offercurrentCount", held);
      const std::int32_t n = game::readUsesLeft("offer", count);
      if (n < 0 || n > count) __builtin_trap();
      if (!std::holds_alternative<std::int32_t>(held) || std::get<std::int32_t>(held) != n)
        mustBeAside("offercurrentCount", held);
      break;
    }
    case 2: {
      s.setValue("adService", held);
      const ads::AdServiceKind kind = app::chosenAdService(ads::AdServiceKind::none);
      const std::string* text = std::get_if<std::string>(&held);
      if (text == nullptr || !ads::parseAdServiceKind(*text)) {
        if (kind != ads::AdServiceKind::none) __builtin_trap();
        mustBeAside("adService", held);
      }
      break;
    }
    case 3: {
      std::vector<int> thresholds;
      for (std::size_t i = 2; i + 4 <= size; i += 4) {
        int m = 0;
        std::memcpy(&m, data + i, 4);
        thresholds.push_back(m);
      }
      const std::vector<int> initial{5, 20, 60};
      const std::string reason = game::checkThresholds(thresholds, initial);
      for (int m : thresholds)
        if (m < 0 || m > 100000) __builtin_trap();
      if (!reason.empty() && thresholds != initial) __builtin_trap();
      break;
    }
    default: {
      const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
      try {
        const game::AdvertisingData read = game::AdvertisingDataFromJson(text);
        if (game::AdvertisingDataFromJson(game::ToJson(read)) != read) __builtin_trap();
      } catch (const std::runtime_error&) {
        // Refused with the saved-form error.
      }
      break;
    }
  }
}

}  // namespace dh::fuzz
