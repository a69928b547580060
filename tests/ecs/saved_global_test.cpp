/*
 * Checks how a saved global variable moves between memory and the store. Creating it reads
 * nothing; the first read loads the text under GV_ plus its identifier, and a frame's end writes
 * the value back if it changed. Text that cannot be read is logged, copied under the key with .bad
 * appended, and replaced in memory by the initial value. The fixture installs a MemoryStore around
 * each test, and the last test covers the text forms used for loading and saving.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"

namespace dh::ecs {
namespace {

constexpr const char* kId = "d0da6687be02433ba26226e863b71de2";
const std::string kKey = std::string("GV_") + kId;

class SavedGlobalTest : public ::testing::Test {
 protected:
  // The store must be set before a test reads a saved variable. TearDown unsets it because the
  // member dies with the fixture and the global pointer would outlive it.
  void SetUp() override { setStore(&store); }
  void TearDown() override { setStore(nullptr); }
  MemoryStore store;
};

// A game type with its own text form, given by overriding the pair.
struct Wallet {
  int money = 0;
  int gems = 0;
};
class WalletVariable : public GlobalVariable<Wallet> {
 public:
  using GlobalVariable<Wallet>::GlobalVariable;
  std::string toText(const Wallet& w) const override {
    return "{\"money\":" + std::to_string(w.money) + ",\"gems\":" + std::to_string(w.gems) + "}";
  }
  Wallet fromText(std::string_view text) const override {
    Wallet w;
    // sscanf returns how many numbers it filled, so anything but 2 means the text did not match.
    // The view is copied first because sscanf needs a terminating zero. The exception is how
    // loading learns to fall back to the initial value.
    if (std::sscanf(std::string(text).c_str(), "{\"money\":%d,\"gems\":%d}", &w.money, &w.gems) != 2)
      throw std::runtime_error("not a wallet");
    return w;
  }
};

TEST_F(SavedGlobalTest, LoadsLazilyOnFirstReadOrWrite) {
  store.setString(kKey, "41");
  World w;
  auto& level = w.globals().create<GlobalVariable<int>>("level", kId, 1, true);
  EXPECT_FALSE(level.loaded());
  store.setString(kKey, "42");  // still not read: the last stored text counts
  EXPECT_EQ(level.value(), 42);
  store.setString(kKey, "43");  // read once only
  EXPECT_EQ(level.value(), 42);

  store.setString(kKey, "7");
  auto& other = w.globals().create<GlobalVariable<int>>("other", "00000000000000000000000000000001", 0, true);
  store.setString(other.saveKey(), "5");
  // Loads 5 before adding, giving 6; starting from the initial 0 would give 1 and lose the saved
  // value.
  other.mutableValue() += 1;  // a first write loads before it changes
  EXPECT_EQ(other.value(), 6);
}

TEST_F(SavedGlobalTest, WrittenAtTheEndOfTheFramesInWhichItChangedOnly) {
  World w;
  auto& fuel = w.globals().create<GlobalVariable<float>>("fuel", kId, 0.0f, true);
  w.update(0);
  EXPECT_FALSE(store.hasKey(kKey));  // never changed, never written
  fuel.setValue(12.5f);
  EXPECT_FALSE(store.hasKey(kKey));  // not before the frame ends
  w.update(0);
  EXPECT_EQ(store.getString(kKey), "12.5");
  // commit clears the dirty flag, so dirty() staying false after the next update proves that an
  // unchanged frame wrote nothing.
  store.commit();
  w.update(0);
  EXPECT_FALSE(store.dirty());
  // The value changes now though its publication is queued, so this frame's end already saves 3.
  fuel.setValueNextFrame(3.0f);
  w.update(0);
  EXPECT_EQ(store.getString(kKey), "3");
  w.update(0);  // publishes the queued value; this frame ends with nothing left to write
  store.commit();
  w.update(0);
  EXPECT_FALSE(store.dirty());
  fuel.reset();  // a reset alone, nothing published: still a change to write
  w.update(0);
  EXPECT_EQ(store.getString(kKey), "0");
}

TEST_F(SavedGlobalTest, AResetBeforeTheFirstReadIsNotUndoneByTheSavedValue) {
  store.setString(kKey, "41");
  World w;
  auto& level = w.globals().create<GlobalVariable<int>>("level", kId, 1, true);
  w.update(0);
  // Reset counts as a change although the saved 41 was never loaded: the read below must not load
  // it, and the frame's end replaces 41 with 1.
  level.reset();
  EXPECT_EQ(level.value(), 1) << "the old saved value must not come back on the first read";
  w.update(0);
  EXPECT_EQ(store.getString(kKey), "1");
}

TEST_F(SavedGlobalTest, UnsavedVariablesNeverTouchTheStore) {
  store.setString(kKey, "99");
  World w;
  auto& v = w.globals().create<GlobalVariable<int>>("v", kId, 3);
  EXPECT_EQ(v.value(), 3);
  v.setValue(4);
  w.update(0);
  EXPECT_EQ(store.getString(kKey), "99");
}

TEST_F(SavedGlobalTest, ACustomTextFormIsUsedBothWays) {
  store.setString(kKey, "{\"money\":10,\"gems\":2}");
  World w;
  auto& wallet = w.globals().create<WalletVariable>("currency", kId, Wallet{}, true);
  EXPECT_EQ(wallet.value().money, 10);
  wallet.mutableValue().gems += 3;
  wallet.publishNextFrame();
  w.update(0);
  EXPECT_EQ(store.getString(kKey), "{\"money\":10,\"gems\":5}");
  EXPECT_EQ(wallet.valueText(), "{\"money\":10,\"gems\":5}");
}

// A number type with a text of its own; the plain float form must not replace it.
class PercentVariable : public GlobalVariable<float> {
 public:
  using GlobalVariable<float>::GlobalVariable;
  std::string toText(const float& v) const override {
    return std::to_string(static_cast<int>(v * 100)) + "%";
  }
  float fromText(std::string_view text) const override {
    // stoi stops at the percent sign, so the text 75% gives 75 and then 0.75, which toText turns
    // back into 75%.
    return static_cast<float>(std::stoi(std::string(text))) / 100.0f;
  }
};

TEST_F(SavedGlobalTest, AVariableChangedEveryFrameWritesEachFramesTextUnderItsKey) {
  // The position is rewritten every frame, longer and shorter texts in turn: each frame's text is
  // exactly the list's text form, and a new world reads the last one back.
  const std::vector<std::vector<float>> positions = {
      {12.5f, 0.0f, -3.25f}, {1.0f, 2.0f, 3.0f}, {-1234.5677f, 0.001f, 98765.43f}, {}, {7.0f}};
  {
    World w;
    auto& position =
        w.globals().create<GlobalVariable<std::vector<float>>>("pos", kId, std::vector<float>{}, true);
    auto& share =
        w.globals().create<PercentVariable>("share", "00000000000000000000000000000002", 0.0f, true);
    EXPECT_EQ(position.saveKey(), kKey);
    for (const std::vector<float>& p : positions) {
      position.setValue(p);
      // The sizes 3, 3, 3, 0 and 1 give quarters, which float holds exactly, so the texts are 75%
      // three times, then 0% and 25%.
      share.setValue(static_cast<float>(p.size()) / 4.0f);
      w.update(0);
      EXPECT_EQ(store.getString(kKey), TextForm<std::vector<float>>::write(p));
      EXPECT_EQ(store.getString(share.saveKey()), std::to_string(p.size() * 25) + "%");
    }
  }
  // The short text must replace the longer ones fully, with no tail left from an earlier frame.
  EXPECT_EQ(store.getString(kKey), "[7]");
  World again;
  auto& position =
      again.globals().create<GlobalVariable<std::vector<float>>>("pos", kId, std::vector<float>{}, true);
  EXPECT_EQ(position.value(), std::vector<float>{7.0f});
}

TEST_F(SavedGlobalTest, AnUnreadableTextKeepsTheInitialValueLogsTheKeyAndIsKeptAside) {
  struct Case {
    std::string text;
    std::function<void(World&)> check;
  };
  // The texts fail in different ways, among them trailing letters, a number too large for int, a
  // decimal comma, an empty list element, missing brackets and keys without quotes. The int's
  // initial value 5 differs from 12, so a partial parse of 12abc would show.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"int", "12abc"}, {"int", ""},        {"int", "99999999999"}, {"float", "1,5"},
      {"bool", "yes"},  {"list", "[1,,2]"}, {"list", "1,2"},        {"wallet", "{money:1}"}};
  for (const auto& [type, text] : cases) {
    // The cases share one key, so the store is emptied to keep an earlier .bad copy from passing
    // this case's checks.
    store.deleteAll();
    store.setString(kKey, text);
    log::Capture capture;
    World w;
    if (type == "int") {
      // Calling value() is what triggers the load; creating the variable alone would leave the
      // text unread and nothing logged.
      EXPECT_EQ(w.globals().create<GlobalVariable<int>>("v", kId, 5, true).value(), 5);
    } else if (type == "float") {
      EXPECT_EQ(w.globals().create<GlobalVariable<float>>("v", kId, 0.25f, true).value(), 0.25f);
    } else if (type == "bool") {
      EXPECT_TRUE(w.globals().create<GlobalVariable<bool>>("v", kId, true, true).value());
    } else if (type == "list") {
      EXPECT_EQ(
          w.globals().create<GlobalVariable<std::vector<int>>>("v", kId, std::vector<int>{1}, true).value(),
          std::vector<int>{1});
    } else {
      EXPECT_EQ(w.globals().create<WalletVariable>("v", kId, Wallet{4, 0}, true).value().money, 4);
    }
    EXPECT_TRUE(capture.contains(log::Level::error, kKey)) << type << " " << text;
    EXPECT_EQ(store.getString(kKey + ".bad"), text) << type;
    w.update(0);  // nothing changed: the unreadable text stays where it was too
    EXPECT_EQ(store.getString(kKey), text);
  }
}

TEST_F(SavedGlobalTest, AValueOfAnotherKindIsKeptAsideWithItsKindAndBytes) {
  // Numbers held in the store, read by a string variable. They are not converted: the initial x is
  // used, and the copy keeps the original kind, which index() compares.
  for (const StoreValue& held : {StoreValue(std::int32_t{42}), StoreValue(2.5f)}) {
    store.deleteAll();
    store.setValue(kKey, held);
    log::Capture capture;
    World w;
    EXPECT_EQ(w.globals().create<GlobalVariable<std::string>>("v", kId, std::string("x"), true).value(), "x");
    const std::optional<StoreValue> aside = store.value(kKey + ".bad");
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(aside->index(), held.index()) << "not turned into an empty text";
    EXPECT_TRUE(*aside == held);
    EXPECT_TRUE(capture.contains(log::Level::error, kKey));
  }
}

TEST_F(SavedGlobalTest, NumbersThatAreNotFiniteAreRefusedForTheInitialValue) {
  // TextForm itself reads inf as infinity, so the refusal belongs to loading and not to parsing.
  // One such element also rejects a whole list, and the .bad copy keeps the full text.
  for (const std::string text : {"nan", "inf", "-inf", "infinity", "-nan"}) {
    store.deleteAll();
    store.setString(kKey, text);
    log::Capture capture;
    World w;
    EXPECT_EQ(w.globals().create<GlobalVariable<float>>("v", kId, 0.25f, true).value(), 0.25f) << text;
    EXPECT_EQ(store.getString(kKey + ".bad"), text);
    EXPECT_EQ(capture.count(log::Level::error), 1u) << text;
    store.deleteAll();
    store.setString(kKey, "[1," + text + ",2]");
    World w2;
    EXPECT_EQ(w2.globals().create<GlobalVariable<std::vector<float>>>("l", kId, std::vector<float>{}, true).value(),
              std::vector<float>{})
        << text;
    EXPECT_EQ(store.getString(kKey + ".bad"), "[1," + text + ",2]");
    store.deleteAll();
    store.setString(kKey, text);
    World w3;
    EXPECT_EQ(w3.globals().create<GlobalVariable<double>>("d", kId, 1.5, true).value(), 1.5) << text;
  }
}

TEST_F(SavedGlobalTest, ACheckJudgesTheValueReadBackEvenWhenSetAfterTheRead) {
  // A check returns an empty text to accept a value or a reason to refuse it, and may correct the
  // value through the reference. Here 99 becomes 10.
  auto atMostTen = [](int& v) -> std::string {
    if (v <= 10) return {};
    v = 10;
    return "above 10";
  };
  struct Case {
    bool checkFirst;  // the check is set before the first read, or after it
    bool changedBefore;  // the game changed the value before the check came
    int expected;
    bool aside;
  };
  // Case 1 checks during the first read, so 99 is seen as 10 at once. Case 2 reads 99 first, and
  // setCheck then judges the loaded value late, with the same result. In case 3 the game has set
  // 50 by then; that did not come from the store, so it stays although it is above 10, and no .bad
  // copy is made.
  for (const Case c : {Case{true, false, 10, true}, Case{false, false, 10, true}, Case{false, true, 50, false}}) {
    // Removes the .bad copy of the case before, which would otherwise make the hasKey check fail
    // in case 3.
    store.deleteAll();
    store.setString(kKey, "99");
    World w;
    auto& v = w.globals().create<GlobalVariable<int>>("v", kId, 0, true);
    if (c.checkFirst) v.setCheck(atMostTen);
    EXPECT_EQ(v.value(), c.checkFirst ? 10 : 99);
    if (c.changedBefore) v.setValue(50);
    if (!c.checkFirst) v.setCheck(atMostTen);
    EXPECT_EQ(v.value(), c.expected);
    EXPECT_EQ(store.hasKey(kKey + ".bad"), c.aside);
    if (c.aside) {
      EXPECT_EQ(store.getString(kKey + ".bad"), "99");
    }
    w.update(0);
    if (c.changedBefore) {
      EXPECT_EQ(store.getString(kKey), "50");
    }
  }
}

TEST_F(SavedGlobalTest, SavingATypeWithoutTextFormThrowsNotImplemented) {
  enum class ItemType { baitCoinsUp, baitSpawnUp };
  World w;
  auto& item = w.globals().create<GlobalVariable<ItemType>>("item", kId, ItemType::baitCoinsUp, true);
  // Setting works without a text form; the failure comes at the frame's end, when the changed
  // value must be written as text, and passes out of update to the caller.
  item.setValue(ItemType::baitSpawnUp);
  try {
    w.update(0);
    ADD_FAILURE() << "saving must fail";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "not implemented");
  }
}

TEST(TextForm, FrameworkFormsReadBackWhatTheyWrite) {
  EXPECT_EQ(TextForm<int>::write(-42), "-42");
  EXPECT_EQ(TextForm<int>::read(" 17 "), 17);
  // The texts are short yet read back to the same number: 0.1f is written as 0.1, while 1/3 as a
  // double takes 16 digits.
  EXPECT_EQ(TextForm<float>::write(0.1f), "0.1");
  EXPECT_EQ(TextForm<float>::read("0.1"), 0.1f);
  EXPECT_EQ(TextForm<float>::write(1e20f), "1e+20");
  EXPECT_EQ(TextForm<double>::write(1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(TextForm<double>::read(TextForm<double>::write(1.0 / 3)), 1.0 / 3);
  EXPECT_EQ(TextForm<float>::read("+2"), 2.0f);
  EXPECT_EQ(TextForm<float>::read("inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(TextForm<bool>::write(true), "true");
  EXPECT_FALSE(TextForm<bool>::read("false"));
  // A string keeps its outer spaces, unlike a number, where they are skipped as in the int case
  // above.
  EXPECT_EQ(TextForm<std::string>::read("  as is "), "  as is ");
  EXPECT_EQ(TextForm<std::vector<int>>::write({1, -2, 3}), "[1,-2,3]");
  EXPECT_EQ(TextForm<std::vector<float>>::read("[ 0.5, -2 ,1e3]"),
            (std::vector<float>{0.5f, -2.0f, 1000.0f}));
  EXPECT_EQ(TextForm<std::vector<float>>::write({}), "[]");
  EXPECT_TRUE(TextForm<std::vector<int>>::read("[]").empty());
  // Out of range is an error and not a wrap: int8_t ends at 127, so 300 is refused, as is -1 for
  // an unsigned type.
  EXPECT_THROW((void)TextForm<std::int8_t>::read("300"), TextFormError);
  EXPECT_THROW((void)TextForm<unsigned>::read("-1"), TextFormError);
  // One sign at most: "+" may lead, but not before another sign.
  for (const char* text : {"+-2", "++2", "+", "+ 2", "--2"}) {
    EXPECT_THROW((void)TextForm<float>::read(text), TextFormError) << text;
    EXPECT_THROW((void)TextForm<double>::read(text), TextFormError) << text;
  }
}

}  // namespace
}  // namespace dh::ecs
