/*
 * Registers the economy's scene types: enumerations, event globals, records, behaviours and
 * providers with their fields, and the systems under their names. registerEconomyTypes is the
 * single entry and runs one helper per area, all writing into the same SceneTypes, while systems
 * go into the static SystemRegistry. Each field ties a name to a pointer to member. The compiler
 * checks the pointer but not the string, so a changed string shows only where scene data is read.
 */
#include "game/economy/economy_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "game/economy/attributes.hpp"
#include "game/economy/bank_pointers.hpp"
#include "game/economy/currency_strip.hpp"
#include "game/economy/medals_ui.hpp"
#include "game/economy/offline_reward.hpp"
#include "game/economy/shop.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/economy/ui_stats.hpp"
#include "game/state/currency_variable.hpp"

namespace dh::game {

namespace {

// Registers an event as a global type. G must derive from ecs::GlobalBase and be constructible
// from a name and an id, since the factory builds it from those two alone.
template <class G>
void eventType(SceneTypes& types, std::string name) {
  types.globalType(std::move(name), typeid(G),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     // An event carries no stored state, so a value given for it is reported as an
                     // error. Pushing the field first makes the message point at "value".
                     if (value != nullptr) {
                       ctx.pushField("value");
                       ctx.fail("an event has no value");
                     }
                     return std::make_unique<G>(n, id);
                   });
}

// Builds each name list from the enum's own name function, so scenes use the same spelling as
// other code that calls it.
void registerEnumerations(SceneTypes& types) {
  std::vector<std::pair<std::string, buy_types::StatType>> stats;
  // Counts from 0 up to the total, which needs the enumerators to be consecutive and to start at
  // 0. A gap would register a number that has no enumerator.
  for (int i = 0; i < buy_types::statTypeCount; ++i) {
    const auto t = static_cast<buy_types::StatType>(i);
    stats.emplace_back(std::string(statTypeName(t)), t);
  }
  types.enumeration<buy_types::StatType>("BuyStatEventEnum.StatType", std::move(stats));
  std::vector<std::pair<std::string, buy_types::ItemType>> items;
  for (int i = 0; i < buy_types::itemTypeCount; ++i) {
    const auto t = static_cast<buy_types::ItemType>(i);
    items.emplace_back(std::string(itemTypeName(t)), t);
  }
  types.enumeration<buy_types::ItemType>("BuyItemEventEnum.ItemType", std::move(items));
  std::vector<std::pair<std::string, tween::Ease>> eases;
  // The bound is inclusive because InOutBounce is itself an ease, not a count. An ease added after
  // it would stay unregistered until this bound moves.
  for (int i = 0; i <= static_cast<int>(tween::Ease::InOutBounce); ++i) {
    const auto e = static_cast<tween::Ease>(i);
    eases.emplace_back(std::string(tween::easeName(e)), e);
  }
  types.enumeration<tween::Ease>("Ease", std::move(eases));
}

// Lists the fields a scene can set on the attribute screens. A member left out here keeps the
// default from its class, so a new setting needs both the member and a line in this list.
void registerAttributes(SceneTypes& types) {
  // A record is a plain group of fields registered without a provider or behaviour of its own,
  // meant to be held inside other types.
  types.record<AttributeIcon>("AttributeIcon")
      .field("attribute", &AttributeIcon::attribute)
      .field("icon", &AttributeIcon::icon)
      .field("name", &AttributeIcon::name);
  types.record<MedalAttributes>("MedalAttributes")
      .field("itemUI", &MedalAttributes::itemUI)
      .field("parentUI", &MedalAttributes::parentUI)
      .field("upgradeBtn", &MedalAttributes::upgradeBtn);
  // Each market has its own pair of item template and parent field, so a new market needs two more
  // entries. boatEvoUI stands alone without a parent.
  types.behaviour<Attributes>("Attributes")
      .field("icons", &Attributes::icons)
      .field("defaultIcon", &Attributes::defaultIcon)
      .field("itemUI", &Attributes::itemUI)
      .field("parentUI", &Attributes::parentUI)
      .field("greenMarketItemUI", &Attributes::greenMarketItemUI)
      .field("greenMarketParentUI", &Attributes::greenMarketParentUI)
      .field("iceMarketItemUI", &Attributes::iceMarketItemUI)
      .field("iceMarketParentUI", &Attributes::iceMarketParentUI)
      .field("IAPBoostersItemUI", &Attributes::IAPBoostersItemUI)
      .field("IAPBoostersParentUI", &Attributes::IAPBoostersParentUI)
      .field("boatEvoUI", &Attributes::boatEvoUI)
      .field("rowSpacing", &Attributes::rowSpacing)
      .field("bronze", &Attributes::bronze)
      .field("silver", &Attributes::silver)
      .field("gold", &Attributes::gold);
  // Several names here return in UIBoatUpgrade, but a pointer to member belongs to one class, so
  // the lists are separate and a field added to one does not reach the other.
  types.behaviour<UIShopItem>("UIShopItem")
      .field("icon", &UIShopItem::icon)
      .field("NameText", &UIShopItem::NameText)
      .field("description", &UIShopItem::description)
      .field("LvlText", &UIShopItem::LvlText)
      .field("PricesText", &UIShopItem::PricesText)
      .field("Images", &UIShopItem::Images)
      .field("btnUpgrade", &UIShopItem::btnUpgrade)
      .field("blockPanel", &UIShopItem::blockPanel)
      .field("imageFill", &UIShopItem::imageFill)
      .field("blockByLevelPanel", &UIShopItem::blockByLevelPanel)
      .field("starsRequired", &UIShopItem::starsRequired);
  // In place of the item's single icon, this list has boatsIcon and separate entries for the boat
  // before and after the upgrade.
  types.behaviour<UIBoatUpgrade>("UIBoatUpgrade")
      .field("NameText", &UIBoatUpgrade::NameText)
      .field("UpgradeCountText", &UIBoatUpgrade::UpgradeCountText)
      .field("PricesText", &UIBoatUpgrade::PricesText)
      .field("Images", &UIBoatUpgrade::Images)
      .field("btnUpgrade", &UIBoatUpgrade::btnUpgrade)
      .field("blockPanel", &UIBoatUpgrade::blockPanel)
      .field("imageFill", &UIBoatUpgrade::imageFill)
      .field("stars", &UIBoatUpgrade::stars)
      .field("boatsIcon", &UIBoatUpgrade::boatsIcon)
      .field("iconBoatBefore", &UIBoatUpgrade::iconBoatBefore)
      .field("iconBoatAfter", &UIBoatUpgrade::iconBoatAfter);
}

// Covers the medal screens: the small records first, then the behaviours for the data, the rows,
// the purchases, the reward windows and the tabs.
void registerMedals(SceneTypes& types) {
  types.record<MedalType>("MedalType").field("icon", &MedalType::icon).field("color", &MedalType::color);
  types.record<MedalRewardEntry>("MedalRewardEntry")
      .field("icon", &MedalRewardEntry::icon)
      .field("medalIcon", &MedalRewardEntry::medalIcon)
      .field("glow", &MedalRewardEntry::glow);
  types.record<MedalTab>("MedalTab")
      .field("cGroup", &MedalTab::cGroup)
      .field("btn", &MedalTab::btn)
      .field("img", &MedalTab::img);
  // Holds an entry for each of the two reward windows, the single one and the one for five, which
  // are registered as separate behaviours below.
  types.behaviour<UIMedalData>("UIMedalData")
      .field("rewardWindow", &UIMedalData::rewardWindow)
      .field("rewardWindowFive", &UIMedalData::rewardWindowFive)
      .field("medalTypes", &UIMedalData::medalTypes);
  types.behaviour<UIMedalItem>("UIMedalItem")
      .field("icon", &UIMedalItem::icon)
      .field("medalIcon", &UIMedalItem::medalIcon)
      .field("NameText", &UIMedalItem::NameText)
      .field("description", &UIMedalItem::description)
      .field("LvlText", &UIMedalItem::LvlText)
      .field("PriceText", &UIMedalItem::PriceText)
      .field("image", &UIMedalItem::image)
      .field("btnUpgrade", &UIMedalItem::btnUpgrade)
      .field("progressBar", &UIMedalItem::progressBar)
      .field("maxPanel", &UIMedalItem::maxPanel);
  // The single and the five-fold purchase have their own texts, images and button, so the entries
  // come in two sets of three that must be kept alike.
  types.behaviour<UIMedalBuy>("UIMedalBuy")
      .field("PricesTextBuyOne", &UIMedalBuy::PricesTextBuyOne)
      .field("ImagesBuyOne", &UIMedalBuy::ImagesBuyOne)
      .field("PricesTextBuyFive", &UIMedalBuy::PricesTextBuyFive)
      .field("ImagesBuyFive", &UIMedalBuy::ImagesBuyFive)
      .field("btnBuyOne", &UIMedalBuy::btnBuyOne)
      .field("btnBuyFive", &UIMedalBuy::btnBuyFive);
  types.behaviour<UIMedalReward>("UIMedalReward")
      .field("cGroup", &UIMedalReward::cGroup)
      .field("icon", &UIMedalReward::icon)
      .field("medalIcon", &UIMedalReward::medalIcon)
      .field("glow", &UIMedalReward::glow)
      .field("NameText", &UIMedalReward::NameText)
      .field("effectText", &UIMedalReward::effectText)
      .field("diffText", &UIMedalReward::diffText)
      .field("btnCollect", &UIMedalReward::btnCollect)
      .field("rays", &UIMedalReward::rays);
  // Has no icon or text entries of its own, unlike UIMedalReward; the `medals` field stands in
  // their place.
  types.behaviour<UIMedalRewardFive>("UIMedalRewardFive")
      .field("cGroup", &UIMedalRewardFive::cGroup)
      .field("btnCollect", &UIMedalRewardFive::btnCollect)
      .field("medals", &UIMedalRewardFive::medals);
  types.behaviour<UIMedalTabs>("UIMedalTabs")
      .field("tabs", &UIMedalTabs::tabs)
      .field("activeColor", &UIMedalTabs::activeColor)
      .field("passiveColor", &UIMedalTabs::passiveColor);
}

// Covers the shop. Providers put a component on an entity, where systems find it through filters;
// behaviours stay on the scene object itself.
void registerShop(SceneTypes& types) {
  // The provider's name differs from its component's. Scenes refer to the provider name, so
  // renaming the C++ type leaves them untouched.
  types.provider<ShopWindowComponent>("ShopMenuProvider")
      .field("panel", &ShopWindowComponent::panel)
      .field("alarmMark", &ShopWindowComponent::alarmMark)
      .field("buySound", &ShopWindowComponent::buySound)
      .field("buttonSound", &ShopWindowComponent::buttonSound);
  types.provider<ShopPageComponent>("ShopPageProvider")
      .field("canvasGroup", &ShopPageComponent::canvasGroup)
      .field("pageName", &ShopPageComponent::pageName)
      .field("pressedColor", &ShopPageComponent::pressedColor)
      .field("normalColor", &ShopPageComponent::normalColor)
      .field("button", &ShopPageComponent::button);
  // `type` is the StatType, which scenes write by the names registered in registerEnumerations.
  types.provider<ShopStatComponent>("ShopStatProvider")
      .field("type", &ShopStatComponent::type)
      .field("PricesText", &ShopStatComponent::PricesText)
      .field("Images", &ShopStatComponent::Images)
      .field("fromValue", &ShopStatComponent::fromValue)
      .field("toValue", &ShopStatComponent::toValue)
      .field("description", &ShopStatComponent::description)
      .field("level", &ShopStatComponent::level)
      .field("nameText", &ShopStatComponent::nameText)
      .field("icon", &ShopStatComponent::icon)
      .field("formToArrow", &ShopStatComponent::formToArrow)
      .field("buttonUpgrade", &ShopStatComponent::buttonUpgrade)
      .field("blockPanel", &ShopStatComponent::blockPanel)
      .field("bNeedAlarm", &ShopStatComponent::bNeedAlarm);
  types.provider<ShopItemComponent>("ShopItemProvider")
      .field("type", &ShopItemComponent::type)
      .field("nameText", &ShopItemComponent::nameText)
      .field("icon", &ShopItemComponent::icon)
      .field("itemLevels", &ShopItemComponent::itemLevels)
      .field("costMoneyOut", &ShopItemComponent::costMoneyOut)
      .field("costFertilizerOut", &ShopItemComponent::costFertilizerOut)
      .field("blockPanel", &ShopItemComponent::blockPanel);
  // Carries both a stat side and an item side: statBuy goes with statType, and itemBuy and itemUse
  // go with itemType.
  types.behaviour<KostilButton>("KostilButton")
      .field("button", &KostilButton::button)
      .field("statBuy", &KostilButton::statBuy)
      .field("statType", &KostilButton::statType)
      .field("itemBuy", &KostilButton::itemBuy)
      .field("itemUse", &KostilButton::itemUse)
      .field("itemType", &KostilButton::itemType);
  types.record<ItemLabel>("ItemLabel")
      .field("item", &ItemLabel::item)
      .field("name", &ItemLabel::name)
      .field("icon", &ItemLabel::icon);
  types.record<StatLabel>("StatLabel")
      .field("stat", &StatLabel::stat)
      .field("name", &StatLabel::name)
      .field("icon", &StatLabel::icon);
  // Stats and items each have their own labels, entry template, list and buy event, while
  // `content` and `rowSpacing` are shared by both.
  types.behaviour<ShopEntryList>("ShopEntryList")
      .field("labels", &ShopEntryList::labels)
      .field("itemLabels", &ShopEntryList::itemLabels)
      .field("statEntry", &ShopEntryList::statEntry)
      .field("itemEntry", &ShopEntryList::itemEntry)
      .field("stats", &ShopEntryList::stats)
      .field("items", &ShopEntryList::items)
      .field("content", &ShopEntryList::content)
      .field("rowSpacing", &ShopEntryList::rowSpacing)
      .field("buyStat", &ShopEntryList::buyStat)
      .field("buyItem", &ShopEntryList::buyItem);
  types.behaviour<UIStats>("UIStats").field("statsText", &UIStats::statsText);
  types.behaviour<ShopPageButton>("ShopPageButton")
      .field("button", &ShopPageButton::button)
      .field("page", &ShopPageButton::page)
      .field("openShopPage", &ShopPageButton::openShopPage);
  // Systems are registered under a string, so the name given here has to match the one used to ask
  // for the system.
  ecs::SystemRegistry::add<ShopSystem>("ShopSystem");
  ecs::SystemRegistry::add<ShopInitializer>("ShopInitializer");
}

// Covers the bank: its reward, the currency strips that receive the coins, the arrows that point
// at it and its animation.
void registerBank(SceneTypes& types) {
  // A `coinTarget` set in the scene does not have to last: OfflineRewardSetTarget replaces it with
  // the first counter's widget once a primary strip has two children.
  types.behaviour<OfflineReward>("OfflineReward")
      .field("lastDate", &OfflineReward::lastDate)
      .field("rewardMoney", &OfflineReward::rewardMoney)
      .field("bankCapacityLevel", &OfflineReward::bankCapacityLevel)
      .field("passiveEarnLevel", &OfflineReward::passiveEarnLevel)
      .field("rewardText", &OfflineReward::rewardText)
      .field("collect", &OfflineReward::collect)
      .field("slider", &OfflineReward::slider)
      .field("Coin", &OfflineReward::Coin)
      .field("Canvas", &OfflineReward::Canvas)
      .field("coinTarget", &OfflineReward::coinTarget)
      .field("coinTargetPath", &OfflineReward::coinTargetPath)
      .field("incomeSound", &OfflineReward::incomeSound);
  // Only the text is a scene field. The currency and the wallet come from Bind, so a counter
  // placed by hand stays unchanged until something calls it.
  types.behaviour<ValueUpdater>("ValueUpdater").field("text", &ValueUpdater::text);
  // Belongs on the root of a strip's counter template, because the spawning system asks the copied
  // root object for it. Either field may be empty; the system then skips that part.
  types.behaviour<CurrencyTemplate>("CurrencyTemplate")
      .field("image", &CurrencyTemplate::image)
      .field("valueUpdater", &CurrencyTemplate::valueUpdater);
  // `counter` is registered as "template", a word C++ reserves and so cannot use for the member.
  // `initedCurrencies` is left out because it is running state that the spawning system clears and
  // fills.
  types.provider<CurrencySpawnerComponent>("CurrencySpawnerProvider")
      .field("parent", &CurrencySpawnerComponent::parent)
      .field("template", &CurrencySpawnerComponent::counter)
      .field("primary", &CurrencySpawnerComponent::primary)
      .field("currencies", &CurrencySpawnerComponent::currencies)
      .field("spacing", &CurrencySpawnerComponent::spacing);
  // The field may stay empty: OfflineRewardSetTarget checks for null, and still marks the entity
  // as done.
  types.provider<OfflineRewardComponent>("OfflineRewardProvider")
      .field("offlineReward", &OfflineRewardComponent::offlineReward);
  ecs::SystemRegistry::add<SpawnCurrenciesByTypeSystem>("SpawnCurrenciesByTypeSystem");
  ecs::SystemRegistry::add<OfflineRewardSetTarget>("OfflineRewardSetTarget");
  types.provider<BankComponent>("BankProvider")
      .field("transform", &BankComponent::transform)
      .validate([](BankComponent& c, SceneObject& self) {
        // Fills the documented default at this step, so code that uses the component can rely on a
        // transform without repeating the fallback.
        if (c.transform == nullptr) c.transform = &self.transform();
      });
  // A marker without fields: its presence on the entity is the whole information.
  types.provider<BankMarker>("BankMarkerProvider");
  types.provider<GPSComponent>("GPSProvider")
      .field("transform", &GPSComponent::transform)
      .field("canvasGroup", &GPSComponent::canvasGroup)
      .field("distance", &GPSComponent::distance)
      .validate([](GPSComponent& c, SceneObject& self) {
        // Only the transform has a fallback. `canvasGroup` and `distance` keep whatever the scene
        // gives, which may be null.
        if (c.transform == nullptr) c.transform = &self.transform();
      });
  ecs::SystemRegistry::add<GPSBaseSystem>("GPSBaseSystem");
  ecs::SystemRegistry::add<GPSBankSystem>("GPSBankSystem");
  // The handle has its own duration and ease beside the general pair, so its timing can be set
  // separately. bankCapacityLevel is also a field of OfflineReward, and a scene sets the two
  // independently.
  types.behaviour<BankAnimation>("BankAnimation")
      .field("door", &BankAnimation::door)
      .field("duration", &BankAnimation::duration)
      .field("open", &BankAnimation::open)
      .field("close", &BankAnimation::close)
      .field("ease", &BankAnimation::ease)
      .field("handleDuration", &BankAnimation::handleDuration)
      .field("handleRotate", &BankAnimation::handleRotate)
      .field("handleEase", &BankAnimation::handleEase)
      .field("moneyRow", &BankAnimation::moneyRow)
      .field("bankCapacityLevel", &BankAnimation::bankCapacityLevel)
      .field("bankReward", &BankAnimation::bankReward);
}

}  // namespace

// Call it before reading scenes that use these names. Enumerations go first, as fields in the
// later helpers use them, and the two events precede the shop types that hold fields for buying.
void registerEconomyTypes(SceneTypes& types) {
  registerEnumerations(types);
  eventType<BuyStatEventEnum>(types, "statEvent");
  eventType<BuyItemEventEnum>(types, "itemEvent");
  registerAttributes(types);
  registerMedals(types);
  registerShop(types);
  registerBank(types);
}

}  // namespace dh::game
