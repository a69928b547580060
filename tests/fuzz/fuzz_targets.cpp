/*
 * Ties each fuzz target's name to its entry function and holds what the entries share. The fuzzer
 * looks up one row by name, the replay test runs the whole table. Entries that use the store call
 * prepare first, then build stored values from raw input.
 */
#include "fuzz_targets.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/commands.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"

namespace dh::fuzz {

namespace {
// The count must match the rows: a larger one still compiles and adds a target with no name and a
// null entry.
constexpr std::array<Target, 17> all = {{
    {"scene", fuzzScene},
    {"json", fuzzJson},
    {"wallet", fuzzWallet},
    {"cargo", fuzzCargo},
    {"saved_values", fuzzSavedValues},
    {"saved_checks", fuzzSavedChecks},
    {"store", fuzzStore},
    {"input_script", fuzzInputScript},
    {"numbers", fuzzNumbers},
    {"phrases", fuzzPhrases},
    {"timers", fuzzTimers},
    {"bots", fuzzBots},
    {"temperature_map", fuzzTemperatureMap},
    {"baits", fuzzBaits},
    {"offers", fuzzOffers},
    {"art", fuzzArt},
    {"analytics", fuzzAnalytics},
}};
}  // namespace

std::span<const Target> targets() {
  return all;
}

const Target* findTarget(std::string_view name) {
  for (const Target& t : all)
    if (t.name == name) return &t;
  return nullptr;
}

StoreValue storeValueOf(std::uint8_t kind, const std::uint8_t* data, std::size_t size) {
  switch (kind % 3) {
    case 0: {
      std::int32_t v = 0;
      // Input shorter than four bytes leaves the remaining bytes zero; bytes past the fourth are
      // ignored.
      std::memcpy(&v, data, std::min(size, sizeof v));
      return v;
    }
    case 1: {
      float v = 0.0f;
      std::memcpy(&v, data, std::min(size, sizeof v));
      return v;
    }
    default:
      return std::string(reinterpret_cast<const char*>(data), size);
  }
}

void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  log::silenceConsole();
  app::registerContentTypes();
  // Static because the global store keeps pointing at it after this call returns.
  static MemoryStore memory;
  setStore(&memory);
}

}  // namespace dh::fuzz
