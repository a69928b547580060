/*
 * Saves, restores and checks the list of caught fish. The text form leaves each record to
 * fishToJson and fishFromJson and wraps the array in an object under "list". checkCargo first cuts
 * the list to the hold, then repairs the remaining records in place, gathering its reasons in one
 * string.
 */
#include "game/state/fish_list_variable.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/fish/fish_saved_form.hpp"
#include "game/state/saved_json.hpp"

namespace dh::game {

namespace sj = saved_json;

namespace {

void noteInto(std::string& reasons, const std::string& reason) {
  if (!reasons.empty()) reasons += "; ";
  reasons += reason;
}

// Tells whether the value was replaced. Callers copy the old value first, because their message
// needs it after it has been overwritten.
bool amountRepaired(float& value) {
  if (std::isfinite(value) && value >= 0.0f) return false;
  value = 0.0f;
  return true;
}

void checkCosts(std::vector<Cost>& costs, std::string_view field, std::size_t index, std::string& reasons) {
  const std::size_t before = costs.size();
  // Unknown types go before the amounts are looked at, so a dropped cost gets no amount note as
  // well. However many are dropped, the field gets one note.
  std::erase_if(costs, [](const Cost& c) {
    const int n = static_cast<int>(c.type);
    return n < 0 || n >= Currency::typeCount;
  });
  if (costs.size() != before) noteInto(reasons, fmt::format("list[{}].{}: a currency type none of the game's; dropped", index, field));
  for (Cost& c : costs)
    if (const float was = c.value; amountRepaired(c.value))
      noteInto(reasons, fmt::format("list[{}].{}: amount {} is not a finite amount of 0 or more; using 0", index, field, was));
}

}  // namespace

std::string checkCargo(FishList& fish, float capacity) {
  std::string reasons;
  // Only whole units count: a capacity of 12.7 gives room for 12 fish. A negative, infinite or NaN
  // capacity gives 0, which empties the list.
  const float room = std::isfinite(capacity) ? std::max(std::floor(capacity), 0.0f) : 0.0f;
  if (static_cast<float>(fish.size()) > room) {
    const auto keep = static_cast<std::size_t>(room);
    // Noted before the erase, since the message reports the original count.
    noteInto(reasons, fmt::format("list: {} fish in a hold of {}; the first {} kept", fish.size(), capacity, keep));
    fish.erase(fish.begin() + static_cast<std::ptrdiff_t>(keep), fish.end());
  }
  // The cut removed fish from the end only, so the indexes in these notes still match positions in
  // the saved list.
  for (std::size_t i = 0; i < fish.size(); ++i) {
    FishComponent& f = fish[i];
    if (f.size < 1) {
      noteInto(reasons, fmt::format("list[{}].size: {} is below 1; using 1", i, f.size));
      f.size = 1;
    }
    checkCosts(f.cost, "cost", i, reasons);
    checkCosts(f.baseCost, "baseCost", i, reasons);
    if (const float was = f.exp; amountRepaired(f.exp))
      noteInto(reasons, fmt::format("list[{}].exp: {} is not a finite amount of 0 or more; using 0", i, was));
  }
  return reasons;
}

FishListVariable::FishListVariable(std::string name, std::string_view identifier, bool saved)
    : ecs::GlobalVariable<FishList>(std::move(name), identifier, FishList{}, saved) {}

std::string FishListVariable::toText(const FishList& value) const {
  sj::Json list = sj::Json::array();
  for (const FishComponent& fish : value) list.push_back(fishToJson(fish));
  sj::Json wrapper = sj::Json::object();
  wrapper["list"] = std::move(list);
  return sj::write(wrapper);
}

FishList FishListVariable::fromText(std::string_view text) const {
  const sj::Json root = sj::parse(text);
  const sj::Json& list = sj::member(root, "list");
  if (!list.is_array()) throw sj::FormError("list: expected an array");
  FishList out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    out.push_back(fishFromJson(list[i], "list[" + std::to_string(i) + "]"));
  return out;
}

std::string FishListVariable::logText() const {
  std::string out;
  for (const FishComponent& fish : value()) {
    if (!out.empty()) out += ',';
    out += sj::write(fishToJson(fish));
  }
  return out;
}

}  // namespace dh::game
