#pragma once
// The entry functions of the fuzz targets: one per reader of outside data. libFuzzer calls them
// (fuzz_main.cpp, clang builds) and the replay test feeds them every file of corpus/<name>/ (every
// build), so a crash once found stays found. An entry returns normally for any input the reader
// refuses in its documented way; anything else (a crash, a sanitizer report, an unexpected
// exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/store_value.hpp"

namespace dh::fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
  std::string_view name;
  Entry run;
};

[[nodiscard]] std::span<const Target> targets();
[[nodiscard]] const Target* findTarget(std::string_view name);

// Once per process: quiet log, types registered, a store in memory.
void prepare();

// A stored value of the kind `kind` picks (an integer, a float or a text) made of the bytes.
[[nodiscard]] StoreValue storeValueOf(std::uint8_t kind, const std::uint8_t* data, std::size_t size);

void fuzzScene(const std::uint8_t* data, std::size_t size);
void fuzzJson(const std::uint8_t* data, std::size_t size);
void fuzzWallet(const std::uint8_t* data, std::size_t size);
void fuzzCargo(const std::uint8_t* data, std::size_t size);
void fuzzSavedValues(const std::uint8_t* data, std::size_t size);
void fuzzSavedChecks(const std::uint8_t* data, std::size_t size);
void fuzzStore(const std::uint8_t* data, std::size_t size);
void fuzzTemperatureMap(const std::uint8_t* data, std::size_t size);
void fuzzInputScript(const std::uint8_t* data, std::size_t size);
void fuzzNumbers(const std::uint8_t* data, std::size_t size);
void fuzzPhrases(const std::uint8_t* data, std::size_t size);
void fuzzArt(const std::uint8_t* data, std::size_t size);
void fuzzTimers(const std::uint8_t* data, std::size_t size);
void fuzzBots(const std::uint8_t* data, std::size_t size);
void fuzzBaits(const std::uint8_t* data, std::size_t size);
void fuzzOffers(const std::uint8_t* data, std::size_t size);
void fuzzAnalytics(const std::uint8_t* data, std::size_t size);

}  // namespace dh::fuzz
