/*
 * Converts the list of placed baits to and from its saved JSON text and filters out records that
 * cannot be used. Reading and checking work as a pair: fromText turns a malformed record into one
 * of type none, and checkBaitList, installed as the variable's check by the constructor, drops it
 * along with other unusable ones and gives the reasons.
 */
#include "game/baits/baits_placed_list.hpp"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/date_time.hpp"
#include "game/state/saved_json.hpp"

namespace dh::game {

namespace sj = saved_json;

namespace {

bool isBait(buy_types::ItemType type) {
  return type == buy_types::ItemType::baitCoinsUp || type == buy_types::ItemType::baitSpawnUp;
}

bool finite(const glm::vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

constexpr double maxSeconds = static_cast<double>(DateTime::maxTicks) / DateTime::ticksPerSecond;

}  // namespace

// Edits the list in place, keeping the good records in their order. The result is empty when
// nothing was dropped; otherwise it joins the reasons with "; ", as in "list[1]: position is not
// finite; dropped". The index counts from the list as it came in, not from the shortened one.
std::string checkBaitList(BaitDataList& list) {
  std::string reasons;
  const auto note = [&reasons](std::size_t i, std::string_view why) {
    if (!reasons.empty()) reasons += "; ";
    reasons += fmt::format("list[{}]: {}; dropped", i, why);
  };
  BaitDataList kept;
  kept.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const BaitData& b = list[i];
    if (!isBait(b.type)) {
      note(i, fmt::format("type {} is not a bait", static_cast<int>(b.type)));
    } else if (!finite(b.position)) {
      note(i, "position is not finite");
    } else if (!std::isfinite(b.createTime) || b.createTime < 0.0 || b.createTime > maxSeconds) {
      note(i, fmt::format("createTime {} is no time between year 1 and 9999", b.createTime));
    } else {
      // A NaN createTime compares false with both limits, so only the isfinite test keeps it from
      // getting here.
      kept.push_back(b);
    }
  }
  list = std::move(kept);
  return reasons;
}

BaitsPlacedList::BaitsPlacedList(std::string name, std::string_view identifier, bool saved)
    : ecs::GlobalVariable<BaitDataList>(std::move(name), identifier, BaitDataList{}, saved) {
  setCheck([](BaitDataList& list) { return checkBaitList(list); });
}

// The array is wrapped in an object under "list", the shape fromText expects, and the type is
// written as its number, so renumbering the enum would change what saved records mean.
std::string BaitsPlacedList::toText(const BaitDataList& value) const {
  sj::Json list = sj::Json::array();
  for (const BaitData& b : value) {
    sj::Json record = sj::Json::object();
    sj::Json position = sj::Json::object();
    position["x"] = sj::fromFloat(b.position.x);
    position["y"] = sj::fromFloat(b.position.y);
    position["z"] = sj::fromFloat(b.position.z);
    record["position"] = std::move(position);
    record["createTime"] = sj::fromDouble(b.createTime);
    record["type"] = static_cast<std::int32_t>(b.type);
    list.push_back(std::move(record));
  }
  sj::Json wrapper = sj::Json::object();
  wrapper["list"] = std::move(list);
  return sj::write(wrapper, sj::Reals::doubles);
}

BaitDataList BaitsPlacedList::fromText(std::string_view text) const {
  const sj::Json root = sj::parse(text);
  const sj::Json& list = sj::member(root, "list");
  // Without an array there is nothing to salvage, so the error goes to the caller; a form error
  // inside a record is caught below and costs only that record.
  if (!list.is_array()) throw sj::FormError("list: expected an array");
  BaitDataList out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = fmt::format("list[{}]", i);
    BaitData b;
    try {
      const sj::Json& p = sj::member(list[i], "position");
      b.position = {sj::toFloat(sj::member(p, "x"), at + ".position.x"), sj::toFloat(sj::member(p, "y"), at + ".position.y"),
                    sj::toFloat(sj::member(p, "z"), at + ".position.z")};
      b.createTime = sj::toDouble(sj::member(list[i], "createTime"), at + ".createTime");
      b.type = sj::toEnum<buy_types::ItemType>(sj::member(list[i], "type"), at + ".type");
    } catch (const sj::FormError&) {
      b = BaitData{};  // type none: the check drops it and says so
    }
    // A failed record is still added, which keeps the positions in step with the text: if the
    // second of three is damaged, the check reports it as list[1].
    out.push_back(b);
  }
  return out;
}

}  // namespace dh::game
