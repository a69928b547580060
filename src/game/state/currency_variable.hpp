#pragma once
// The wallet: a saved global variable holding one CurrencyDictionary. Every operation that changes
// an amount changes it in place, publishes the dictionary for the next frame and returns the wallet
// itself, so `W + x` and `W = W + x` do the same. Types of the right operand that the wallet lacks
// are skipped for wallet operands; for every other operand a missing type throws (a programming
// error: the wallet must list every type its callers use).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/global_variable.hpp"
#include "game/state/currency.hpp"

namespace dh::game {

// What a saved wallet may hold: types of `catalogue` (any of the 27 when it is empty) with finite
// amounts of 0 or more. Strangers are dropped, a negative amount becomes 0 and one that is not
// finite the catalogue's amount. Empty when nothing was wrong, else what was repaired.
[[nodiscard]] std::string checkWallet(CurrencyDictionary& wallet, const CurrencyDictionary& catalogue);

class CurrencyVariable : public ecs::GlobalVariable<CurrencyDictionary> {
 public:
  // The record in which the dictionary is written: {"dictionary": {...}}.
  struct DictionaryWrapper {
    CurrencyDictionary dictionary;
  };

  CurrencyVariable(std::string name, std::string_view identifier, CurrencyDictionary initialValue = {},
                   bool saved = true);

  [[nodiscard]] std::string toText(const CurrencyDictionary& value) const override;
  [[nodiscard]] CurrencyDictionary fromText(std::string_view text) const override;

  // Every entry of a frame's batch is the wallet as it stands when the entry is read or delivered,
  // not a copy from the moment of publication: a money display must show a change made in the frame
  // in which the earlier publication is delivered.
  [[nodiscard]] std::string textAt(std::size_t i) const override;
  [[nodiscard]] ecs::Subscription subscribe(Handler handler);
  // Brings the entries visible this frame up to the wallet's current state (every change does).
  void refreshBatch() const;

  CurrencyVariable& add(const CurrencyVariable& other);
  CurrencyVariable& subtract(const CurrencyVariable& other);
  CurrencyVariable& multiply(const CurrencyVariable& other);
  CurrencyVariable& divide(const CurrencyVariable& other);

  CurrencyVariable& add(std::span<const CurrencyTuple> list);
  CurrencyVariable& subtract(std::span<const CurrencyTuple> list);
  CurrencyVariable& multiply(std::span<const CurrencyTuple> list);
  CurrencyVariable& divide(std::span<const CurrencyTuple> list);

  CurrencyVariable& add(const CurrencyTuple& p) { return add(std::span<const CurrencyTuple>(&p, 1)); }
  CurrencyVariable& subtract(const CurrencyTuple& p) {
    return subtract(std::span<const CurrencyTuple>(&p, 1));
  }
  CurrencyVariable& multiply(const CurrencyTuple& p) {
    return multiply(std::span<const CurrencyTuple>(&p, 1));
  }
  CurrencyVariable& divide(const CurrencyTuple& p) { return divide(std::span<const CurrencyTuple>(&p, 1)); }

  CurrencyVariable& add(std::span<const Cost> costs);
  CurrencyVariable& subtract(std::span<const Cost> costs);
  CurrencyVariable& add(const Cost& c) { return add(std::span<const Cost>(&c, 1)); }
  CurrencyVariable& subtract(const Cost& c) { return subtract(std::span<const Cost>(&c, 1)); }

  CurrencyVariable& Set(const CurrencyTuple& p);
  [[nodiscard]] float Get(Currency::Type type) const { return value().at(type).value; }
  // Back to the scene's initial value, published for the next frame.
  void ForceReset();

  // Assigning a tuple to a wallet sets that amount on the main wallet and yields the main wallet.
  static CurrencyVariable& FromTuple(const CurrencyTuple& p);

  // List comparisons test every entry; the strict and non-strict forms are the same test, so a wallet
  // holding exactly the listed amounts is both `>` and `<` the list. An empty list satisfies all.
  [[nodiscard]] bool allEqual(std::span<const CurrencyTuple> list) const;
  [[nodiscard]] bool noneEqual(std::span<const CurrencyTuple> list) const;
  [[nodiscard]] bool noneAbove(std::span<const CurrencyTuple> list) const;
  [[nodiscard]] bool noneBelow(std::span<const CurrencyTuple> list) const;

  // Some listed amount is greater than x / than the wallet's amount (the wallet lacks a part).
  [[nodiscard]] static bool AtLeastOneIsMore(std::span<const CurrencyTuple> list, float x);
  [[nodiscard]] bool AtLeastOneIsMore(std::span<const CurrencyTuple> list) const;
  [[nodiscard]] static bool AtLeastOneIsLess(std::span<const CurrencyTuple> list, float x);
  [[nodiscard]] bool AtLeastOneIsLess(std::span<const CurrencyTuple> list) const;

  // The log form: the dictionary's entries as "Type:amount", comma-separated.
  [[nodiscard]] std::string logText() const;

 private:
  template <class Op>
  CurrencyVariable& applyWallet(const CurrencyVariable& other, Op op);
  template <class Entry, class Op>
  CurrencyVariable& applyEach(std::span<const Entry> entries, Op op);
};

using CurrencyList = std::vector<CurrencyTuple>;

// The operators as the game writes them. They change the left operand (see above).
inline CurrencyVariable& operator+(CurrencyVariable& w, const CurrencyVariable& v) {
  return w.add(v);
}
inline CurrencyVariable& operator-(CurrencyVariable& w, const CurrencyVariable& v) {
  return w.subtract(v);
}
inline CurrencyVariable& operator*(CurrencyVariable& w, const CurrencyVariable& v) {
  return w.multiply(v);
}
inline CurrencyVariable& operator/(CurrencyVariable& w, const CurrencyVariable& v) {
  return w.divide(v);
}
inline CurrencyVariable& operator+(CurrencyVariable& w, const CurrencyList& l) {
  return w.add(l);
}
inline CurrencyVariable& operator-(CurrencyVariable& w, const CurrencyList& l) {
  return w.subtract(l);
}
inline CurrencyVariable& operator*(CurrencyVariable& w, const CurrencyList& l) {
  return w.multiply(l);
}
inline CurrencyVariable& operator/(CurrencyVariable& w, const CurrencyList& l) {
  return w.divide(l);
}
inline CurrencyVariable& operator+(CurrencyVariable& w, const CurrencyTuple& p) {
  return w.add(p);
}
inline CurrencyVariable& operator-(CurrencyVariable& w, const CurrencyTuple& p) {
  return w.subtract(p);
}
inline CurrencyVariable& operator*(CurrencyVariable& w, const CurrencyTuple& p) {
  return w.multiply(p);
}
inline CurrencyVariable& operator/(CurrencyVariable& w, const CurrencyTuple& p) {
  return w.divide(p);
}
inline CurrencyVariable& operator+(CurrencyVariable& w, const std::vector<Cost>& c) {
  return w.add(c);
}
inline CurrencyVariable& operator-(CurrencyVariable& w, const std::vector<Cost>& c) {
  return w.subtract(c);
}
inline CurrencyVariable& operator+(CurrencyVariable& w, const Cost& c) {
  return w.add(c);
}
inline CurrencyVariable& operator-(CurrencyVariable& w, const Cost& c) {
  return w.subtract(c);
}
inline CurrencyVariable& operator+=(CurrencyVariable& w, const CurrencyVariable& v) {
  return w.add(v);
}
inline CurrencyVariable& operator-=(CurrencyVariable& w, const CurrencyVariable& v) {
  return w.subtract(v);
}
inline CurrencyVariable& operator+=(CurrencyVariable& w, const CurrencyList& l) {
  return w.add(l);
}
inline CurrencyVariable& operator-=(CurrencyVariable& w, const CurrencyList& l) {
  return w.subtract(l);
}
inline CurrencyVariable& operator+=(CurrencyVariable& w, const CurrencyTuple& p) {
  return w.add(p);
}
inline CurrencyVariable& operator-=(CurrencyVariable& w, const CurrencyTuple& p) {
  return w.subtract(p);
}
inline CurrencyVariable& operator+=(CurrencyVariable& w, const std::vector<Cost>& c) {
  return w.add(c);
}
inline CurrencyVariable& operator-=(CurrencyVariable& w, const std::vector<Cost>& c) {
  return w.subtract(c);
}
inline CurrencyVariable& operator+=(CurrencyVariable& w, const Cost& c) {
  return w.add(c);
}
inline CurrencyVariable& operator-=(CurrencyVariable& w, const Cost& c) {
  return w.subtract(c);
}

// One tuple: the plain comparison of the wallet's amount with the tuple's.
inline bool operator==(const CurrencyVariable& w, const CurrencyTuple& p) {
  return w.Get(p.first) == p.second;
}
inline bool operator!=(const CurrencyVariable& w, const CurrencyTuple& p) {
  return w.Get(p.first) != p.second;
}
inline bool operator<(const CurrencyVariable& w, const CurrencyTuple& p) {
  return w.Get(p.first) < p.second;
}
inline bool operator<=(const CurrencyVariable& w, const CurrencyTuple& p) {
  return w.Get(p.first) <= p.second;
}
inline bool operator>(const CurrencyVariable& w, const CurrencyTuple& p) {
  return w.Get(p.first) > p.second;
}
inline bool operator>=(const CurrencyVariable& w, const CurrencyTuple& p) {
  return w.Get(p.first) >= p.second;
}

inline bool operator==(const CurrencyVariable& w, const CurrencyList& l) {
  return w.allEqual(l);
}
inline bool operator!=(const CurrencyVariable& w, const CurrencyList& l) {
  return w.noneEqual(l);
}
inline bool operator<(const CurrencyVariable& w, const CurrencyList& l) {
  return w.noneAbove(l);
}
inline bool operator<=(const CurrencyVariable& w, const CurrencyList& l) {
  return w.noneAbove(l);
}
inline bool operator>(const CurrencyVariable& w, const CurrencyList& l) {
  return w.noneBelow(l);
}
inline bool operator>=(const CurrencyVariable& w, const CurrencyList& l) {
  return w.noneBelow(l);
}

// Adds to the wallet every type it lacks, with the catalogue's record (publishing for the next
// frame when anything was added): a wallet saved by an older version gains the newer currencies.
int completeWallet(CurrencyVariable& wallet, const CurrencyDictionary& catalogue);

}  // namespace dh::game
