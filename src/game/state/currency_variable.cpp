/*
 * Checks, saves, changes and compares the wallet's currency amounts. Arithmetic funnels into two
 * helpers: applyWallet for another wallet and applyEach for tuples and costs. Both edit the
 * current value in place, publish it for the next frame and then refresh the batch, so that
 * entries already visible show the new amounts. Comparisons with the wallet read through Get, so a
 * type it lacks throws instead of counting as 0.
 */
#include "game/state/currency_variable.hpp"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/number_text.hpp"
#include "game/state/currency_saved_form.hpp"

namespace dh::game {

namespace {
constexpr auto plus = [](float a, float b) { return a + b; };
constexpr auto minus = [](float a, float b) { return a - b; };
constexpr auto times = [](float a, float b) { return a * b; };
constexpr auto over = [](float a, float b) { return a / b; };
}  // namespace

CurrencyVariable::CurrencyVariable(std::string name, std::string_view identifier,
                                   CurrencyDictionary initialValue, bool saved)
    : ecs::GlobalVariable<CurrencyDictionary>(std::move(name), identifier, std::move(initialValue), saved) {
  // The initial value serves as the catalogue and is looked up when the check runs, not here. The
  // lambda holds `this`, so it is valid only while this object stays at its address.
  setCheck([this](CurrencyDictionary& wallet) { return checkWallet(wallet, this->initialValue()); });
}

std::string checkWallet(CurrencyDictionary& wallet, const CurrencyDictionary& catalogue) {
  std::string reasons;
  auto note = [&](std::string reason) {
    if (!reasons.empty()) reasons += "; ";
    reasons += reason;
  };
  // Strangers are only collected during the walk and removed after it, so forEach does not run
  // over a dictionary that is losing entries.
  std::vector<Currency::Type> strangers;
  wallet.forEach([&](Currency::Type type, CurrencyData& data) {
    const int n = static_cast<int>(type);
    // With a catalogue, a number within the enum's range is not enough: the type must be listed
    // there. Without one, 0 up to typeCount - 1 is accepted.
    const bool known = catalogue.empty() ? n >= 0 && n < Currency::typeCount : catalogue.contains(type);
    if (!known) {
      strangers.push_back(type);
      note(fmt::format("currency type {} is none of the game's; dropped", n));
      return;
    }
    if (std::isfinite(data.value) && data.value >= 0.0f) return;
    // A negative amount goes to nothing, a damaged one back to what a new wallet holds.
    const CurrencyData* fresh = catalogue.find(type);
    // An amount of -5 or negative infinity becomes 0. NaN is not below 0, so it takes the
    // catalogue's amount, say 100, as positive infinity does; without a catalogue record both
    // become 0.
    float repaired = data.value < 0.0f || fresh == nullptr ? 0.0f : fresh->value;
    // The catalogue's own amount must pass the same test, so a repair cannot write a value this
    // check would reject.
    if (!std::isfinite(repaired) || repaired < 0.0f) repaired = 0.0f;
    note(fmt::format("{} amount {} is not a finite amount of 0 or more; using {}", data.name, data.value, repaired));
    data.value = repaired;
  });
  for (Currency::Type type : strangers) wallet.remove(type);
  return reasons;
}

std::string CurrencyVariable::toText(const CurrencyDictionary& value) const {
  return writeCurrencyDictionary(value);
}

CurrencyDictionary CurrencyVariable::fromText(std::string_view text) const {
  return readCurrencyDictionary(text);
}

// The index is only checked for range. The text comes from the current value, so every valid index
// gives the same text.
std::string CurrencyVariable::textAt(std::size_t i) const {
  if (i >= batchSize()) throw std::out_of_range("batch index");
  return toText(value());
}

void CurrencyVariable::refreshBatch() const {
  // The batch's entries are the variable's own (non-const) storage; the span is only read-only.
  for (const CurrencyDictionary& entry : batch()) {
    // An entry that is the value itself is already current and is not assigned to itself.
    if (&entry != &value()) const_cast<CurrencyDictionary&>(entry) = value();
  }
}

ecs::Subscription CurrencyVariable::subscribe(Handler handler) {
  // The handler is wrapped so that the batch is refreshed just before each delivery: an amount
  // published as 10 and since lowered to 4 arrives as 4. The wrapper uses `this`, so it must not
  // be called once the wallet is gone.
  return ecs::GlobalVariable<CurrencyDictionary>::subscribe(
      [this, handler = std::move(handler)](std::span<const CurrencyDictionary> entries) {
        refreshBatch();
        handler(entries);
      });
}

template <class Op>
CurrencyVariable& CurrencyVariable::applyWallet(const CurrencyVariable& other, Op op) {
  // Copied first: `W + W` reads the amounts as they were.
  const CurrencyDictionary right = other.value();
  CurrencyDictionary& mine = mutableValue();
  // Only types present on both sides change. Amounts 10 and 5 for types 0 and 1, multiplied by a
  // wallet holding 2 for type 0 and 3 for type 2, become 20 and 5; type 2 is not added.
  right.forEach([&](Currency::Type type, const CurrencyData& data) {
    if (CurrencyData* entry = mine.find(type)) entry->value = op(entry->value, data.value);
  });
  publishNextFrame();
  refreshBatch();
  return *this;
}

namespace {
Currency::Type typeOf(const CurrencyTuple& p) {
  return p.first;
}
Currency::Type typeOf(const Cost& c) {
  return c.type;
}
float amountOf(const CurrencyTuple& p) {
  return p.second;
}
float amountOf(const Cost& c) {
  return c.value;
}
}  // namespace

// In list order, so a type listed twice is applied twice. A missing type throws before anything
// changes: a price that names a type the wallet lacks is not half paid, and the wallet is neither
// published nor rewritten.
template <class Entry, class Op>
CurrencyVariable& CurrencyVariable::applyEach(std::span<const Entry> entries, Op op) {
  for (const Entry& entry : entries) static_cast<void>(value().at(typeOf(entry)));
  CurrencyDictionary& mine = mutableValue();
  for (const Entry& entry : entries) {
    CurrencyData& data = mine.at(typeOf(entry));
    // Each entry works on the result of the one before: subtracting 3 and then 2 of one type from
    // 10 gives 7, then 5.
    data.value = op(data.value, amountOf(entry));
  }
  publishNextFrame();
  refreshBatch();
  return *this;
}

CurrencyVariable& CurrencyVariable::add(const CurrencyVariable& other) {
  return applyWallet(other, plus);
}
CurrencyVariable& CurrencyVariable::subtract(const CurrencyVariable& other) {
  return applyWallet(other, minus);
}
CurrencyVariable& CurrencyVariable::multiply(const CurrencyVariable& other) {
  return applyWallet(other, times);
}
CurrencyVariable& CurrencyVariable::divide(const CurrencyVariable& other) {
  return applyWallet(other, over);
}
CurrencyVariable& CurrencyVariable::add(std::span<const CurrencyTuple> list) {
  return applyEach(list, plus);
}
CurrencyVariable& CurrencyVariable::subtract(std::span<const CurrencyTuple> list) {
  return applyEach(list, minus);
}
CurrencyVariable& CurrencyVariable::multiply(std::span<const CurrencyTuple> list) {
  return applyEach(list, times);
}
CurrencyVariable& CurrencyVariable::divide(std::span<const CurrencyTuple> list) {
  return applyEach(list, over);
}
CurrencyVariable& CurrencyVariable::add(std::span<const Cost> costs) {
  return applyEach(costs, plus);
}
CurrencyVariable& CurrencyVariable::subtract(std::span<const Cost> costs) {
  return applyEach(costs, minus);
}

CurrencyVariable& CurrencyVariable::Set(const CurrencyTuple& p) {
  // Looked up in the read-only value first, so a missing type throws before the wallet is touched.
  static_cast<void>(value().at(p.first));
  mutableValue().at(p.first).value = p.second;
  publishNextFrame();
  refreshBatch();
  return *this;
}

void CurrencyVariable::ForceReset() {
  reset();
  publishNextFrame();
  refreshBatch();
}

// Goes through Set on the wallet that Currency::currencies() returns, so a type that wallet lacks
// throws and nothing changes.
CurrencyVariable& CurrencyVariable::FromTuple(const CurrencyTuple& p) {
  return Currency::currencies().Set(p);
}

bool CurrencyVariable::allEqual(std::span<const CurrencyTuple> list) const {
  for (const auto& [type, amount] : list) {
    // The comparison is exact, so amounts that differ only by rounding count as different. The
    // first mismatch ends the loop, and a missing type later in the list then goes unnoticed.
    if (Get(type) != amount) return false;
  }
  return true;
}

// Not the negation of allEqual: a wallet with 5 and 3 against a list of 5 and 4 fails both, since
// one amount matches and the other does not.
bool CurrencyVariable::noneEqual(std::span<const CurrencyTuple> list) const {
  for (const auto& [type, amount] : list) {
    if (Get(type) == amount) return false;
  }
  return true;
}

// Equal amounts pass: 5 and 3 against a list of 5 and 4 gives true here, while noneBelow gives
// false because 3 is below 4.
bool CurrencyVariable::noneAbove(std::span<const CurrencyTuple> list) const {
  for (const auto& [type, amount] : list) {
    if (Get(type) > amount) return false;
  }
  return true;
}

bool CurrencyVariable::noneBelow(std::span<const CurrencyTuple> list) const {
  for (const auto& [type, amount] : list) {
    if (Get(type) < amount) return false;
  }
  return true;
}

// Looks at the list alone, not at a wallet. The test is strict, and an empty list gives false.
bool CurrencyVariable::AtLeastOneIsMore(std::span<const CurrencyTuple> list, float x) {
  for (const auto& entry : list) {
    if (entry.second > x) return true;
  }
  return false;
}

// The exact opposite of noneBelow for the same list, so an empty list gives false.
bool CurrencyVariable::AtLeastOneIsMore(std::span<const CurrencyTuple> list) const {
  for (const auto& [type, amount] : list) {
    if (amount > Get(type)) return true;
  }
  return false;
}

bool CurrencyVariable::AtLeastOneIsLess(std::span<const CurrencyTuple> list, float x) {
  for (const auto& entry : list) {
    if (entry.second < x) return true;
  }
  return false;
}

// The exact opposite of noneAbove for the same list; an amount equal to the wallet's does not
// count.
bool CurrencyVariable::AtLeastOneIsLess(std::span<const CurrencyTuple> list) const {
  for (const auto& [type, amount] : list) {
    if (amount < Get(type)) return true;
  }
  return false;
}

std::string CurrencyVariable::logText() const {
  std::string out;
  value().forEach([&](Currency::Type type, const CurrencyData& data) {
    if (!out.empty()) out += ',';
    // The invariant culture keeps decimal commas out of the amounts, because a comma separates the
    // entries.
    out += fmt::format("{}:{}", currencyTypeName(type), formatRoundTrip(data.value, Culture::invariant()));
  });
  return out;
}

int completeWallet(CurrencyVariable& wallet, const CurrencyDictionary& catalogue) {
  // Missing types are added to a copy, so a wallet that lacks nothing is neither replaced nor
  // published.
  CurrencyDictionary lacking = wallet.value();
  const int added = addMissingCurrencies(lacking, catalogue);
  if (added > 0) {
    wallet.setValueNextFrame(std::move(lacking));
    wallet.refreshBatch();
  }
  return added;
}

}  // namespace dh::game
