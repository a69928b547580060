// The analytics readers: an analytics record's saved form (round trip), a stored A/B cohort of any
// kind (what is read is one of the test's cohorts, a refused value is aside as it was), and a remote
// configuration value (a whole number sets the cohort, anything else is refused without a change).
// The first byte picks the reader, the second the kind of the stored value.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/store_value.hpp"
#include "fuzz_targets.hpp"
#include "game/analytics/ab_tests.hpp"
#include "game/analytics/analytics_data.hpp"
#include "game/analytics/game_analytics_service.hpp"

namespace dh::fuzz {

namespace {

struct OneValue : game::GameAnalyticsService {
  void addCustomEvent(std::string_view, std::optional<float>) override {}
  void setEnabledEventSubmission(bool) override {}
  [[nodiscard]] bool isRemoteConfigsReady() const override { return true; }
  [[nodiscard]] std::string getRemoteConfigsValueAsString(std::string_view, std::string_view) const override {
    return value;
  }
  std::string value;
};

}  // namespace

void fuzzAnalytics(const std::uint8_t* data, std::size_t size) {
  prepare();
  if (size < 2) return;
  const std::uint8_t reader = data[0];
  KeyValueStore& s = store();
  s.deleteAll();
  switch (reader % 3) {
    case 0: {
      const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
      try {
        const game::AnalyticsData read = ecs::TextForm<game::AnalyticsData>::read(text);
        if (ecs::TextForm<game::AnalyticsData>::read(ecs::TextForm<game::AnalyticsData>::write(read)) != read)
          __builtin_trap();
        float v = 0.0f;
        if (read.numericValue(v) && !std::isfinite(v)) __builtin_trap();
      } catch (const ecs::TextFormError&) {
        // Refused with the text form's error.
      }
      break;
    }
    case 1: {
      const StoreValue held = storeValueOf(data[1], data + 2, size - 2);
      const game::ABTest test{"TBalance", 0, 9};
      s.setValue(test.cohortKey(), held);
      const int c = test.CurrentCohort();
      if (c < 0 || c >= test.CountCohort) __builtin_trap();
      const std::int32_t* kept = std::get_if<std::int32_t>(&held);
      if (kept == nullptr || *kept != c) {
        const std::optional<StoreValue> aside = s.value(test.cohortKey() + ".bad");
        if (!aside || aside->index() != held.index()) __builtin_trap();
      }
      break;
    }
    default: {
      OneValue remote;
      remote.value.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
      game::GameAnalyticsService::setCurrent(&remote);
      ecs::World world;
      game::ABTest test{"TInterMany", 0, 4};
      test.setCurrentCohort(2);
      const bool read = test.CheckConfig(world);
      game::GameAnalyticsService::setCurrent(nullptr);
      const int c = test.CurrentCohort();
      if (c < 0 || c >= test.CountCohort) __builtin_trap();
      if (!read && test.State != 0) __builtin_trap();
      if (!read && c != 2) __builtin_trap();
      break;
    }
  }
}

}  // namespace dh::fuzz
