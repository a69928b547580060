/*
 * Checks how game state travels to and from a key-value store: single saveable values, player
 * flags and doubles, and the shared variables that an ecs::World holds under "GV_" keys. The
 * fixture installs an in-memory store, so a test can plant a text, let a variable read it, change
 * the value and compare the stored text exactly. Saveable values must reach the store at once,
 * while shared variables get a world.update before their texts are compared. Tests of unreadable
 * texts expect the default or initial value to stay and the text to be copied to the key with
 * ".bad" added. The tests at the end tie enum numbers to names and expect event payloads to refuse
 * saving.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/world.hpp"
#include "engine/core/culture.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "game/economy/balance.hpp"
#include "game/fish/fish_saved_form.hpp"
#include "game/state/boat_current_exp.hpp"
#include "game/state/buy_events.hpp"
#include "game/state/currency_saved_form.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/date_time_extensions.hpp"
#include "game/state/fish_list_variable.hpp"
#include "game/state/player_prefs_extension.hpp"
#include "game/state/saveable_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

// The store is declared before the world and is therefore destroyed after it. By then TearDown has
// already detached it from the global access point.
class SavedStateTest : public ::testing::Test {
 protected:
  void SetUp() override { setStore(&store); }
  void TearDown() override {
    // Both pointers outlive a test, but what they point to does not. A leftover
    // Variables::instance would also win over the next one, because Start keeps the first instance
    // it finds.
    setStore(nullptr);
    Variables::instance = nullptr;
  }
  MemoryStore store;
  ecs::World world;
};

TEST_F(SavedStateTest, SaveableVariableReadsOnceAndWritesAtOnce) {
  store.setString("k", R"({"value":7})");
  SaveableVariable<int> v("k", 3);
  EXPECT_EQ(v.value(), 7);
  store.setString("k", R"({"value":9})");
  EXPECT_EQ(v.value(), 7) << "later reads use memory";
  std::vector<int> changes;
  v.onValueChanged = [&](const int& x) { changes.push_back(x); };
  // 7 equals the value in memory but not the 9 now in the store. The comparison uses memory alone,
  // so there is neither a callback nor a write.
  v.setValue(7);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(store.getString("k"), R"({"value":9})") << "an equal value never rewrites the key";
  v.setValue(11);
  EXPECT_EQ(changes, std::vector<int>{11});
  EXPECT_EQ(store.getString("k"), R"({"value":11})");
}

TEST_F(SavedStateTest, SaveableVariableComparesWithTheTypesDefaultBeforeTheFirstRead) {
  store.setString("gdpr", R"({"value":1})");
  SaveableVariable<int> v("gdpr", 5);
  // setValue does not load the key first. Until a read happens, memory holds the 0 of a plain int,
  // not the constructor's 5, so setting 0 looks like no change and the stored 1 survives.
  v.setValue(0);
  EXPECT_EQ(store.getString("gdpr"), R"({"value":1})") << "writing 0 before any read stores nothing";
  SaveableVariable<int> absent("absent", 5);
  // Building a variable creates no key, so IsSetted stays false, and the conversion to const int&
  // falls back to the constructor's 5.
  EXPECT_FALSE(absent.IsSetted());
  EXPECT_EQ(static_cast<const int&>(absent), 5);
}

TEST_F(SavedStateTest, AWriteDoesNotMarkTheValueAsRead) {
  SaveableVariable<int> v("gdpr", 0);
  std::vector<int> changes;
  v.onValueChanged = [&](const int& x) { changes.push_back(x); };
  // The write changes memory from 0 to 1 and reaches the store, yet bInited stays false because
  // only a read sets it.
  v.setValue(1);
  EXPECT_FALSE(v.bInited());
  EXPECT_EQ(store.getString("gdpr"), R"({"value":1})");
  v.setValue(1);
  EXPECT_EQ(changes, std::vector<int>{1}) << "equal to the value in memory";
  // The variable still counts as unread, so the next value() replaces the 1 in memory with this 4
  // and calls no callback. After that the 5 stored below goes unnoticed.
  store.setString("gdpr", R"({"value":4})");
  EXPECT_EQ(v.value(), 4) << "the first read loads the store, whatever was written before";
  EXPECT_TRUE(v.bInited());
  store.setString("gdpr", R"({"value":5})");
  EXPECT_EQ(v.value(), 4);
  EXPECT_EQ(changes, std::vector<int>{1}) << "reading is no change";
}

TEST_F(SavedStateTest, SaveableDoubleKeepsItsDigits) {
  SaveableVariable<double> v("playTimeSystem.startTime", 0.0);
  // The number needs 14 significant digits and is exact in a double, since .125 is one eighth.
  // Going through a float or a short number format would lose the seconds or the fraction.
  v.setValue(63861234567.125);
  EXPECT_EQ(store.getString("playTimeSystem.startTime"), R"({"value":63861234567.125})");
  // A second variable on the same key has to parse the stored text; asking v again could be
  // answered from memory.
  SaveableVariable<double> again("playTimeSystem.startTime", 0.0);
  EXPECT_EQ(again.value(), 63861234567.125);
}

TEST_F(SavedStateTest, AnUnreadableSaveableTextKeepsTheDefault) {
  store.setString("k", "{\"value\":");
  // The text is parsed at the first value() call, so the capture must exist before that call to
  // count the error.
  log::Capture capture;
  SaveableVariable<int> v("k", 3);
  EXPECT_EQ(v.value(), 3);
  EXPECT_EQ(capture.count(log::Level::error), 1u);
  EXPECT_EQ(store.getString("k.bad"), "{\"value\":");
}

TEST_F(SavedStateTest, FlagsAndDoubles) {
  EXPECT_FALSE(PlayerPrefsExtension::GetBool("f"));
  EXPECT_TRUE(PlayerPrefsExtension::GetBool("f", true));
  // A flag is stored as the integer 1, and a stored flag beats the fallback argument: GetBool with
  // false still returns true afterwards.
  PlayerPrefsExtension::SetBool("f", true);
  EXPECT_EQ(store.getInt("f"), 1);
  EXPECT_TRUE(PlayerPrefsExtension::GetBool("f", false));
  EXPECT_EQ(PlayerPrefsExtensions::GetDouble("d"), 0.0);
  // Doubles are written and read with the current culture. Under de-DE the decimal sign is a
  // comma, so 1.25 becomes "1,25" and is read back from that form.
  Culture::setCurrent("de-DE");
  PlayerPrefsExtensions::SetDouble("d", 1.25);
  EXPECT_EQ(store.getString("d"), "1,25");
  EXPECT_EQ(PlayerPrefsExtensions::GetDouble("d"), 1.25);
  store.setString("d", "abc");
  log::Capture capture;
  EXPECT_EQ(PlayerPrefsExtensions::GetDouble("d"), 0.0);
  EXPECT_EQ(store.getString("d.bad"), "abc");
  // The culture is global and TearDown does not restore it. The checks above are EXPECTs, which do
  // not leave the test on failure, so this line is still reached.
  Culture::resetCurrent();
}

TEST(DateTimeExtensions, TotalSecondsFromYearOne) {
  const auto t = DateTime::fromCivil({1970, 1, 1, 0, 0, 1, 500});
  ASSERT_TRUE(t);
  // Midnight on 1 January 1970 lies 719162 days after 1 January of year one, which is 62135596800
  // seconds. The 1 second and 500 milliseconds add 1.5.
  EXPECT_DOUBLE_EQ(DateTimeExtensions::TotalSeconds(*t), 62135596801.5);
}

TEST_F(SavedStateTest, AnEmptyCargoIsWrittenAndReadBack) {
  auto& cargo = world.globals().create<FishListVariable>("cargo", "00000000000000000000000000000003");
  // An empty cargo is a value of its own and gets a real text with an empty list, so emptying the
  // hold can overwrite an earlier cargo.
  EXPECT_EQ(cargo.toText({}), R"({"list":[]})");
  EXPECT_TRUE(cargo.fromText(R"({"list":[]})").empty());
  EXPECT_TRUE(cargo.value().empty());
}

TEST_F(SavedStateTest, ACargoEntryIsWrittenInFieldOrder) {
  FishComponent f;
  f.health = 39;
  // Currency types are saved as their enum numbers, Money as 0 and Caviar as 2, so renumbering the
  // enum would change the meaning of saved texts.
  f.baseCost = {{Currency::Type::Money, 4}, {Currency::Type::Caviar, 1}};
  f.cost = {{Currency::Type::Money, 4}};
  f.exp = 2.5f;
  // 0.1 has no exact float form. The text must show the short 0.1, not the longer digits that
  // appear when the float is widened to a double.
  f.priority = 0.1f;
  f._clrFishColor = Color(0.5f);
  f.calmTimer = TimerAction(3);
  // The timer runs when it is written, so the inactive timer read back below shows that only its
  // cooldown of 3 travels.
  f.calmTimer.Start();
  f.fishName = "Perch";
  f.spawnerPosition = {1, 2, 3};
  f.targetedRods = {EntityRef{7}};
  f.season = FishSeason::winter;
  const std::string text = saved_json::write(fishToJson(f));
  // Every public field in declared order; _clrFishColor, _goModel and _goCtrlFish are not saved.
  EXPECT_EQ(
      text,
      R"({"transform":{"instanceID":0},"entityProvider":{"instanceID":0},"infoBlockPrefab":{"instanceID":0},)"
      R"("goldGlow":{"instanceID":0},"catchedEffect":{"instanceID":0},"deathVFX":{"instanceID":0},)"
      R"("health":39,"normalState":{"speed":0,"acceleration":0},"activeState":{"speed":0,"acceleration":0},)"
      R"("baseCost":[{"type":0,"value":4},{"type":2,"value":1}],"cost":[{"type":0,"value":4}],)"
      R"("size":0,"exp":2.5,"minTimeCatching":0,"alwaysMoving":false,"priority":0.1,"fFishSpeed":0,)"
      R"("FishDeadColor":{"r":1,"g":1,"b":1,"a":1},"FishAliveColor":{"r":1,"g":1,"b":1,"a":1},)"
      R"("FishClass":0,"picture":"","type":0,"behaviorType":0,"addInCollection":false,"fishName":"Perch",)"
      R"("damage":0,"detectionRadius":0,"priceBoosted":false,"spawnerEntity":{"id":0},)"
      R"("spawnerPosition":{"x":1,"y":2,"z":3},"spawnerMaxPatrolArea":0,"healthBarEntity":{"id":0},)"
      R"("targetedRods":[{"id":7}],"currentHealth":0,"calmTimer":{"cooldown":3},)"
      R"("activeStateTimer":{"cooldown":0},"attackTimer":0,"additionalSpeedPerSec":0,)"
      R"("position":{"x":0,"y":0,"z":0},"currentVelocity":{"x":0,"y":0,"z":0},)"
      R"("targetPoint":{"x":0,"y":0,"z":0},"multAcceleration":1,"forceBackHome":0,"isClose":false,)"
      R"("season":1,"moveIdx":0,"doubleExp":false})");

  // This variable stands outside any world. toText and fromText work on the value passed in or
  // returned, so the round trip needs no registration.
  FishListVariable cargo("cargo", "00000000000000000000000000000003");
  const FishList back = cargo.fromText(cargo.toText({f}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].health, 39);
  EXPECT_EQ(back[0].cost, f.cost);
  EXPECT_EQ(back[0].fishName, "Perch");
  EXPECT_EQ(back[0].season, FishSeason::winter);
  EXPECT_EQ(back[0].calmTimer.cooldown, 3);
  EXPECT_FALSE(back[0].calmTimer.isActive()) << "the time left is not saved";
  // Writing the result again compares the whole text, which also catches a saved field that was
  // set above but lost on reading and has no check of its own.
  EXPECT_EQ(cargo.toText(back), cargo.toText({f}));
}

TEST_F(SavedStateTest, ACargoEntryKeepsBothMovementConfigsApart) {
  FishComponent f;
  // Four different numbers make a mix-up visible, whether between the two states or between speed
  // and acceleration. With equal or zero values a swap would pass.
  f.normalState = {1.5f, 4.0f};
  f.activeState = {6.25f, 0.5f};
  FishListVariable cargo("cargo", "00000000000000000000000000000003");
  const FishList back = cargo.fromText(cargo.toText({f}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].normalState, (FishMovementConfig{1.5f, 4.0f}));
  EXPECT_EQ(back[0].activeState, (FishMovementConfig{6.25f, 0.5f}));
}

// A fraction where a whole number belongs is a damaged text, not a number to cut down; a whole
// number written as a real ("3.0") is still taken.
TEST_F(SavedStateTest, AFractionInAWholeNumberFieldMakesTheSavedTextUnreadable) {
  const std::string walletKey = "GV_00000000000000000000000000000011";
  const std::string cargoKey = "GV_00000000000000000000000000000012";
  // Each text is well-formed JSON with a single fraction in a whole-number field, at various
  // depths: a dictionary key, a plain field, a cost type, an entity id and an object reference.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {walletKey, R"({"dictionary":{"keyData":[3.5],"valueData":[{"value":1}]}})"},
      {cargoKey, R"({"list":[{"size":3.5}]})"},
      {cargoKey, R"({"list":[{"cost":[{"type":0.5,"value":4}]}]})"},
      {cargoKey, R"({"list":[{"moveIdx":-1.5}]})"},
      {cargoKey, R"({"list":[{"spawnerEntity":{"id":7.25}}]})"},
      {cargoKey, R"({"list":[{"transform":{"instanceID":0.5}}]})"},
  };
  CurrencyDictionary start;
  start.set(Currency::Type::Money, {"Money", "", 5});
  for (const auto& [key, text] : bad) {
    SCOPED_TRACE(text);
    // The cargo key comes up five times, so without clearing, a ".bad" text from an earlier round
    // would still be there. The capture and the world are new for each round too, which keeps the
    // error count at one.
    store.deleteAll();
    store.setString(key, text);
    log::Capture capture;
    ecs::World w;
    if (key == walletKey) {
      // The wallet falls back to the whole initial dictionary, Money at 5, rather than to a
      // dictionary with the bad entry left out.
      EXPECT_EQ(w.globals().create<CurrencyVariable>("wallet", key.substr(3), start).value(), start);
    } else {
      // One damaged field rejects the whole list, not just the entry that holds it.
      EXPECT_TRUE(w.globals().create<FishListVariable>("cargo", key.substr(3)).value().empty());
    }
    EXPECT_EQ(capture.count(log::Level::error), 1u);
    EXPECT_TRUE(capture.contains(log::Level::error, key));
    EXPECT_EQ(store.getString(key + ".bad"), text);
  }

  FishListVariable cargo("cargo", "00000000000000000000000000000012");
  const FishList whole = cargo.fromText(R"({"list":[{"size":3.0,"cost":[{"type":2.0,"value":4}]}]})");
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].size, 3);
  EXPECT_EQ(whole[0].cost, (std::vector<Cost>{{Currency::Type::Caviar, 4}}));
  EXPECT_EQ(readCurrencyDictionary(R"({"dictionary":{"keyData":[2.0],"valueData":[{"value":1}]}})")
                .at(Currency::Type::Caviar)
                .value,
            1.0f);
}

TEST_F(SavedStateTest, BoatExperienceIsSavedWithSevenDigits) {
  BoatCurrentExp exp("exp", "00000000000000000000000000000004");
  // Seven significant digits turn 12345678 into 1.234568E+07, so the last digit is rounded away
  // and the text stands for 12345680. Smaller values such as 1.5 keep their plain form.
  EXPECT_EQ(exp.toText(12345678.0f), "1.234568E+07");
  EXPECT_EQ(exp.toText(1.5f), "1.5");
}

TEST_F(SavedStateTest, LegacyExperienceIsMergedWhenTheSavedTextIsRead) {
  const std::string legacy = BoatCurrentExp::legacyKey();
  EXPECT_EQ(legacy, "GV_d0da6687be02433ba26226e863b71de2");
  store.setString(legacy, "40");
  store.setString("GV_00000000000000000000000000000004", "2.5");
  auto& exp = world.globals().create<BoatCurrentExp>("exp", "00000000000000000000000000000004");
  // Reading the variable's own "2.5" adds the legacy 40, giving 42.5. The legacy key is then set
  // to "0", so a later read has nothing left to add.
  EXPECT_EQ(exp.value(), 42.5f);
  EXPECT_EQ(store.getString(legacy), "0");
}

TEST_F(SavedStateTest, ALegacyZeroLeavesTheKeyAlone) {
  BoatCurrentExp exp("exp", "00000000000000000000000000000004");
  EXPECT_EQ(exp.fromText("3"), 3.0f);
  // Looking for a legacy amount must not create the key when it is absent, and the "0" planted
  // next adds nothing to the 3.
  EXPECT_FALSE(store.hasKey(BoatCurrentExp::legacyKey()));
  store.setString(BoatCurrentExp::legacyKey(), "0");
  EXPECT_EQ(exp.fromText("3"), 3.0f);
  EXPECT_EQ(store.getString(BoatCurrentExp::legacyKey()), "0");
}

TEST_F(SavedStateTest, ExpValueFixerAddsAndDeletesTheLegacyKey) {
  auto& exp = world.globals().create<BoatCurrentExp>("exp", "00000000000000000000000000000004", 10.0f);
  // No text is stored under the variable's own key, so 10 is its initial value and the fixer has
  // the full 5 to add.
  store.setString(BoatCurrentExp::legacyKey(), "5");
  ExpValueFixer fixer{&exp};
  fixer.Start();
  EXPECT_EQ(exp.value(), 15.0f);
  EXPECT_TRUE(exp.isPublished()) << "the change notifies the subscribers";
  EXPECT_FALSE(store.hasKey(BoatCurrentExp::legacyKey()));
  // The first Start deleted the legacy key, so a second one finds nothing and the value stays at
  // 15 instead of rising to 20.
  fixer.Start();
  EXPECT_EQ(exp.value(), 15.0f);
}

TEST_F(SavedStateTest, ExpValueFixerBeforeTheFirstReadCountsTheLegacyOnce) {
  // The variable's own read merges the legacy integer first; the fixer must then see the "0" it left.
  store.setString("GV_00000000000000000000000000000004", "2.5");
  store.setString(BoatCurrentExp::legacyKey(), "40");
  auto& exp = world.globals().create<BoatCurrentExp>("exp", "00000000000000000000000000000004");
  ExpValueFixer fixer{&exp};
  fixer.Start();
  // 2.5 plus 40 is 42.5; had both the read and the fixer added the legacy amount, this would be
  // 82.5. The fixer still deletes the key although it holds only "0".
  EXPECT_EQ(exp.value(), 42.5f);
  EXPECT_FALSE(store.hasKey(BoatCurrentExp::legacyKey()));
  // The merge happened during a read, yet it must be saved like any other change. Otherwise the
  // legacy amount would be gone from its own key and missing from this one.
  world.update(0.016f);
  EXPECT_EQ(store.getString("GV_00000000000000000000000000000004"), "42.5");
}

TEST_F(SavedStateTest, ExpValueFixerLeavesAnUnreadableLegacyText) {
  auto& exp = world.globals().create<BoatCurrentExp>("exp", "00000000000000000000000000000004", 10.0f);
  store.setString(BoatCurrentExp::legacyKey(), "many");
  log::Capture capture;
  ExpValueFixer{&exp}.Start();
  EXPECT_EQ(exp.value(), 10.0f);
  EXPECT_EQ(capture.count(log::Level::error), 1u);
  // The fixer deletes the key only after it could read the number. Here the original stays in
  // place and the ".bad" key holds a second copy.
  EXPECT_EQ(store.getString(BoatCurrentExp::legacyKey()), "many") << "nothing is repaired";
  EXPECT_EQ(store.getString(BoatCurrentExp::legacyKey() + ".bad"), "many");
}

TEST_F(SavedStateTest, AnUnreadableLegacyTextIsKeptAside) {
  store.setString(BoatCurrentExp::legacyKey(), "many");
  BoatCurrentExp exp("exp", "00000000000000000000000000000004");
  log::Capture capture;
  // A damaged legacy text does not spoil the variable's own text: the 3 is accepted and nothing is
  // added to it.
  EXPECT_EQ(exp.fromText("3"), 3.0f);
  EXPECT_EQ(store.getString(BoatCurrentExp::legacyKey() + ".bad"), "many");
  EXPECT_EQ(capture.count(log::Level::error), 1u);
}

TEST_F(SavedStateTest, BalanceReadsTheSavedLevel) {
  Variables vars = Variables::createIn(world.globals(), {}, {});
  vars.Start();
  Variables other;
  other.Start();
  EXPECT_EQ(Variables::instance, &vars) << "the first instance is never replaced";
  (*vars.statCurrentLevel.find(buy_types::StatType::health))->setValue(10);
  // A level of -1 stands for the saved level, so health is looked up at the 10 set just above.
  EXPECT_EQ(Balance::GetValue(buy_types::StatType::health, -1), 53.0f);
  // The power level was never set and is 0, so asking with -1 must give the same price as asking
  // for level 0.
  EXPECT_EQ(Balance::GetPrice(buy_types::StatType::power, -1)[Currency::Type::Money],
            Balance::GetPrice(buy_types::StatType::power, 0)[Currency::Type::Money]);
  EXPECT_THROW((void)Balance::GetValue(buy_types::StatType::none, -1), std::out_of_range);
  Variables empty;
  // AddMissing fills an empty set with an entry for none as well, hence 21 and 3 here against the
  // 20 and 2 that createIn provides.
  empty.AddMissing();
  EXPECT_EQ(empty.statCurrentLevel.size(), 21u);
  EXPECT_EQ(empty.itemCurrentLevel.size(), 3u);
}

// Every saved shared variable, as the scene creates them.
struct SharedKey {
  std::string key;
  std::string saved;  // a text from an earlier run
};

TEST_F(SavedStateTest, SharedVariablesLoadBeforeFirstUseAndAreWrittenWhenChanged) {
  // The keys are spelled out instead of being asked from the variables. A changed identifier would
  // cut players off from their saved state, and this test would then fail.
  const std::string mainKey = "GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a01";
  const std::string onBoatKey = "GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a02";
  const std::string cargoKey = "GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a03";
  const std::string expKey = "GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a04";
  // The last two digits of a level key are the enum number in hexadecimal: power is 4 and ends in
  // 04, bankCapacity is 19 and ends in 13. Item keys have 41 before them where stat keys have 40.
  const std::string powerKey = "GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4004";
  const std::string bankKey = "GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4013";
  const std::string spawnItemKey = "GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4101";
  store.setString(mainKey, R"({"dictionary":{"keyData":[0],"valueData":[{"value":42}]}})");
  store.setString(onBoatKey, R"({"dictionary":{"keyData":[0],"valueData":[{"value":3}]}})");
  store.setString(cargoKey, R"({"list":[{"fishName":"Perch"}]})");
  store.setString(expKey, "7.5");
  store.setString(powerKey, "4");
  store.setString(bankKey, "19");
  store.setString(spawnItemKey, "2");

  CurrencyDictionary start;
  start.set(Currency::Type::Money, {"Money", "", 0});
  // The texts are in the store before the variables exist. The initial Money amount is 0, so the
  // 42 and 3 found below can only come from those texts.
  Variables vars = Variables::createIn(world.globals(), start, start);
  EXPECT_EQ(vars.currency->Get(Currency::Type::Money), 42);
  EXPECT_EQ(vars.onBoatCurrency->Get(Currency::Type::Money), 3);
  ASSERT_EQ(vars.catchedFish->value().size(), 1u);
  EXPECT_EQ(vars.catchedFish->value()[0].fishName, "Perch");
  ASSERT_NE(vars.boatCurrentExp, nullptr);
  EXPECT_EQ(vars.boatCurrentExp->value(), 7.5f);
  EXPECT_EQ((*vars.statCurrentLevel.find(buy_types::StatType::power))->value(), 4);
  EXPECT_EQ((*vars.statCurrentLevel.find(buy_types::StatType::bankCapacity))->value(), 19);
  EXPECT_EQ((*vars.itemCurrentLevel.find(buy_types::ItemType::baitSpawnUp))->value(), 2);
  EXPECT_EQ(vars.statCurrentLevel.size(), 20u) << "every stat but none";
  EXPECT_EQ(vars.itemCurrentLevel.size(), 2u) << "every item but none";

  world.update(0.016f);
  EXPECT_EQ(store.getString(expKey), "7.5") << "an unchanged variable is not rewritten";
  *vars.currency + CurrencyTuple{Currency::Type::Money, 1};
  // ForceReset returns to the initial dictionary given to createIn, not to the 3 that was loaded.
  vars.onBoatCurrency->ForceReset();
  vars.catchedFish->setValue({});
  vars.boatCurrentExp->setValue(12345678.0f);
  (*vars.statCurrentLevel.find(buy_types::StatType::power))->setValue(5);
  (*vars.itemCurrentLevel.find(buy_types::ItemType::baitSpawnUp))->setValue(3);
  world.update(0.016f);
  // 42 plus 1 gives 43. The name is empty because the loaded text had none and replaces the
  // initial entry entirely; it is not merged with "Money".
  EXPECT_EQ(store.getString(mainKey),
            R"({"dictionary":{"keyData":[0],"valueData":[{"name":"","icon":"","value":43,"primary":false,)"
            R"("special":false,"forceShow":false}]}})");
  // After the reset the name "Money" is back, together with the initial value 0.
  EXPECT_EQ(
      store.getString(onBoatKey),
      R"({"dictionary":{"keyData":[0],"valueData":[{"name":"Money","icon":"","value":0,"primary":false,)"
      R"("special":false,"forceShow":false}]}})");
  EXPECT_EQ(store.getString(cargoKey), R"({"list":[]})");
  EXPECT_EQ(store.getString(expKey), "1.234568E+07");
  EXPECT_EQ(store.getString(powerKey), "5");
  EXPECT_EQ(store.getString(spawnItemKey), "3");
  EXPECT_EQ(store.getString(bankKey), "19");
}

TEST_F(SavedStateTest, SharedVariablesHaveDistinctStableKeys) {
  Variables vars = Variables::createIn(world.globals(), {}, {});
  std::vector<std::string> keys = {vars.currency->saveKey(), vars.onBoatCurrency->saveKey(),
                                   vars.catchedFish->saveKey(), vars.boatCurrentExp->saveKey()};
  // The order of keys matters for the index checks at the end: four single variables come first,
  // then 20 stats at 4 to 23, then the items from 24 on.
  vars.statCurrentLevel.forEach([&](buy_types::StatType, IntVariable* v) { keys.push_back(v->saveKey()); });
  vars.itemCurrentLevel.forEach([&](buy_types::ItemType, IntVariable* v) { keys.push_back(v->saveKey()); });
  // adjacent_find sees only neighbouring duplicates, so it needs sorted input. Sorting a copy
  // keeps the original order for the index checks.
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (const std::string& key : keys) {
    // The length is the "GV_" prefix of 3 plus an identifier of 32 characters. ASSERT stops here
    // because the substr calls below rely on it.
    ASSERT_EQ(key.size(), 35u) << key;
    EXPECT_EQ(key.substr(0, 3), "GV_");
    EXPECT_TRUE(ecs::isGlobalIdentifier(key.substr(3))) << key;
    // The legacy key is zeroed or deleted once its amount is merged, so a variable saved under it
    // would lose its value.
    EXPECT_NE(key, BoatCurrentExp::legacyKey());
  }
  EXPECT_EQ(keys[4], "GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4000") << "stat health";
  EXPECT_EQ(keys[23], "GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4013") << "stat bankCapacity";
  EXPECT_EQ(keys[24], "GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4100") << "item baitCoinsUp";
}

TEST_F(SavedStateTest, AnUnreadableSharedVariableKeepsItsInitialValueAndTheText) {
  // Each text fails in its own way: JSON that breaks off, a key without its value, a word in a
  // number field, a word instead of a number, and a fraction for a whole-number level.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a01", "{\"dictionary\":"},
      {"GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a02", R"({"dictionary":{"keyData":[0]}})"},
      {"GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a03", R"({"list":[{"health":"strong"}]})"},
      {"GV_6a1f0c3e9b2d4e8f8a7c5b1d2e3f4a04", "much"},
      {"GV_5c0e7b2a41d94f6b9e3a8c7d6f5e4004", "4.5"},
  };
  for (const auto& [key, text] : bad) store.setString(key, text);
  CurrencyDictionary start;
  start.set(Currency::Type::Money, {"Money", "", 5});
  log::Capture capture;
  Variables vars = Variables::createIn(world.globals(), start, start);
  EXPECT_EQ(vars.currency->value(), start);
  EXPECT_EQ(vars.onBoatCurrency->value(), start);
  EXPECT_TRUE(vars.catchedFish->value().empty());
  EXPECT_EQ(vars.boatCurrentExp->value(), 0.0f);
  EXPECT_EQ((*vars.statCurrentLevel.find(buy_types::StatType::power))->value(), 0);
  world.update(0.016f);
  // One error per damaged key is the limit, even though the values are read after creation and the
  // world is updated as well.
  EXPECT_EQ(capture.count(log::Level::error), bad.size());
  for (const auto& [key, text] : bad) {
    EXPECT_EQ(store.getString(key + ".bad"), text) << key;
    EXPECT_EQ(store.getString(key), text) << key << ": left as it was until the next change";
  }
}

TEST(BuyEvents, StatAndItemNumbersIndexTheSavedLevels) {
  // The position in this list is the enum number, and the number also forms the save key of a
  // level. Reordering the enum would hand saved levels to other stats. Spelling counts too,
  // including the capitals in BaitPower and BaitTime.
  const std::vector<std::string_view> stats = {"health",
                                               "speed",
                                               "crewSize",
                                               "cargo",
                                               "power",
                                               "radius",
                                               "fuel",
                                               "passiveEarn",
                                               "level",
                                               "boatSize",
                                               "cameraRange",
                                               "teamBuilding",
                                               "catcherBotCount",
                                               "catcherBotPower",
                                               "deliveryBotCount",
                                               "deliveryBotPower",
                                               "baitRadius",
                                               "BaitPower",
                                               "BaitTime",
                                               "bankCapacity",
                                               "none"};
  for (std::size_t i = 0; i < stats.size(); ++i) {
    EXPECT_EQ(statTypeName(static_cast<buy_types::StatType>(i)), stats[i]) << i;
    EXPECT_EQ(parseStatType(stats[i]), static_cast<buy_types::StatType>(i)) << stats[i];
  }
  const std::vector<std::string_view> items = {"baitCoinsUp", "baitSpawnUp", "none"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(itemTypeName(static_cast<buy_types::ItemType>(i)), items[i]) << i;
    EXPECT_EQ(parseItemType(items[i]), static_cast<buy_types::ItemType>(i)) << items[i];
  }
}

TEST(BuyEvents, PayloadsAreNeverSaved) {
  BuyStatEventEnum bought("buyStat");
  EXPECT_THROW((void)bought.toText(BuyStatEventEnum::StatType::speed), ecs::NotImplementedError);
  EXPECT_THROW((void)bought.fromText("1"), ecs::NotImplementedError);
}

}  // namespace
}  // namespace dh::game
