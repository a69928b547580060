/*
 * Carries an offer button from its saved state through the click and the ad to the payout. A new
 * entity is set up from the store and given InitRewardMarker, which moves it from fresh_ to
 * ready_. A click leaves a RewardRequestMarker; the next update either asks for an ad or rewards
 * at once, and a finished ad comes back by entity id. reward() books the use and leaves a
 * RewardMarker, which RewardMarkerSystem turns into money. The store keeps two whole numbers per
 * offer: the unlock time under storeId and the uses left under storeId + "currentCount".
 */
#include "game/offers/rewarded_hard_currency.hpp"

#include <cmath>
#include <fmt/format.h>
#include <variant>

#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/translator.hpp"
#include "game/offers/offers_wallet.hpp"

namespace dh::game {

// Rounds to the nearest second instead of cutting off, so 100.6 counts as 101.
std::int64_t localNowSeconds() {
  return static_cast<std::int64_t>(std::nearbyint(Clock::device().now().unixSeconds()));
}

// Shows the two largest units only: 59 gives "59s", 3599 gives "59m59s" and 3725 gives "1h2m".
std::string cooldownText(std::int64_t s) {
  if (s < 0) s = 0;
  if (s < 60) return fmt::format("{}s", s);
  if (s < 3600) return fmt::format("{}m{}s", s / 60, s % 60);
  return fmt::format("{}h{}m", (s / 3600) % 24, (s / 60) % 60);
}

namespace {
std::string describe(const StoreValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  if (const auto* f = std::get_if<float>(&v)) return fmt::format("the decimal number {}", *f);
  // std::get throws for anything but a string, so a new kind of StoreValue needs its own branch
  // above.
  return fmt::format("the text \"{}\"", std::get<std::string>(v));
}

void keepAside(const std::string& key, const StoreValue& original, const std::string& why) {
  log::error("crystal offer: the saved \"{}\" ({}) {}; kept under \"{}.bad\"", key, describe(original), why, key);
  store().setValue(key + ".bad", original);
}
}  // namespace

std::int32_t readUnlockTime(const std::string& storeId, std::int32_t timeInSeconds, std::int64_t now) {
  const std::optional<StoreValue> held = store().value(storeId);
  if (!held) return 0;
  const std::int32_t* t = std::get_if<std::int32_t>(&*held);
  // With now = 1000 and a cool-down of 300, 1300 is accepted and 1301 refused. The sum is made in
  // 64 bits, so it cannot overflow.
  if (t == nullptr) {
    keepAside(storeId, *held, "is not a whole number of seconds: the offer is unlocked now");
  } else if (static_cast<std::int64_t>(*t) > now + std::max<std::int64_t>(timeInSeconds, 0)) {
    keepAside(storeId, *held, "lies further ahead than its cool-down: the offer is unlocked now");
  } else {
    // A time already past is returned as it is, not as 0: refreshTexts sees from it that a lock
    // has ended and starts a new cycle.
    return *t;
  }
  store().setInt(storeId, 0);
  return 0;
}

std::int32_t readUsesLeft(const std::string& storeId, std::int32_t count) {
  const std::string key = storeId + "currentCount";
  const std::optional<StoreValue> held = store().value(key);
  if (!held) return count;
  const std::int32_t* n = std::get_if<std::int32_t>(&*held);
  // For a count of 3, the values 0 to 3 are kept, while -1, 4 or a text are set aside and replaced
  // by 3.
  if (n != nullptr && *n >= 0 && *n <= std::max(count, 0)) return *n;
  keepAside(key, *held, fmt::format("is not a count of uses from 0 to {}", count));
  store().setInt(key, count);
  return count;
}

void RewardedHardCurrencySystem::onAwake() {
  ecs::World& w = world();
  const AdGlobals g = adGlobals(w);
  showRewardedCompletedEvent = g.RewardedCompleted;
  showRewardedEvent = g.RewardedShow;
  // An entity is in fresh_ until its setup is done and in ready_ from then on; requested_ is the
  // part of ready_ with a click waiting.
  fresh_ = w.filter().with<StoreProductButtonRewardedComponent>().without<InitRewardMarker>().build();
  ready_ = w.filter().with<StoreProductButtonRewardedComponent, InitRewardMarker>().build();
  requested_ = w.filter().with<StoreProductButtonRewardedComponent, InitRewardMarker, RewardRequestMarker>().build();
}

void RewardedHardCurrencySystem::onUpdate(float) {
  ecs::World& w = world();
  const std::int64_t now = localNowSeconds();
  for (ecs::Entity e : fresh_) {
    StoreProductButtonRewardedComponent& c = w.get<StoreProductButtonRewardedComponent>(e);
    c.timeToUnlock = readUnlockTime(c.storeId, c.timeInSeconds, now);
    c.currentCount = readUsesLeft(c.storeId, c.count);
    // Unlocked with no use left (a lock that ended unsaved, or an unlock time refused as bad): the
    // cycle starts full, as after any lock.
    if (c.timeToUnlock == 0 && c.currentCount == 0) c.currentCount = c.count;
    c.type = parseCurrencyType(c.currencyName);
    if (c.button != nullptr) {
      c.button->interactable = now >= c.timeToUnlock;
      c.button->onClick.addListener([&w, e] {
        // The listener keeps the entity, not a reference to its component, and checks that it is
        // still alive, as the button may outlast it. Several clicks before the next update make
        // one request.
        if (w.isAlive(e) && !w.has<RewardRequestMarker>(e)) w.add<RewardRequestMarker>(e);
      });
    }
    refreshTexts(c);
    // Added last: it takes the entity out of fresh_, so the state is read and the listener added
    // only once.
    w.add<InitRewardMarker>(e);
  }

  if (showRewardedCompletedEvent->isPublished()) {
    const std::int32_t id = showRewardedCompletedEvent->last().entityId;
    for (ecs::Entity e : ready_)
      if (adEntityId(e) == id) reward(e);
  }

  for (ecs::Entity e : requested_) {
    // Taken off before the request is judged, so a click on a locked button is dropped instead of
    // waiting for the unlock.
    w.remove<RewardRequestMarker>(e);
    request(e);
  }

  for (ecs::Entity e : ready_) {
    StoreProductButtonRewardedComponent& c = w.get<StoreProductButtonRewardedComponent>(e);
    refreshHeld(c);
    // An unlocked offer has no countdown to redraw; its texts change only on setup, on a reward or
    // when the lock ends.
    if (c.timeToUnlock <= 0) continue;
    const bool open = now >= c.timeToUnlock;
    if (c.button != nullptr) c.button->interactable = open;
    // A locked offer counts as having no uses left, which also blanks textCount.
    c.currentCount = open ? c.count : 0;
    refreshTexts(c);
  }
}

void RewardedHardCurrencySystem::request(ecs::Entity e) {
  StoreProductButtonRewardedComponent& c = world().get<StoreProductButtonRewardedComponent>(e);
  // The button may have locked between the click and this update.
  if (c.button != nullptr && !c.button->interactable) return;
  if (!c.showAds) {
    reward(e);
    return;
  }
  showRewardedEvent->nextFrame(AdvertisingData{adEntityId(e), c.placement});
}

void RewardedHardCurrencySystem::reward(ecs::Entity e) {
  ecs::World& w = world();
  StoreProductButtonRewardedComponent& c = w.get<StoreProductButtonRewardedComponent>(e);
  // Only offers with an ad use up a cycle and lock. With count 3, the third ad brings currentCount
  // to 0; at 1000 with a cool-down of 300, the unlock time 1300 is then stored.
  if (c.showAds) {
    c.currentCount -= 1;
    store().setInt(c.storeId + "currentCount", c.currentCount);
    if (c.count == 0 || c.currentCount <= 0) {
      c.timeToUnlock = static_cast<std::int32_t>(localNowSeconds() + c.timeInSeconds);
      store().setInt(c.storeId, c.timeToUnlock);
      if (c.button != nullptr) c.button->interactable = false;
    }
    // One save after both values, so the use and the lock it may have caused are written together.
    store().save();
  }
  if (!w.has<RewardMarker>(e)) w.add<RewardMarker>(e);
  refreshTexts(c);
}

std::string heldText(float amount) {
  std::string text = Translator::Translate("You have {0}");
  const std::string number = FloatExtension::FormatWhole(amount);
  // The 3 is the length of "{0}". A translation without the placeholder is shown unchanged.
  if (const std::size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, number);
  return text;
}

void RewardedHardCurrencySystem::refreshHeld(StoreProductButtonRewardedComponent& c) {
  if (c.textHeld == nullptr) return;
  const float held = c.type ? heldAmount(*c.type) : 0.0f;
  // Called every frame, so the text is translated and built only when the amount differs.
  if (held == c.shownHeld) return;
  c.shownHeld = held;
  c.textHeld->text = heldText(held);
}

// Besides drawing, this ends a lock whose time has come. The reset is written once, because
// afterwards both timeToUnlock and the stored time are 0.
void RewardedHardCurrencySystem::refreshTexts(StoreProductButtonRewardedComponent& c) {
  if (c.textField == nullptr) return;
  const std::int64_t now = localNowSeconds();
  if (now >= c.timeToUnlock) {
    if (c.timeToUnlock != 0 || store().getInt(c.storeId, 0) != 0) {
      // The lock ended: a new cycle of uses, saved with it, or the next start would find none left.
      c.currentCount = c.count;
      store().setInt(c.storeId, 0);
      store().setInt(c.storeId + "currentCount", c.count);
      store().save();
    }
    c.textField->text = Translator::Translate(c.defaultText);
    c.timeToUnlock = 0;
  } else {
    c.textField->text = cooldownText(c.timeToUnlock - now);
  }
  if (c.textCount != nullptr) c.textCount->text = c.currentCount > 0 ? std::to_string(c.currentCount) : std::string();
}

void RewardMarkerSystem::onAwake() {
  due_ = world().filter().with<StoreProductButtonRewardedComponent, RewardMarker>().build();
}

void RewardMarkerSystem::onUpdate(float) {
  ecs::World& w = world();
  for (ecs::Entity e : due_) {
    const StoreProductButtonRewardedComponent& c = w.get<StoreProductButtonRewardedComponent>(e);
    // The marker goes before the checks, so a reward that cannot be paid is not tried again each
    // frame.
    w.remove<RewardMarker>(e);
    const std::optional<Currency::Type> type = parseCurrencyType(c.currencyName);
    if (!type) {
      log::error("crystal offer \"{}\": no currency is called \"{}\"; nothing was paid", c.storeId, c.currencyName);
      continue;
    }
    // An infinite or NaN amount added to the wallet would spoil its balance for good.
    if (!(c.rewardAmount > 0.0f) || !std::isfinite(c.rewardAmount)) continue;
    addToMainWallet({*type, c.rewardAmount});
  }
}

}  // namespace dh::game
