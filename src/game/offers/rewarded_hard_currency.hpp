#pragma once
// The crystal offer buttons: each gives an amount of a currency (for a watched ad, or at once), a
// few times per cycle, then locks for its cool-down, kept in the store across restarts. The reward
// itself is a RewardMarker that RewardMarkerSystem pays into the main wallet.
#include <cstdint>
#include <optional>
#include <string>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/ads/ads_globals.hpp"
#include "game/state/currency.hpp"

namespace dh::ui {
struct Button;
struct Text;
}  // namespace dh::ui

namespace dh::game {

struct StoreProductButtonRewardedComponent {
  std::string placement;
  ui::Text* textField = nullptr;  // the cool-down, or defaultText when unlocked
  ui::Text* textCount = nullptr;  // uses left
  // What the main wallet holds of the currency ("You have 15"), so that a reward shows where it
  // went; redrawn whenever the amount changes (a reward, a purchase in the shop).
  ui::Text* textHeld = nullptr;
  std::string currencyName;       // a currency's name ("HardCurrency")
  float rewardAmount = 0.0f;
  std::int32_t timeInSeconds = 0;  // the cool-down
  std::string defaultText;         // English; translated when shown
  std::string storeId;             // the store key of its unlock time
  ui::Button* button = nullptr;    // its own object's when empty
  bool showAds = true;             // a rewarded ad is required
  std::int32_t timeToUnlock = 0;   // local seconds since 1970 at which it unlocks; 0 when unlocked
  std::int32_t count = 1;          // uses per cycle
  std::int32_t currentCount = 0;   // uses left
  float shownHeld = -1.0f;         // the amount textHeld shows; -1 before the first
  std::optional<Currency::Type> type;  // currencyName's, read once at the start
};

struct InitRewardMarker {};
struct RewardMarker {};
// A click on the button, heard by the system in its next update.
struct RewardRequestMarker {};

// The time left as the button shows it: "45s", "5m30s", "2h15m" (whole days are not shown).
[[nodiscard]] std::string cooldownText(std::int64_t secondsLeft);
// The held amount as the button shows it, in the player's language: "You have 15".
[[nodiscard]] std::string heldText(float amount);

// The saved unlock time under `storeId` for a button whose cool-down is `timeInSeconds`, at `now`
// (local seconds since 1970): 0 when absent. A value that is not a whole number, or that lies more
// than the cool-down ahead of the clock (it cannot have been written by this game on this clock),
// counts as unlocked now: the error is logged, the value kept under the key + ".bad" and the key
// set to 0.
[[nodiscard]] std::int32_t readUnlockTime(const std::string& storeId, std::int32_t timeInSeconds, std::int64_t now);
// The saved uses left: `count` when absent; one outside 0..count is logged, kept aside and reset.
[[nodiscard]] std::int32_t readUsesLeft(const std::string& storeId, std::int32_t count);

class RewardedHardCurrencySystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  AdvertisingEvent* showRewardedCompletedEvent = nullptr;
  AdvertisingEvent* showRewardedEvent = nullptr;

 private:
  void request(ecs::Entity e);
  void reward(ecs::Entity e);
  void refreshTexts(StoreProductButtonRewardedComponent& c);
  static void refreshHeld(StoreProductButtonRewardedComponent& c);

  ecs::Filter fresh_;
  ecs::Filter ready_;
  ecs::Filter requested_;
};

// Pays a due reward into the main wallet once and takes the marker off.
class RewardMarkerSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter due_;
};

// Local seconds since 1970, whole (the clock the cool-downs are kept in).
[[nodiscard]] std::int64_t localNowSeconds();

}  // namespace dh::game
