/*
 * Converts currency types to and from their names, and implements the lookups on wallets and
 * prices. Both name functions read one table whose positions are the enumeration's numbers. The
 * two dictionaries treat a missing type differently: a wallet throws, while a price answers 0.
 */
#include "game/state/currency.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace dh::game {

namespace {

// Order matters: "Metall1" stands at index 16 because Type::Metall1 is 16. A name too few would
// still compile and leave an empty last entry.
constexpr std::array<std::string_view, Currency::typeCount> typeNames = {
    "Money",        "Fertilizer",     "Caviar",         "SpecialFish1", "SpecialFish2", "SpecialFish3",
    "SpecialFish4", "SpecialFish5",   "SpecialFish6",   "SpecialFish7", "MiniCaviar",   "HardCurrency",
    "KeyMoney",     "KeyCaviar",      "KeySpecialFish", "SnowFlake",    "Metall1",      "Metall2",
    "Metall3",      "Metall4",        "Metall5",        "Metall6",      "Metall7",      "BoneMinion",
    "BoneBoss",     "OctopusBossKey", "BrushWood",
};

// The number is printed beside the name because the name is empty for a type outside the
// enumeration.
[[noreturn]] void missingType(Currency::Type type) {
  throw std::out_of_range(fmt::format("the wallet has no entry for currency {} ({})", currencyTypeName(type),
                                      static_cast<int>(type)));
}

}  // namespace

std::string_view currencyTypeName(Currency::Type type) {
  // A negative number turns into a huge index here, so the single comparison below refuses both
  // ends of the range.
  auto index = static_cast<std::size_t>(type);
  return index < typeNames.size() ? typeNames[index] : std::string_view{};
}

std::optional<Currency::Type> parseCurrencyType(std::string_view name) {
  for (std::size_t i = 0; i < typeNames.size(); ++i) {
    if (typeNames[i] == name) return static_cast<Currency::Type>(i);
  }
  return std::nullopt;
}

const std::array<Currency::Type, Currency::typeCount>& allCurrencyTypes() {
  // Built once, on the first call. The cast relies on the enumeration running from 0 to typeCount
  // - 1 without gaps.
  static const auto types = [] {
    std::array<Currency::Type, Currency::typeCount> out{};
    for (int i = 0; i < Currency::typeCount; ++i)
      out[static_cast<std::size_t>(i)] = static_cast<Currency::Type>(i);
    return out;
  }();
  return types;
}

CurrencyData& CurrencyDictionary::at(Currency::Type type) {
  if (CurrencyData* data = find(type)) return *data;
  missingType(type);
}

const CurrencyData& CurrencyDictionary::at(Currency::Type type) const {
  if (const CurrencyData* data = find(type)) return *data;
  missingType(type);
}

int addMissingCurrencies(CurrencyDictionary& wallet, const CurrencyDictionary& catalogue) {
  int added = 0;
  catalogue.forEach([&](Currency::Type type, const CurrencyData& record) {
    // A type already held is left alone, whatever its amount: a wallet with Money at 5, given a
    // catalogue of Money and Caviar, keeps the 5, gains Caviar and returns 1.
    if (!wallet.contains(type)) {
      wallet.set(type, record);
      ++added;
    }
  });
  return added;
}

float Price::GetcurrencyByType(Currency::Type type) const {
  const float* amount = currencies.find(type);
  return amount ? *amount : 0.0f;
}

std::vector<CurrencyTuple> Price::GetCurrencies() const {
  return currencies.entries();
}

std::vector<Cost> Price::GetCostCurrencies() const {
  std::vector<Cost> out;
  out.reserve(currencies.size());
  currencies.forEach([&](Currency::Type type, float amount) { out.push_back({type, amount}); });
  return out;
}

}  // namespace dh::game
