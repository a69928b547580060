/*
 * Ties the offers' classes to the type names and field keys that scene data uses, and refuses
 * offer buttons whose settings could not work. Each field call binds a key to a member, and the
 * validate step then fills in what was left empty or throws std::invalid_argument. The systems are
 * registered by name at the end. The function has to run before a scene or a system list that uses
 * these names is read.
 */
#include "game/offers/offers_types.hpp"

#include <stdexcept>

#include "ecs/system_registry.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/ads/own_widget.hpp"
#include "game/offers/ads_bonuses.hpp"
#include "game/offers/gift_chest.hpp"
#include "game/offers/offer_income.hpp"
#include "game/offers/rewarded_hard_currency.hpp"

namespace dh::game {

void registerOffersTypes(SceneTypes& types) {
  // The timers, the drawn reward and the on-screen flag are not bound here: they are state of the
  // running chest, not settings.
  types.behaviour<AppearingAd>("AppearingAd")
      .field("button", &AppearingAd::button)
      .field("canvasGroup", &AppearingAd::canvasGroup)
      .field("name", &AppearingAd::name)
      .field("slider", &AppearingAd::slider)
      .field("text", &AppearingAd::text)
      .field("imageMoney", &AppearingAd::imageMoney)
      .field("imageCaviar", &AppearingAd::imageCaviar)
      .field("imageSpecialFish", &AppearingAd::imageSpecialFish)
      .field("iconCurrency", &AppearingAd::iconCurrency)
      .field("adWindow", &AppearingAd::adWindow)
      .validate([](AppearingAd& c, SceneObject& self) {
        // The chest may leave both references empty when the button and the group sit on its own
        // object.
        takeOwnButton(c.button, self);
        takeOwnCanvasGroup(c.canvasGroup, self);
      });
  // currentReward is left out because the chest hands it over through OpenWindow when the window
  // opens.
  types.behaviour<RewardedAdWindow>("RewardedAdWindow")
      .field("windowName", &RewardedAdWindow::windowName)
      .field("openWindow", &RewardedAdWindow::openWindow)
      .field("rewardText", &RewardedAdWindow::rewardText)
      .field("icon", &RewardedAdWindow::icon)
      .field("panelDisableKey", &RewardedAdWindow::panelDisableKey)
      .field("iconKey", &RewardedAdWindow::iconKey)
      .field("keyButton", &RewardedAdWindow::keyButton)
      .field("closeButton", &RewardedAdWindow::closeButton)
      .field("adButton", &RewardedAdWindow::adButton)
      .field("canvasGroup", &RewardedAdWindow::canvasGroup)
      .validate([](RewardedAdWindow& c, SceneObject& self) { takeOwnCanvasGroup(c.canvasGroup, self); });
  types.behaviour<AdsBonuses>("AdsBonuses")
      .field("resourcesIcon", &AdsBonuses::resourcesIcon)
      .field("powerIcon", &AdsBonuses::powerIcon)
      .field("speedIcon", &AdsBonuses::speedIcon)
      .field("itemUI", &AdsBonuses::itemUI)
      .field("parentUI", &AdsBonuses::parentUI)
      .field("rowSpacing", &AdsBonuses::rowSpacing)
      .field("bonusButton", &AdsBonuses::bonusButton)
      .field("buttonTimer", &AdsBonuses::buttonTimer);
  types.behaviour<UIAdsBonusItem>("UIAdsBonusItem")
      .field("icon", &UIAdsBonusItem::icon)
      .field("NameText", &UIAdsBonusItem::NameText)
      .field("description", &UIAdsBonusItem::description)
      .field("blockPanel", &UIAdsBonusItem::blockPanel)
      .field("timerText", &UIAdsBonusItem::timerText)
      .field("btnActivate", &UIAdsBonusItem::btnActivate)
      .field("adButton", &UIAdsBonusItem::adButton);
  types.behaviour<UIAlarmOnAds>("UIAlarmOnAds").field("alarm", &UIAlarmOnAds::alarm);
  // The running state (timeToUnlock, currentCount, shownHeld, type) has no key:
  // RewardedHardCurrencySystem fills it from the store and from these settings.
  types.provider<StoreProductButtonRewardedComponent>("StoreProductButtonRewardedProvider")
      .field("placement", &StoreProductButtonRewardedComponent::placement)
      .field("textField", &StoreProductButtonRewardedComponent::textField)
      .field("textCount", &StoreProductButtonRewardedComponent::textCount)
      .field("textHeld", &StoreProductButtonRewardedComponent::textHeld)
      .field("currencyName", &StoreProductButtonRewardedComponent::currencyName)
      .field("rewardAmount", &StoreProductButtonRewardedComponent::rewardAmount)
      .field("timeInSeconds", &StoreProductButtonRewardedComponent::timeInSeconds)
      .field("defaultText", &StoreProductButtonRewardedComponent::defaultText)
      .field("storeId", &StoreProductButtonRewardedComponent::storeId)
      .field("button", &StoreProductButtonRewardedComponent::button)
      .field("showAds", &StoreProductButtonRewardedComponent::showAds)
      .field("count", &StoreProductButtonRewardedComponent::count)
      .validate([](StoreProductButtonRewardedComponent& c, SceneObject& self) {
        takeOwnButton(c.button, self);
        // The key also prefixes the saved uses left, so two buttons with the same storeId would
        // share one lock and one count.
        if (c.storeId.empty()) throw std::invalid_argument("storeId: an offer button needs its store key");
        // Checked at load, so a misspelled currency stops here instead of at the payout, where it
        // would cost the player the reward.
        if (!parseCurrencyType(c.currencyName))
          throw std::invalid_argument("currencyName: \"" + c.currencyName + "\" is no currency");
        if (c.timeInSeconds < 0) throw std::invalid_argument("timeInSeconds: a cool-down is not negative");
        // Zero is allowed and means that every watched ad starts the cool-down.
        if (c.count < 0) throw std::invalid_argument("count: uses per cycle are not negative");
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused as well.
        if (!(c.rewardAmount > 0.0f)) throw std::invalid_argument("rewardAmount: a reward is above 0");
      });
  ecs::SystemRegistry::add<OfferIncomeSystem>("OfferIncomeSystem");
  ecs::SystemRegistry::add<RewardedHardCurrencySystem>("RewardedHardCurrencySystem");
  ecs::SystemRegistry::add<RewardMarkerSystem>("RewardMarkerSystem");
}

}  // namespace dh::game
