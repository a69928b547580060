/*
 * Turns the delivery bots' list into JSON text and back, then repairs what was read. Failure has
 * two levels: a text that is no such list throws, while one bad record comes back as a BotData
 * with its reason in unreadable, so the other bots survive. checkBotData, attached to the variable
 * by botDataListOf, collects those reasons and erases the marked records before it checks the fish
 * of the rest.
 */
#include "game/bots/bot_data_list.hpp"

#include <fmt/format.h>

#include <cmath>

#include "ecs/globals.hpp"
#include "game/fish/fish_saved_form.hpp"
#include "game/state/fish_list_variable.hpp"
#include "game/state/saved_json.hpp"

namespace dh::game {

namespace sj = saved_json;

namespace {

sj::Json positionToJson(const glm::vec3& p) {
  sj::Json o = sj::Json::object();
  o["x"] = sj::fromFloat(p.x);
  o["y"] = sj::fromFloat(p.y);
  o["z"] = sj::fromFloat(p.z);
  return o;
}

// The at path goes into the error text, so a bad third bot reports "list[2].position.x" and not
// just a wrong number.
glm::vec3 positionFromJson(const sj::Json& json, std::string_view at) {
  if (!json.is_object()) throw sj::FormError(fmt::format("{}: expected an object", at));
  const glm::vec3 p{sj::toFloat(sj::member(json, "x"), fmt::format("{}.x", at)),
                    sj::toFloat(sj::member(json, "y"), fmt::format("{}.y", at)),
                    sj::toFloat(sj::member(json, "z"), fmt::format("{}.z", at))};
  // A NaN or an infinity would otherwise become the place where the bot is set down again.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    throw sj::FormError(fmt::format("{}: not a finite position", at));
  return p;
}

BotData botFromJson(const sj::Json& json, std::string_view at) {
  if (!json.is_object()) throw sj::FormError(fmt::format("{}: expected an object", at));
  BotData bot;
  bot.position = positionFromJson(sj::member(json, "position"), fmt::format("{}.position", at));
  const sj::Json& cargo = sj::member(json, "cargo");
  if (!cargo.is_array()) throw sj::FormError(fmt::format("{}.cargo: expected an array", at));
  // One fish that does not read throws out of the whole bot: its position and its other fish go
  // with it.
  for (std::size_t i = 0; i < cargo.size(); ++i)
    bot.cargo.push_back(fishFromJson(cargo[i], fmt::format("{}.cargo[{}]", at, i)));
  bot.taken = sj::toBool(sj::member(json, "taken"), fmt::format("{}.taken", at));
  return bot;
}

}  // namespace

BotDataListVariable::BotDataListVariable(std::string name, std::string_view identifier, bool saved)
    : ecs::GlobalVariable<BotDataList>(std::move(name), identifier, BotDataList{}, saved) {}

// The unreadable reason is left out, so a reason lives only from the reading to the check.
std::string BotDataListVariable::toText(const BotDataList& value) const {
  sj::Json list = sj::Json::array();
  for (const BotData& bot : value) {
    sj::Json o = sj::Json::object();
    o["position"] = positionToJson(bot.position);
    sj::Json cargo = sj::Json::array();
    for (const FishComponent& fish : bot.cargo) cargo.push_back(fishToJson(fish));
    o["cargo"] = std::move(cargo);
    o["taken"] = bot.taken;
    list.push_back(std::move(o));
  }
  sj::Json wrapper = sj::Json::object();
  wrapper["list"] = std::move(list);
  return sj::write(wrapper);
}

BotDataList BotDataListVariable::fromText(std::string_view text) const {
  const sj::Json root = sj::parse(text);
  if (!root.is_object()) throw sj::FormError("expected an object");
  BotDataList out;
  // An absent list is an empty one.
  if (!root.contains("list")) return out;
  const sj::Json& list = root["list"];
  if (!list.is_array()) throw sj::FormError("list: expected an array");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = fmt::format("list[{}]", i);
    // The catch is inside the loop, so with three records and a bad second one the first and third
    // still load.
    try {
      out.push_back(botFromJson(list[i], at));
    } catch (const std::exception& e) {
      BotData bad;
      // The text itself is the mark: checkBotData takes a record with an empty reason for a good
      // one.
      bad.unreadable = e.what();
      out.push_back(std::move(bad));
    }
  }
  return out;
}

std::string BotDataListVariable::logText() const {
  std::string out;
  for (const BotData& bot : value()) {
    if (!out.empty()) out += ",";
    out += fmt::format("({}, {}, {}) {} fish{}", bot.position.x, bot.position.y, bot.position.z, bot.cargo.size(),
                       bot.taken ? " taken" : "");
  }
  return out;
}

// The reasons are gathered before the erase, which destroys their texts. Two faults come out
// joined by "; ".
std::string checkBotData(BotDataList& list) {
  std::string reasons;
  for (const BotData& bot : list) {
    if (bot.unreadable.empty()) continue;
    if (!reasons.empty()) reasons += "; ";
    reasons += bot.unreadable + "; the bot starts afresh";
  }
  std::erase_if(list, [](const BotData& b) { return !b.unreadable.empty(); });
  for (BotData& bot : list) {
    // Fish records as the cargo list checks them; a bot's hold has room for every fish it took.
    std::string cargo = checkCargo(bot.cargo, static_cast<float>(bot.cargo.size()));
    if (!cargo.empty()) {
      if (!reasons.empty()) reasons += "; ";
      reasons += cargo;
    }
  }
  return reasons;
}

BotDataListVariable& botDataListOf(ecs::Globals& globals) {
  // The check is attached only on creation, so later callers share one list with its check already
  // in place.
  if (auto* existing = globals.find<BotDataListVariable>(BotDataListVariable::kIdentifier)) return *existing;
  auto& list = globals.create<BotDataListVariable>("savedDeliveryBots", BotDataListVariable::kIdentifier, true);
  list.setCheck(checkBotData);
  return list;
}

}  // namespace dh::game
