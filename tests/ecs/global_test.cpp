/*
 * Checks how global events and variables behave across frames, driving a World one update at a
 * time. Probe systems publish and read inside the frame, while subscribers get the batch at its
 * end. There the batch is delivered and cleared, and queued next-frame values become the new
 * batch, so code between two updates already stands in the coming frame. The last two tests look
 * at the same state through a global's entity.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/global_components.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"

namespace dh::ecs {
namespace {

// Identifiers are 32 hex digits. One is lower case and one upper case, so the lookup test can show
// that case does not matter.
constexpr const char* kIdA = "0123456789abcdef0123456789abcdef";
constexpr const char* kIdB = "FEDCBA9876543210FEDCBA9876543210";

// Runs `body` as a system in the frame, like the game's systems see globals.
struct Probe : System {
  std::function<void()> body;
  void onUpdate(float) override {
    if (body) body();
  }
};

TEST(GlobalEvent, PublishedNowIsVisibleThisFrameOnlyWithItsBatchAndLast) {
  World w;
  auto& sell = w.globals().create<GlobalEvent<int>>("sell", kIdA);
  // Added before the reading system: systems run in the order they were added, so values published
  // here are seen later in the same frame.
  auto& probe = w.addSystem<Probe>();
  std::vector<int> seenLater;
  w.addSystem<Probe>().body = [&] {
    if (sell.isPublished()) seenLater.push_back(sell.last());
  };
  probe.body = [&] {
    sell.publish(1);
    sell.publish(2);
    sell.publish(3);
  };
  w.update(0);
  // The reader saw last() of the batch 1, 2, 3. After the update the batch is gone, so last() has
  // nothing to return and throws.
  EXPECT_EQ(seenLater, std::vector<int>{3});
  EXPECT_FALSE(sell.isPublished());
  EXPECT_TRUE(sell.batch().empty());
  EXPECT_THROW((void)sell.last(), std::logic_error);

  probe.body = [&] {
    EXPECT_FALSE(sell.isPublished());
    sell.publish(9);
    EXPECT_EQ(std::vector<int>(sell.batch().begin(), sell.batch().end()), std::vector<int>{9});
  };
  w.update(0);
  EXPECT_EQ(seenLater, (std::vector<int>{3, 9}));
}

TEST(GlobalEvent, NextFrameValuesAppearInTheFollowingFrameOnly) {
  World w;
  auto& damage = w.globals().create<GlobalEvent<float>>("damage");
  auto& probe = w.addSystem<Probe>();
  std::vector<std::vector<float>> frames;
  w.addSystem<Probe>().body = [&] { frames.emplace_back(damage.batch().begin(), damage.batch().end()); };
  probe.body = [&] {
    // The reader adds one entry per frame, so this branch runs in the first frame alone. Frame 1
    // then shows 0.5, frame 2 the queued 1.5 and 2.5 in order, and frame 3 an empty batch.
    if (frames.empty()) {
      damage.nextFrame(1.5f);
      damage.nextFrame(2.5f);
      damage.publish(0.5f);
    }
  };
  w.update(0);
  w.update(0);
  w.update(0);
  EXPECT_EQ(frames, (std::vector<std::vector<float>>{{0.5f}, {1.5f, 2.5f}, {}}));
}

TEST(GlobalEvent, SubscribersGetTheFrameBatchInOneCallUntilDisposed) {
  World w;
  auto& buy = w.globals().create<GlobalEvent<int>>("buy");
  std::vector<std::vector<int>> calls;
  Subscription sub =
      buy.subscribe([&](std::span<const int> values) { calls.emplace_back(values.begin(), values.end()); });
  buy.publish(4);
  buy.publish(5);
  EXPECT_TRUE(calls.empty());  // delivered at the end of the frame
  w.update(0);
  // Called between updates, this counts from the frame the next update runs: that update has an
  // empty batch and calls nobody, and the one after it delivers 6.
  buy.nextFrame(6);
  w.update(0);
  EXPECT_EQ(calls, (std::vector<std::vector<int>>{{4, 5}}));
  w.update(0);
  EXPECT_EQ(calls, (std::vector<std::vector<int>>{{4, 5}, {6}}));
  sub.dispose();
  buy.publish(7);
  w.update(0);
  EXPECT_EQ(calls.size(), 2u);
  {
    // The subscription ends with its scope, so the 8 published afterwards does not reach it.
    Subscription scoped = buy.subscribe([&](std::span<const int>) { calls.push_back({}); });
  }
  buy.publish(8);
  w.update(0);
  EXPECT_EQ(calls.size(), 2u);
}

TEST(GlobalEvent, PublishingFromASubscriberLandsInTheNextFrame) {
  World w;
  auto& a = w.globals().create<GlobalEvent<int>>("a");
  auto& b = w.globals().create<GlobalEvent<int>>("b");
  // Runs while a's batch is delivered at the end of the frame, turning 2 into 20. That value
  // already belongs to b's next frame, so b's own subscriber waits for the second update.
  Subscription chain = a.subscribe([&](std::span<const int> v) { b.publish(v.back() * 10); });
  std::vector<int> bSeen;
  Subscription last = b.subscribe([&](std::span<const int> v) { bSeen.assign(v.begin(), v.end()); });
  a.publish(2);
  w.update(0);
  EXPECT_TRUE(bSeen.empty());
  EXPECT_TRUE(b.isPublished());
  EXPECT_EQ(b.last(), 20);
  w.update(0);
  EXPECT_EQ(bSeen, std::vector<int>{20});
}

TEST(GlobalVariable, SetValuePublishesNowAndSetValueNextFrameChangesNowPublishesLater) {
  World w;
  auto& level = w.globals().create<GlobalVariable<int>>("currentlevel", kIdA, 1);
  std::vector<std::vector<int>> calls;
  Subscription sub = level.subscribe([&](std::span<const int> v) { calls.emplace_back(v.begin(), v.end()); });
  EXPECT_EQ(level.value(), 1);
  level.setValue(2);
  level.setValue(2);  // an equal value still publishes: subscribers refresh
  EXPECT_TRUE(level.isPublished());
  w.update(0);
  EXPECT_FALSE(level.isPublished());
  // The value changes at once but the publication waits: the first update moves 5 into the batch,
  // the second delivers it.
  level.setValueNextFrame(5);
  EXPECT_EQ(level.value(), 5);
  EXPECT_FALSE(level.isPublished());
  w.update(0);
  EXPECT_TRUE(level.isPublished());
  EXPECT_EQ(level.last(), 5);
  w.update(0);
  EXPECT_EQ(calls, (std::vector<std::vector<int>>{{2, 2}, {5}}));
}

TEST(GlobalVariable, ResetRestoresTheInitialValueWithoutPublishing) {
  World w;
  auto& wallet = w.globals().create<GlobalVariable<std::vector<int>>>("onBoat", kIdA, std::vector<int>{0, 0});
  wallet.mutableValue()[1] += 7;
  wallet.publishNextFrame();
  EXPECT_EQ(wallet.value(), (std::vector<int>{0, 7}));
  w.update(0);
  wallet.reset();
  EXPECT_EQ(wallet.value(), wallet.initialValue());
  EXPECT_EQ(wallet.batch().size(), 1u);  // only the earlier next-frame value
  // reset leaves the batch alone, so the restored value needs this call to reach readers.
  wallet.publishNextFrame();
  w.update(0);
  EXPECT_EQ(wallet.last(), (std::vector<int>{0, 0}));
}

TEST(Globals, FoundByIdentifierInAnyCaseAndIdentifiersAreChecked) {
  World w;
  auto& a = w.globals().create<GlobalVariable<float>>("fuel", kIdA);
  auto& b = w.globals().create<GlobalSignal>("revive", kIdB);
  EXPECT_EQ(w.globals().find("0123456789ABCDEF0123456789ABCDEF"), &a);
  EXPECT_EQ(w.globals().find<GlobalSignal>("fedcba9876543210fedcba9876543210"), &b);
  EXPECT_EQ(w.globals().find<GlobalVariable<int>>(kIdA), nullptr);  // another type
  EXPECT_EQ(w.globals().findByName("revive"), &b);
  EXPECT_EQ(w.globals().find("00000000000000000000000000000000"), nullptr);
  EXPECT_EQ(b.identifier(), "fedcba9876543210fedcba9876543210");
  EXPECT_THROW(w.globals().create<GlobalSignal>("again", kIdA), std::invalid_argument);
  // One string per way to fail: too short, 32 characters ending in a g that is not a hex digit,
  // and 33 digits.
  for (const char* bad : {"123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"})
    EXPECT_THROW(GlobalSignal("bad", bad), std::invalid_argument) << bad;
  EXPECT_THROW(GlobalVariable<int>("unnamed", "", 0, true), std::invalid_argument);
}

TEST(GlobalEntity, CarriesThePublishedComponentsOnlyWhilePublished) {
  World w;
  auto& cargo = w.globals().create<GlobalVariable<float>>("currentCargo", kIdA, 0.0f);
  auto& buyStat = w.globals().create<GlobalEvent<std::vector<int>>>("lists", kIdB);
  Filter published = w.filter().with<GlobalComponent, GlobalPublishedMarker>().build();
  auto& probe = w.addSystem<Probe>();
  std::vector<std::string> texts;
  w.addSystem<Probe>().body = [&] {
    for (Entity e : published) {
      ASSERT_EQ(w.get<GlobalComponent>(e).global, &cargo);
      texts.push_back(w.get<GlobalLastToStringComponent>(e)());
      const auto& stack = w.get<GlobalValueStackComponent>(e);
      ASSERT_EQ(stack.size(), 2u);
      // The stack keeps publishing order, oldest first: index 0 is 1.0, shown as 1, and the last
      // is 2.5. Asking for the values under another type throws instead of converting.
      texts.push_back(stack.textAt(0));
      EXPECT_EQ(stack.values<float>().back(), 2.5f);
      EXPECT_THROW((void)stack.values<int>(), std::logic_error);
    }
  };
  probe.body = [&] {
    if (texts.empty()) {
      cargo.setValue(1.0f);
      cargo.setValue(2.5f);
    }
  };
  w.update(0);
  EXPECT_EQ(texts, (std::vector<std::string>{"2.5", "1"}));
  EXPECT_TRUE(published.empty());
  EXPECT_FALSE(w.has<GlobalPublishedMarker>(cargo.entity()));
  EXPECT_TRUE(w.has<GlobalComponent>(buyStat.entity()));
  // A next-frame value gives the entity its marker from the start of that frame.
  buyStat.nextFrame({1, 2});
  // No further update may follow: buyStat is published after this one, and in another frame the
  // reader would find it and fail its check for cargo.
  w.update(0);
  EXPECT_TRUE(published.contains(buyStat.entity()));
  EXPECT_EQ(w.get<GlobalLastToStringComponent>(buyStat.entity())(), "[1,2]");
}

TEST(GlobalEntity, ATypeWithoutTextFormOnlyFailsWhenItsTextIsAskedFor) {
  enum class StatType { health, speed };
  World w;
  auto& buyStat = w.globals().create<GlobalEvent<StatType>>("buyStat", kIdA);
  // Publishing and reading the typed value need no text, so an enum without a text form works
  // until its text is requested.
  buyStat.publish(StatType::speed);
  EXPECT_EQ(buyStat.last(), StatType::speed);
  EXPECT_THROW((void)buyStat.lastText(), std::logic_error);
  try {
    (void)w.get<GlobalLastToStringComponent>(buyStat.entity())();
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "not implemented");
  }
  // Ending the frame must not throw either: an unsaved event needs no text there.
  w.update(0);
}

}  // namespace
}  // namespace dh::ecs
