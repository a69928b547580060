// A save damaged in one way in every key it holds, played: the real scenes start from it, the boat
// sells a hold at the base and the bank is collected. Whatever the damage, both wallets stay finite
// and 0 or more, the hold sells, every value the game holds is one its meaning allows, and every
// damaged value is kept under its key + ".bad" as it was (its kind and its bytes).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/economy/balance.hpp"
#include "game/economy/boat_balance.hpp"
#include "game/economy/offline_reward.hpp"
#include "game/game_run.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/fish_list_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;
using S = buy_types::StatType;

const DateTime noon = *DateTime::fromCivil({2026, 12, 24, 12, 0, 0, 0});

enum class Damage { nan, infinity, minusInfinity, negative, huge, wrongKind, notUtf8, truncated };

std::string damageName(Damage d) {
  switch (d) {
    case Damage::nan: return "NaN";
    case Damage::infinity: return "Infinity";
    case Damage::minusInfinity: return "MinusInfinity";
    case Damage::negative: return "Negative";
    case Damage::huge: return "Huge";
    case Damage::wrongKind: return "WrongKind";
    case Damage::notUtf8: return "NotUtf8";
    case Damage::truncated: return "Truncated";
  }
  return "?";
}

const std::string notUtf8 = std::string("\xff\xfe", 2) + "AB";

// How one saved key is damaged: `json` replaces a number inside a JSON record (the form keeps
// reading), anything else replaces the whole value.
struct Key {
  enum Kind { text, json, integer, real };
  Key(std::string k, Kind how, std::string whole, std::string shorter = {})
      : key(std::move(k)), kind(how), good(std::move(whole)), cut(std::move(shorter)) {}
  std::string key;
  Kind kind;
  std::string good;  // json: the record, with "@" where the damaged number goes; text: the good text
  std::string cut;   // the text cut short (a number cut short is often another number: cut to nothing)
};

StoreValue damaged(const Key& k, Damage d) {
  const char* number = d == Damage::nan            ? "NaN"
                       : d == Damage::infinity      ? "Infinity"
                       : d == Damage::minusInfinity ? "-Infinity"
                       : d == Damage::negative      ? "-1000000"
                                                    : "1e39";
  auto fill = [&](std::string form, const std::string& with) {
    for (std::size_t at; (at = form.find('@')) != std::string::npos;) form.replace(at, 1, with);
    return form;
  };
  switch (d) {
    case Damage::wrongKind:
      return k.kind == Key::integer || k.kind == Key::real ? StoreValue(std::string("7")) : StoreValue(std::int32_t{7});
    case Damage::notUtf8:
      return notUtf8;
    case Damage::truncated: {
      const std::string whole = k.kind == Key::json ? fill(k.good, "5") : k.good;
      return k.kind == Key::json ? whole.substr(0, whole.size() / 2) : k.cut;
    }
    default:
      break;
  }
  if (k.kind == Key::real) {
    if (d == Damage::negative) return -1.0e6f;
    if (d == Damage::huge) return 3.0e38f;  // the largest floats: beyond any amount the game holds
    return d == Damage::nan ? std::nanf("") : (d == Damage::infinity ? INFINITY : -INFINITY);
  }
  if (k.kind == Key::integer) {
    if (d == Damage::negative) return std::int32_t{-1000000};
    if (d == Damage::huge) return std::string(number);
    return d == Damage::nan ? std::nanf("") : (d == Damage::infinity ? INFINITY : -INFINITY);
  }
  if (k.kind == Key::json) {
    // JSON writes the non-finite numbers as strings.
    const bool quoted = d == Damage::nan || d == Damage::infinity || d == Damage::minusInfinity;
    return fill(k.good, quoted ? "\"" + std::string(number) + "\"" : std::string(number));
  }
  return std::string(number);
}

std::string gv(std::string_view id) { return "GV_" + std::string(id); }

class DamagedSave : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override {
    Clock::device().setZoneOffsetSeconds(0);
    Clock::device().setUtcNow(noon);
  }
  void TearDown() override {
    test::stopGame(runtime);
    Variables::instance = nullptr;
    Clock::device().useSystemTime();
  }

  // A real save: a new game played a moment and quit, so that the spawners and the bank wrote
  // their keys too.
  static std::map<std::string, StoreValue, std::less<>> realSave() {
    MemoryStore s;
    auto r = test::startGame(s, [](Runtime& g) { return g.graph().find("ShopScreen") != nullptr; });
    test::stepFrames(*r, 30);
    test::stopGame(r, true);
    Variables::instance = nullptr;
    return s.values();
  }

  std::vector<Key> keys(const std::map<std::string, StoreValue, std::less<>>& save) {
    const std::string fish =
        R"({"list":[{"fishName":"Sprat","cost":[{"type":0,"value":@}],"baseCost":[{"type":0,"value":4}],"size":1,"exp":@}]})";
    std::vector<Key> out = {
        {gv("6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a01"), Key::json,
         R"({"dictionary":{"keyData":[0],"valueData":[{"name":"Money","icon":"icons/money","value":@,"primary":true,"special":false,"forceShow":false}]}})"},
        {gv("6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a02"), Key::json,
         R"({"dictionary":{"keyData":[0],"valueData":[{"name":"Money","icon":"icons/money","value":@,"primary":true,"special":false,"forceShow":false}]}})"},
        {gv("6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a03"), Key::json, fish},
        {gv("6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a04"), Key::text, "12.5"},
        {gv("5c0e7b2a41d94f6b9e3a8c7d6f5e4003"), Key::text, "1"},  // the cargo stat's level
        {gv("5c0e7b2a41d94f6b9e3a8c7d6f5e4000"), Key::text, "1"},  // the health stat's level
        {gv("b0a7c1d2e3f4450689a1b2c3d4e5f605"), Key::text, "2"},  // boatCurrentCargo
        {gv("b0a7c1d2e3f4450689a1b2c3d4e5f606"), Key::text, "30"},  // boatCurrentFuel
        {gv("b0a7c1d2e3f4450689a1b2c3d4e5f607"), Key::text, "10"},  // boatCurrentHealth
        {gv("b0a7c1d2e3f4450689a1b2c3d4e5f608"), Key::text, "2"},  // boatCurrentLevel
        {gv("b0a7c1d2e3f4450689a1b2c3d4e5f609"), Key::text, "[1,0,2]", "[1,0"},  // boatSavedPos
        {gv("c12a0000000000000000000000000005"), Key::text, "12/24/2026 11:00:00", "12/24/"},  // bank.lastDate
        {gv("c12a0000000000000000000000000006"), Key::text, "50"},  // bank.reward
        {"shopTutorial", Key::integer, "1"},
        {"turboEngineLevel", Key::integer, "1"},
        {"bronze_medalCargoLevel", Key::integer, "1"},
        {"Medals_bronze_", Key::integer, "1"},
        // The systems that came later: the bots, the baits, the collections, the mines, the winter,
        // the analytics and the first steps' flags.
        {gv("b0751a7e5d2c4e8f9a6b3c1d0e2f4a51"), Key::text, R"({"list":[]})", R"({"list":[)"},  // the delivery bots
        {gv("d51b7e20a3c94f0e8b6d2a1c9e4f7b02"), Key::text, R"({"list":[]})", R"({"list":[)"},  // BaitsPlacedList
        {gv("d51b7e20a3c94f0e8b6d2a1c9e4f0010"), Key::text, "[0,1,0,0,0]", "[0,1"},  // collectionLevels
        {gv("d51b7e20a3c94f0e8b6d2a1c9e4f0011"), Key::text, "5"},                    // collectionShrimpCount
        {gv("d51b7e20a3c94f0e8b6d2a1c9e4f0016"), Key::text, "true", "tr"},           // collection.done.0
        {gv("8f14501da99f433984b9addf39c141df"), Key::text, "70"},                   // playTime
        {gv("dcf694a3f67896989f1ac85eff58bfb4"), Key::text, "[]", "["},              // showUpTime
        {gv("7d1c0e5a9b2f4c3d8e6a1b0c2d4f6e00"), Key::text, "0"},                    // currentColdDamage
        {gv("5c0e7b2a41d94f6b9e3a8c7d6f5e4100"), Key::text, "0"},                    // item.baitCoinsUp
        {gv("5c0e7b2a41d94f6b9e3a8c7d6f5e400c"), Key::text, "1"},                    // level.catcherBotCount
        {"ABTest_TNoBots_CurrentCohort", Key::integer, "1"},
        {"StartWall", Key::integer, "1"},
        {"steerHintDone", Key::integer, "1"},
        {"isTestInitialized", Key::integer, "1"},
        {"collectionsTutorial", Key::integer, "1"},
        {"playTimeAchivements_0", Key::integer, "1"},
        {"onboarding.ApplicationStart", Key::integer, "1"},
        {"baitGift.Reef coin crate", Key::integer, "1"},
        {"MineBronzeMetallincomeLevel", Key::integer, "1"},
        {"CampfireWest_PowerLevel", Key::integer, "1"},
        {"Ice_TemperatureCapacityLevel", Key::integer, "1"},
        {"MineBronzeMetallcurrentValue", Key::real, "1"},
        {"MineBronzeMetalllast", Key::text, "63933874301.5"},
        {"gateLastOnline 0", Key::text, "12/24/2026 11:00:00", "12/24/"},
        {"isCustomGdprAccepted", Key::text, R"({"value":1})", R"({"value":)"},
        {"playTimeSystem.startTime", Key::text, R"({"value":63933873838.5})", R"({"value":6393)"},
    };
    // The spawners' keys as a real run wrote them: a time (ticks as text) and a count (guid + "i").
    for (const auto& [key, value] : save)
      if (key.size() == 36 && key[8] == '-' && std::holds_alternative<std::string>(value)) {
        out.emplace_back(key, Key::text, std::get<std::string>(value));
        out.emplace_back(key + "i", Key::integer, "3");
        break;
      }
    return out;
  }

  MemoryStore store;  // outlives the run, which the tear-down ends
  std::unique_ptr<Runtime> runtime;
};

// Same kind and same bits (a NaN is the NaN it was).
bool sameValue(const StoreValue& a, const StoreValue& b) {
  return std::visit([&](const auto& v) { return sameStoreValue(a, v); }, b);
}

TEST_P(DamagedSave, TheGameStillSellsAndCollectsAndKeepsEveryDamagedValueAside) {
  static const auto save = realSave();
  for (const auto& [key, value] : save) store.setValue(key, value);
  const std::vector<Key> damagedKeys = keys(save);
  ASSERT_GT(damagedKeys.size(), 15u) << "the real save has no spawner keys";
  std::map<std::string, StoreValue> wrote;
  for (const Key& k : damagedKeys) {
    wrote[k.key] = damaged(k, GetParam());
    store.setValue(k.key, wrote[k.key]);
  }

  log::Capture capture;
  runtime = test::startGame(store, [](Runtime& g) { return g.graph().find("ShopScreen") != nullptr; });
  ASSERT_NE(runtime->graph().find("ShopScreen"), nullptr);
  test::stepFrames(*runtime, 3);
  ecs::World& w = runtime->world();
  CurrencyVariable& main = Currency::currencies();
  CurrencyVariable& onBoard = Currency::onBoatCurrencies();
  auto& cargo = requiredGlobal<FloatVariable>(w, "boatCurrentCargo");
  BoatComponent& boat = w.get<BoatComponent>(runtime->graph().find("Boat")->entity());

  // Every value the game holds is one its meaning allows.
  auto amountsOk = [](const CurrencyVariable& wallet) {
    bool ok = !wallet.value().empty();
    wallet.value().forEach([&](T, const CurrencyData& d) { ok = ok && std::isfinite(d.value) && d.value >= 0.0f; });
    return ok;
  };
  EXPECT_TRUE(amountsOk(main)) << main.toText(main.value());
  EXPECT_TRUE(amountsOk(onBoard)) << onBoard.toText(onBoard.value());
  for (const char* name : {"boatCurrentCargo", "boatCurrentFuel", "boatCurrentHealth", "bank.reward"}) {
    const float v = requiredGlobal<FloatVariable>(w, name).value();
    EXPECT_TRUE(std::isfinite(v) && v >= 0.0f) << name << " = " << v;
  }
  EXPECT_LE(requiredGlobal<FloatVariable>(w, "boatCurrentFuel").value(), boat.fuel);
  EXPECT_LE(requiredGlobal<FloatVariable>(w, "boatCurrentHealth").value(), boat.health);
  const int level = requiredGlobal<ecs::GlobalVariable<int>>(w, "boatCurrentLevel").value();
  EXPECT_TRUE(level >= 1 && level <= Balance::MaxLevel(S::level)) << level;
  for (int i = 0; i < 20; ++i) {
    const int l = Variables::savedStatLevel(static_cast<S>(i));
    EXPECT_TRUE(l >= 0 && l <= Balance::MaxLevel(static_cast<S>(i))) << "stat " << i << " level " << l;
  }
  const float exp = Variables::instance->boatCurrentExp->value();
  EXPECT_TRUE(std::isfinite(exp) && exp >= 0.0f) << exp;
  EXPECT_LE(static_cast<float>(Variables::instance->catchedFish->value().size()), boat.cargo);
  const glm::vec3 at = boat.transform->position();
  EXPECT_TRUE(std::abs(at.x) < 5000.0f && std::abs(at.z) < 5000.0f);

  // The hold sells: a catch's worth in it, the boat sails into the base.
  cargo.setValue(2.0f);
  onBoard.add(CurrencyTuple{T::Money, 40.0f});
  requiredGlobal<FloatVariable>(w, "boatCurrentFuel").setValue(boat.fuel);
  const float before = main.Get(T::Money);
  for (int i = 0; i < 240 && cargo.value() > 0.0f; ++i) test::steerFrames(*runtime, {0.0f, -1.0f}, 1);
  test::stepFrames(*runtime, 2);
  EXPECT_EQ(cargo.value(), 0.0f) << "the hold never sold";
  EXPECT_NEAR(main.Get(T::Money), before + 40.0f, 1e-3f * (before + 40.0f));

  // The bank's content is collected into the wallet.
  SceneObject* bankObject = runtime->graph().find("ShopScreen/BankPanel");
  ASSERT_TRUE(bankObject != nullptr && bankObject->behaviour<OfflineReward>() != nullptr);
  OfflineReward& bank = *bankObject->behaviour<OfflineReward>();
  const float content = bank.rewardMoney->value();
  const float beforeCollect = main.Get(T::Money);
  bank.Collect();
  test::stepFrames(*runtime, 70);
  EXPECT_NEAR(main.Get(T::Money), beforeCollect + content, 1e-3f * (beforeCollect + content + 1.0f));
  EXPECT_TRUE(amountsOk(main)) << main.toText(main.value());
  EXPECT_TRUE(amountsOk(onBoard)) << onBoard.toText(onBoard.value());

  // Every damaged value is aside as it was, and its refusal was said, naming the key.
  for (const auto& [key, value] : wrote) {
    const std::optional<StoreValue> aside = store.value(key + ".bad");
    EXPECT_TRUE(aside.has_value() && sameValue(*aside, value)) << key << " was not kept aside as it was";
    bool named = false;
    for (const log::Line& l : capture.lines()) named = named || (l.level == log::Level::error && l.text.find(key) != std::string::npos);
    EXPECT_TRUE(named) << key << " was refused without a word";
  }
}

// Values of the right form that only their meaning refuses, each alone in a real save: the checks
// of the scene's readers (the sea's bounds, the hold, the catalogue) are the ones that catch them.
TEST(DamagedSaveByMeaning, TheScenesReadersRefuseWhatTheirMeaningDoesNotAllow) {
  const std::string fish = R"({"fishName":"Sprat","cost":[{"type":0,"value":2}],"size":1,"exp":1})";
  std::string fiveThousand = R"({"list":[)";
  for (int i = 0; i < 5000; ++i) fiveThousand += (i == 0 ? "" : ",") + fish;
  fiveThousand += "]}";
  struct Case {
    std::string key;
    StoreValue held;
    std::function<bool(Runtime&)> repaired;
  };
  const std::vector<Case> cases = {
      {gv("b0a7c1d2e3f4450689a1b2c3d4e5f609"), "[1e30,0,1e30]",
       [](Runtime& r) {
         const glm::vec3 at = r.graph().find("Boat")->transform().position();
         return std::abs(at.x) < 100.0f && std::abs(at.z) < 100.0f;
       }},
      {gv("6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a03"), fiveThousand,
       [](Runtime& r) {
         const BoatComponent& boat = r.world().get<BoatComponent>(r.graph().find("Boat")->entity());
         return static_cast<float>(Variables::instance->catchedFish->value().size()) <= boat.cargo;
       }},
      {gv("6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a01"),
       R"({"dictionary":{"keyData":[0,999,-1],"valueData":[{"name":"Money","value":5},{"name":"X","value":1},{"name":"Y","value":1}]}})",
       [](Runtime&) {
         bool ok = Currency::currencies().Get(T::Money) == 5.0f;
         Currency::currencies().value().forEach([&](T t, const CurrencyData&) {
           ok = ok && static_cast<int>(t) >= 0 && static_cast<int>(t) < Currency::typeCount;
         });
         return ok;
       }},
      {gv("b0a7c1d2e3f4450689a1b2c3d4e5f608"), "100000",
       [](Runtime& r) {
         return requiredGlobal<ecs::GlobalVariable<int>>(r.world(), "boatCurrentLevel").value() ==
                Balance::MaxLevel(S::level);
       }},
      // Levels beyond an attribute's cap and a medal count beyond its set are clamped (and the
      // clamped value written back: these keys are read again whenever asked).
      {"turboEngineLevel", std::int32_t{100000},
       [](Runtime&) {
         const std::int32_t l = store().getInt("turboEngineLevel");
         return l > 0 && l < 100000;
       }},
      {"Medals_bronze_", std::int32_t{100000},
       [](Runtime&) {
         const std::int32_t n = store().getInt("Medals_bronze_");
         return n > 0 && n < 100000;
       }},
  };
  Clock::device().setZoneOffsetSeconds(0);
  Clock::device().setUtcNow(noon);
  for (const Case& c : cases) {
    MemoryStore store;
    store.setValue(c.key, c.held);
    auto runtime = test::startGame(store, [](Runtime& g) { return g.graph().find("ShopScreen") != nullptr; });
    test::stepFrames(*runtime, 3);
    EXPECT_TRUE(c.repaired(*runtime)) << c.key;
    const std::optional<StoreValue> aside = store.value(c.key + ".bad");
    EXPECT_TRUE(aside.has_value() && sameValue(*aside, c.held)) << c.key;
    test::stopGame(runtime);
    Variables::instance = nullptr;
  }
  Clock::device().useSystemTime();
}

// The hold grows with the storage market, whose scene arrives after the boat's: a hold filled past
// the bare stat is the player's real catch and comes back whole, while what even the bigger hold
// cannot take is still refused.
TEST(DamagedSaveByMeaning, AHoldEnlargedByTheMarketKeepsItsCatchAcrossARestart) {
  const std::string fish = R"({"fishName":"Sprat","cost":[{"type":0,"value":2}],"size":1,"exp":1})";
  auto listOf = [&](int n) {
    std::string list = R"({"list":[)";
    for (int i = 0; i < n; ++i) list += (i == 0 ? "" : ",") + fish;
    return list + "]}";
  };
  Clock::device().setZoneOffsetSeconds(0);
  Clock::device().setUtcNow(noon);
  struct Case {
    int weight;
    bool kept;
  };
  for (const Case c : {Case{6, true}, Case{1000, false}}) {
    MemoryStore store;
    store.setInt("storageLevel", 1);
    store.setString(gv("b0a7c1d2e3f4450689a1b2c3d4e5f605"), std::to_string(c.weight));  // boatCurrentCargo
    store.setString(gv("6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a03"), listOf(c.weight));          // the cargo list
    auto runtime = test::startGame(store, [](Runtime& g) { return g.graph().find("ShopScreen") != nullptr; });
    test::stepFrames(*runtime, 3);
    const BoatComponent& boat = runtime->world().get<BoatComponent>(runtime->graph().find("Boat")->entity());
    const float bare = boat.cargo - BoatBalance::StorageValue(1, 0);
    ASSERT_LT(bare, 6.0f) << "the case must lie beyond the bare hold";
    ASSERT_GE(boat.cargo, 6.0f) << "and within the market's hold";
    const float weight = requiredGlobal<FloatVariable>(runtime->world(), "boatCurrentCargo").value();
    const auto listed = Variables::instance->catchedFish->value().size();
    if (c.kept) {
      EXPECT_EQ(weight, 6.0f);
      EXPECT_EQ(listed, 6u);
      EXPECT_FALSE(store.value(gv("b0a7c1d2e3f4450689a1b2c3d4e5f605") + ".bad").has_value());
    } else {
      EXPECT_LE(weight, boat.cargo);
      EXPECT_LE(static_cast<float>(listed), boat.cargo);
      EXPECT_TRUE(store.value(gv("b0a7c1d2e3f4450689a1b2c3d4e5f605") + ".bad").has_value());
    }
    test::stopGame(runtime);
    Variables::instance = nullptr;
  }
  Clock::device().useSystemTime();
}

// The saved globals the content declares, by store key, with their declared type.
std::map<std::string, std::string> contentSavedGlobals() {
  std::map<std::string, std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(DEEPHAUL_SOURCE_DIR "/content")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("globals") || !doc["globals"].is_array()) continue;
    for (const nlohmann::json& g : doc["globals"]) {
      if (!g.is_object() || !g.value("saved", false) || !g.contains("id") || !g["id"].is_string()) continue;
      std::string id = g["id"].get<std::string>();
      for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      found[gv(id)] = g.value("type", "");
    }
  }
  return found;
}

// Keys of one family share their reader, so one row of the damage table stands for all of them: the
// family's key named here, which must itself be a row.
struct Family {
  std::string prefix;
  std::string suffix;
  std::string row;
};

// A key that matches no row and no family is a saved value nobody damaged yet: the next system's
// keys fail here until they have a row above (and a reader that passes it).
TEST_F(DamagedSave, EverySavedKeyHasARowInTheDamageTable) {
  const auto save = realSave();
  const std::vector<Key> rows = keys(save);
  std::set<std::string> rowKeys;
  for (const Key& k : rows) rowKeys.insert(k.key);
  std::string spawnerTime, spawnerCount;
  for (const Key& k : rows)
    if (k.key.size() == 36 && k.key[8] == '-') spawnerTime = k.key;
    else if (k.key.size() == 37 && k.key[8] == '-') spawnerCount = k.key;
  ASSERT_FALSE(spawnerTime.empty() || spawnerCount.empty());
  const std::vector<Family> families = {
      {gv("5c0e7b2a41d94f6b9e3a8c7d6f5e40"), "", gv("5c0e7b2a41d94f6b9e3a8c7d6f5e4003")},  // stat levels
      {gv("5c0e7b2a41d94f6b9e3a8c7d6f5e41"), "", gv("5c0e7b2a41d94f6b9e3a8c7d6f5e4100")},  // item levels
      {"Mine", "currentValue", "MineBronzeMetallcurrentValue"},
      {"Mine", "last", "MineBronzeMetalllast"},
      {"", "Level", "turboEngineLevel"},  // attribute levels: markets, medals, mines, campfires, the ice shop
      {"Medals_", "", "Medals_bronze_"},
      {"ABTest_", "_CurrentCohort", "ABTest_TNoBots_CurrentCohort"},
      {"onboarding.", "", "onboarding.ApplicationStart"},
      {"baitGift.", "", "baitGift.Reef coin crate"},
      {"gateLastOnline ", "", "gateLastOnline 0"},
      {"playTimeAchivements_", "", "playTimeAchivements_0"},
  };
  // A saved global of the content without a check of its own is read by its type's reader.
  const std::map<std::string, std::string> byType = {
      {"bool", gv("d51b7e20a3c94f0e8b6d2a1c9e4f0016")},  // collection.done.0
      {"int", gv("d51b7e20a3c94f0e8b6d2a1c9e4f0011")},   // collectionShrimpCount
      {"intList", gv("d51b7e20a3c94f0e8b6d2a1c9e4f0010")},  // collectionLevels
  };
  for (const Family& f : families) EXPECT_TRUE(rowKeys.count(f.row)) << f.row << " stands for a family but has no row";
  for (const auto& [type, row] : byType) EXPECT_TRUE(rowKeys.count(row)) << row << " has no row";

  const std::map<std::string, std::string> globals = contentSavedGlobals();
  ASSERT_GT(globals.size(), 30u) << "the content's saved globals were not found";
  std::map<std::string, std::string> saved = globals;  // key -> declared type (empty for none)
  for (const auto& [key, value] : save) saved.try_emplace(key, "");
  for (int i = 0; i < 20; ++i) saved.try_emplace(gv(fmt::format("5c0e7b2a41d94f6b9e3a8c7d6f5e40{:02x}", i)), "");
  for (const auto& [key, type] : saved) {
    if (key.ends_with(".bad") || rowKeys.count(key)) continue;
    if (key.size() == 36 && key[8] == '-') continue;  // a spawner's time: spawnerTime's row
    if (key.size() == 37 && key[8] == '-' && key.back() == 'i') continue;  // its count: spawnerCount's row
    bool covered = byType.count(type) != 0;
    for (const Family& f : families)
      covered = covered || (key.size() >= f.prefix.size() + f.suffix.size() && key.starts_with(f.prefix) &&
                            key.ends_with(f.suffix));
    EXPECT_TRUE(covered) << "the saved key " << key << (type.empty() ? "" : " (" + type + ")")
                         << " has no row in the damage table";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, DamagedSave,
                         ::testing::Values(Damage::nan, Damage::infinity, Damage::minusInfinity, Damage::negative,
                                           Damage::huge, Damage::wrongKind, Damage::notUtf8, Damage::truncated),
                         [](const ::testing::TestParamInfo<Damage>& info) { return damageName(info.param); });

}  // namespace
}  // namespace dh::game
