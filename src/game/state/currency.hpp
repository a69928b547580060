#pragma once
// The game's currencies, the per-wallet currency record, and the two small value types in which
// prices and rewards are written (`Cost`, `Price`).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/state/ordered_dictionary.hpp"

namespace dh::game {

class CurrencyVariable;

struct Currency {
  // The numbers are stored in saved wallets and cargo: never renumber.
  enum class Type : std::int32_t {
    Money = 0,
    Fertilizer = 1,
    Caviar = 2,
    SpecialFish1 = 3,
    SpecialFish2 = 4,
    SpecialFish3 = 5,
    SpecialFish4 = 6,
    SpecialFish5 = 7,
    SpecialFish6 = 8,
    SpecialFish7 = 9,
    MiniCaviar = 10,
    HardCurrency = 11,
    KeyMoney = 12,
    KeyCaviar = 13,
    KeySpecialFish = 14,
    SnowFlake = 15,
    Metall1 = 16,
    Metall2 = 17,
    Metall3 = 18,
    Metall4 = 19,
    Metall5 = 20,
    Metall6 = 21,
    Metall7 = 22,
    BoneMinion = 23,
    BoneBoss = 24,
    OctopusBossKey = 25,
    BrushWood = 26,
  };
  static constexpr int typeCount = 27;

  // The main wallet and the on-board wallet, held by the scene's `Variables`. Replacing them goes
  // through the same object (`Variables::instance->currency = ...`).
  static CurrencyVariable& currencies();
  static CurrencyVariable& onBoatCurrencies();
};

// The name of a type as the enumeration spells it ("Money", "Metall1"); "" for a number outside it.
[[nodiscard]] std::string_view currencyTypeName(Currency::Type type);
[[nodiscard]] std::optional<Currency::Type> parseCurrencyType(std::string_view name);
[[nodiscard]] const std::array<Currency::Type, Currency::typeCount>& allCurrencyTypes();

// One wallet's record of one currency.
struct CurrencyData {
  std::string name;
  // The picture's content name. Displays take pictures from the currency catalogue; the wallet only
  // carries and saves this.
  std::string icon;
  // Never rounded or clamped: callers may drive it negative or fractional.
  float value = 0.0f;
  bool primary = false;
  bool special = false;
  bool forceShow = false;

  friend bool operator==(const CurrencyData&, const CurrencyData&) = default;
};

// (type, amount): the tuple form in which rewards and incomes are added to wallets.
using CurrencyTuple = std::pair<Currency::Type, float>;

struct Cost {
  Currency::Type type = Currency::Type::Money;
  float value = 0.0f;

  [[nodiscard]] CurrencyTuple getTuple() const { return {type, value}; }
  friend bool operator==(const Cost&, const Cost&) = default;
};

// A wallet's dictionary. Reading a type the wallet lacks is a programming error and throws.
class CurrencyDictionary : public OrderedDictionary<Currency::Type, CurrencyData> {
 public:
  [[nodiscard]] CurrencyData& at(Currency::Type type);
  [[nodiscard]] const CurrencyData& at(Currency::Type type) const;
};

// Adds to `wallet` every type it lacks, with the catalogue's record: an older saved wallet gains
// the currencies added since, with their catalogue amounts. Returns how many were added.
int addMissingCurrencies(CurrencyDictionary& wallet, const CurrencyDictionary& catalogue);

// A price or reward: amounts by currency, in the order they were set.
class Price {
 public:
  OrderedDictionary<Currency::Type, float> currencies;

  // 0 for a currency the price does not ask for.
  [[nodiscard]] float operator[](Currency::Type type) const { return GetcurrencyByType(type); }
  [[nodiscard]] float GetcurrencyByType(Currency::Type type) const;
  void set(Currency::Type type, float amount) { currencies.set(type, amount); }
  [[nodiscard]] std::vector<CurrencyTuple> GetCurrencies() const;
  [[nodiscard]] std::vector<Cost> GetCostCurrencies() const;
  void RemoveType(Currency::Type type) { currencies.remove(type); }

  friend bool operator==(const Price& a, const Price& b) { return a.currencies == b.currencies; }
};

}  // namespace dh::game
