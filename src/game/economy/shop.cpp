/*
 * Sells stat upgrades and items for the currencies in the player's wallet. The rows are built from
 * templates, and a click on a row's button publishes its stat or item as an event, which the shop
 * system picks up in its update. A purchase compares the wallet with a price worked out from the
 * current level, takes the money, then raises the stat's level or announces the item for the
 * inventory, and redraws the shop. Redrawing also decides whether the alarm badge and the pointing
 * finger may stay. At the start a separate initializer draws the rows once and keeps the shop
 * button locked until a saved flag is set.
 */
#include "game/economy/shop.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/widget_part.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/balance.hpp"
#include "game/bots/bot_stats.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/settings.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/translator.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/player_prefs_extension.hpp"
#include "game/state/variables.hpp"
#include "game/ads/ads_requests.hpp"

namespace dh::game {

namespace {

using buy_types::ItemType;
using buy_types::StatType;

// The object's widget follows the object's own active flag.
void showObject(SceneObject* object, bool shown) {
  if (object == nullptr) return;
  object->setActive(shown);
  if (WidgetPart* w = object->part<WidgetPart>(); w != nullptr) setShown(w->widget(), shown);
}

// The cast yields null when the global has another type than G, so a mismatch looks like a global
// that is not there yet. The users of these pointers check for null.
template <class G>
G* globalByName(ecs::World& world, std::string_view name) {
  return dynamic_cast<G*>(world.globals().findByName(name));
}

// A stat without a level variable counts as level 0, so its row still gets a price and values to
// draw.
int statLevel(StatType type) {
  if (Variables::instance == nullptr) return 0;
  IntVariable* const* v = Variables::instance->statCurrentLevel.find(type);
  return v != nullptr && *v != nullptr ? (*v)->value() : 0;
}

// drawItem has an output for each of these two. A currency added here needs an output there too,
// or the player could not see that part of the price.
constexpr std::array<Currency::Type, 2> itemCurrencies = {Currency::Type::Money, Currency::Type::Fertilizer};

// Worked out afresh on every call, so the price follows the levels as they rise. Empty slots are
// skipped, which makes the list handed to the balance shorter than itemLevels.
std::vector<CurrencyTuple> itemPrice(const ShopItemComponent& entry) {
  std::vector<int> levels;
  levels.reserve(entry.itemLevels.size());
  for (const ecs::GlobalVariable<int>* v : entry.itemLevels)
    if (v != nullptr) levels.push_back(v->value());
  return Balance::GetPrice(entry.type, levels, itemCurrencies);
}

// A currency that the price does not list gives 0, which drawItem takes as the sign to hide that
// cost.
float amountOf(const std::vector<CurrencyTuple>& price, Currency::Type type) {
  for (const auto& [t, a] : price)
    if (t == type) return a;
  return 0.0f;
}

}  // namespace

// --- buttons and lists

void KostilButton::start() {
  // A button set in the scene wins; otherwise the one on the object's own widget is used. With
  // neither, nothing listens and the row cannot be clicked.
  if (button == nullptr)
    if (WidgetPart* w = object().part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
      button = w->widget()->button();
  if (button != nullptr) button->onClick.addListener([this] { SendEvent(); });
}

// Each event that is set gets published. ShopEntryList fills in just the one that fits the row,
// and the fields are read at the click, so they may be set after start().
void KostilButton::SendEvent() {
  if (statBuy != nullptr) statBuy->publish(statType);
  if (itemBuy != nullptr) itemBuy->publish(itemType);
  if (itemUse != nullptr) itemUse->publish(itemType);
}

void ShopEntryList::awake() {
  Transform* parent = content != nullptr ? content : &transform();
  SceneGraph& g = graph();
  // Remembers where the template placed the row, before layout moves it. layout measures from this
  // height every time, so running it again does not push the rows further down.
  auto keep = [&](SceneObject& copy, StatType stat) {
    Row row{&copy, stat, 0.0f};
    if (WidgetPart* w = copy.part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
      row.top = w->widget()->rect.anchoredPosition.y;
    rows_.push_back(row);
  };
  if (statEntry) {
    for (StatType t : stats) {
      SceneObject& copy = g.instantiate(*statEntry.root, parent);
      keep(copy, t);
      if (auto* p = copy.behaviour<Provider<ShopStatComponent>>()) {
        ShopStatComponent& entry = p->live();
        // Buying and drawing find a row by this type, so it has to be set on each copy; otherwise
        // the copy would keep the template's.
        entry.type = t;
        for (const StatLabel& label : labels) {
          // The loop goes on after a match, so with two labels for one stat the later name wins. A
          // label without an icon leaves the picture as it was.
          if (label.stat != t) continue;
          entry.shownName = label.name;
          if (entry.icon != nullptr && !label.icon.empty()) entry.icon->sprite = label.icon;
        }
      }
      if (SceneObject* buy = copy.findDescendant("Buy"))
        if (auto* k = buy->behaviour<KostilButton>()) {
          k->statBuy = buyStat;
          k->statType = t;
        }
    }
  }
  if (itemEntry) {
    for (ItemType t : items) {
      SceneObject& copy = g.instantiate(*itemEntry.root, parent);
      // Items are kept under `none`, which layout takes as always shown; only stat rows can be
      // withheld.
      keep(copy, StatType::none);
      if (auto* p = copy.behaviour<Provider<ShopItemComponent>>()) {
        p->live().type = t;
        for (const ItemLabel& label : itemLabels) {
          if (label.item != t) continue;
          p->live().shownName = label.name;
          if (p->live().icon != nullptr && !label.icon.empty()) p->live().icon->sprite = label.icon;
        }
        // The shared level replaces the template's list, so the price follows this item's own
        // level. Without one the template's list stays.
        if (Variables::instance != nullptr)
          if (IntVariable* const* level = Variables::instance->itemCurrentLevel.find(t); level && *level)
            p->live().itemLevels = {*level};
      }
      if (SceneObject* buy = copy.findDescendant("Buy"))
        if (auto* k = buy->behaviour<KostilButton>()) {
          k->itemBuy = buyItem;
          k->itemType = t;
        }
    }
  }
  layout();
}

// Compares with the answer stored by the last layout, so the rows move only when the bots become
// available or stop being so.
void ShopEntryList::update() {
  if (statOffered(StatType::catcherBotCount) != botsOffered_) layout();
}

void ShopEntryList::layout() {
  botsOffered_ = statOffered(StatType::catcherBotCount);
  float y = 0.0f;
  for (const Row& row : rows_) {
    const bool shown = row.stat == StatType::none || statOffered(row.stat);
    setShown(row.object, shown);
    // A hidden row takes no space. With a spacing of 100 and the second of three rows hidden, the
    // first stays at its top, the third moves 100 down, and the content is fitted to 200.
    if (!shown) continue;
    if (WidgetPart* w = row.object->part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
      w->widget()->rect.anchoredPosition.y = row.top - y;
    y += rowSpacing;
  }
  Transform* parent = content != nullptr ? content : &transform();
  fitContent(parent->object(), y);
}

void ShopPageButton::start() {
  if (button == nullptr)
    if (WidgetPart* w = object().part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
      button = w->widget()->button();
  if (button != nullptr)
    button->onClick.addListener([this] {
      // The event and the page name are checked at the click, not here. A button without a page
      // name publishes nothing.
      if (openShopPage != nullptr && !page.empty()) openShopPage->publish(page);
    });
}

// --- the shop system

void ShopSystem::onAwake() {
  ecs::World& w = world();
  // The filters come first because RefreshShop at the end walks the windows, stats, items and shop
  // buttons through them.
  windows_ = w.filter().with<ShopWindowComponent>().build();
  pages_ = w.filter().with<ShopPageComponent>().build();
  stats_ = w.filter().with<ShopStatComponent>().build();
  items_ = w.filter().with<ShopItemComponent>().build();
  shopButtons_ = w.filter().with<BtnComponent, ShopBtnMarker>().build();
  findGlobals();
  for (ecs::Entity e : windows_) closeWhenTransparent(w.get<ShopWindowComponent>(e).panel);
  for (ecs::Entity e : pages_) closeWhenTransparent(w.get<ShopPageComponent>(e).canvasGroup);

  RefreshShop();
}

// Fills only the pointers that are still null, so it can run again every frame until the late ones
// turn up. onUpdate repeats it while the boost flag or the cargo is missing.
void ShopSystem::findGlobals() {
  ecs::World& w = world();
  if (buyStat_ == nullptr) buyStat_ = globalByName<BuyStatEventEnum>(w, "buyStat");
  if (buyItem_ == nullptr) buyItem_ = globalByName<BuyItemEventEnum>(w, "buyItem");
  if (addItem_ == nullptr) addItem_ = globalByName<BuyItemEventEnum>(w, "addItem");
  if (openShopPage_ == nullptr)
    openShopPage_ = globalByName<ecs::GlobalEvent<std::string>>(w, "openShopPage");
  if (fishSmallBoost3_ == nullptr)
    fishSmallBoost3_ = globalByName<ecs::GlobalVariable<bool>>(w, "fishSmallBoost3");
  if (currentCargo_ == nullptr)
    currentCargo_ = globalByName<ecs::GlobalVariable<float>>(w, "boatCurrentCargo");
  if (languageChanged_ == nullptr) languageChanged_ = globalByName<ecs::GlobalSignal>(w, "languageChanged");
}

void ShopSystem::onUpdate(float deltaTime) {
  // The main scene's globals may arrive after the shop's.
  if (fishSmallBoost3_ == nullptr || currentCargo_ == nullptr) findGlobals();
  ecs::World& w = world();
  if (openShopPage_ != nullptr && openShopPage_->isPublished()) {
    play(&ShopWindowComponent::buttonSound, Audio::SoundsType::Button);
    hideFinger();
    const std::string& name = openShopPage_->last();
    for (ecs::Entity e : pages_) {
      ShopPageComponent& p = w.get<ShopPageComponent>(e);
      // Every page is set on each event, so opening one closes the others. A name that no page
      // carries closes them all.
      const bool chosen = p.pageName == name;
      if (p.canvasGroup != nullptr) ui::CanvasGroupExtension::SetActive(*p.canvasGroup, chosen);
      if (p.button != nullptr && p.button->owner->image() != nullptr)
        p.button->owner->image()->color = chosen ? p.pressedColor : p.normalColor;
    }
  }
  const CurrencyVariable* wallet = mainWalletOrNull();
  // The counts are compared with those of the last drawing, so rows that join or leave the scene
  // are noticed without an event. The purchases below redraw by themselves and need no trigger
  // here.
  if ((fishSmallBoost3_ != nullptr && fishSmallBoost3_->isPublished()) ||
      (wallet != nullptr && wallet->isPublished()) ||
      (languageChanged_ != nullptr && languageChanged_->isPublished()) || stats_.size() != drawnStats_ ||
      items_.size() != drawnItems_)
    RefreshShop();
  // Runs before the purchases, so a pop started in this frame takes its first step in the next
  // one.
  animatePops(deltaTime);
  if (buyStat_ != nullptr && buyStat_->isPublished()) BuyStat(buyStat_->last());
  if (buyItem_ != nullptr && buyItem_->isPublished()) BuyItem(buyItem_->last());
}

// Buying again while the row still jumps restarts the running pop. A second entry would have both
// of them writing the same scale.
void ShopSystem::pop(ui::Widget* row) {
  if (row == nullptr) return;
  for (Pop& p : pops_)
    if (p.row == row) {
      p.time = 0.0f;
      return;
    }
  pops_.push_back({row, 0.0f});
}

void ShopSystem::animatePops(float deltaTime) {
  // The entry jumps 15 % bigger and settles back over a third of a second: the purchase is felt.
  constexpr float kTime = 0.35f;
  for (Pop& p : pops_) {
    p.time += deltaTime;
    // Halfway, at 0.175 seconds, the scale is 1 + 0.15 * 0.25 = 1.0375. The cap at 1 makes the
    // last step write exactly 1.0 before the entry is dropped, so the row does not stay slightly
    // too big or small.
    const float t = std::min(p.time / kTime, 1.0f);
    p.row->rect.localScale = glm::vec3(1.0f + 0.15f * (1.0f - t) * (1.0f - t));
  }
  std::erase_if(pops_, [](const Pop& p) { return p.time >= kTime; });
}

// The caller names the window's sound by member pointer. Without a window, or with that member
// empty, the shared sound plays instead.
void ShopSystem::play(SoundSource* ShopWindowComponent::*sound, Audio::SoundsType shared) {
  // The window's own source when the scene gives one, else the game's sound bank.
  const ecs::Entity e = windows_.first();
  if (SoundSource* s = e ? world().get<ShopWindowComponent>(e).*sound : nullptr)
    s->play();
  else
    Audio::PlayShared(shared);
}

// Takes the world and the windows as arguments because ShopInitializer calls it too, without a
// ShopSystem at hand. It can only light the badge; RefreshShop puts it out.
void ShopSystem::showAlarm(ecs::World& world, const ecs::Filter& windows) {
  if (const ecs::Entity e = windows.first()) setShown(world.get<ShopWindowComponent>(e).alarmMark, true);
}

// The purchase goes through the stat's row, so a stat without a row in the scene cannot be bought,
// and neither can one that is not offered now.
void ShopSystem::BuyStat(StatType type) {
  CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr || Variables::instance == nullptr || !statOffered(type)) return;
  ecs::World& w = world();
  for (ecs::Entity e : stats_) {
    if (w.get<ShopStatComponent>(e).type != type) continue;
    IntVariable* const* level = Variables::instance->statCurrentLevel.find(type);
    if (level == nullptr || *level == nullptr) continue;
    // The price belongs to the level being left: at level 3 the player pays the price of level 3
    // and reaches 4. It is therefore read before the level is raised.
    const int L = (*level)->value();
    const std::vector<CurrencyTuple> price = Balance::GetPrice(type, L).GetCurrencies();
    if (!(*wallet >= price)) continue;  // refused purchases are silent: the cover already says so
    wallet->subtract(price);
    (*level)->setValue(L + 1);
    play(&ShopWindowComponent::buySound, Audio::SoundsType::Buy);
    if (const ShopStatComponent& entry = w.get<ShopStatComponent>(e); entry.buttonUpgrade != nullptr)
      pop(entry.buttonUpgrade->owner->parent());
    // The boat's stats follow the level from the next frame on (the steering recomputes them).
    if (currentCargo_ != nullptr) currentCargo_->setValue(currentCargo_->value());
    // Level and wallet have both changed, so the covers, prices and badge of every row may be out
    // of date, not just those of this one.
    RefreshShop();
    requestInterstitialOnUpgrade();
  }
}

// Unlike BuyStat this raises no level itself; it takes the payment and passes the item on through
// addItem_. The price comes from the levels held by the matching row.
void ShopSystem::BuyItem(ItemType type) {
  CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr) return;
  ecs::World& w = world();
  for (ecs::Entity e : items_) {
    const ShopItemComponent& entry = w.get<ShopItemComponent>(e);
    if (entry.type != type) continue;
    const std::vector<CurrencyTuple> price = itemPrice(entry);
    if (!(*wallet >= price)) continue;
    wallet->subtract(price);
    // Next frame: the inventory runs before the shop's scene and would miss it this frame.
    if (addItem_ != nullptr) addItem_->nextFrame(type);
    play(&ShopWindowComponent::buySound, Audio::SoundsType::Buy);
    RefreshShop();
  }
}

// Stores the row counts it is about to draw, which onUpdate compares to spot rows that come or go.
// Without a window there is no badge to put out, but the finger is still hidden.
void ShopSystem::RefreshShop() {
  ecs::World& w = world();
  drawnStats_ = stats_.size();
  drawnItems_ = items_.size();
  // The badge says that something can be bought now: it goes out again once nothing can.
  bool affordable = false;
  for (ecs::Entity e : stats_) {
    ShopStatComponent& entry = w.get<ShopStatComponent>(e);
    // drawStat has to run for every offered row because it does the drawing as well. Putting the
    // calls behind a short-circuiting `||` would leave the rows after the first affordable one
    // undrawn.
    if (statOffered(entry.type)) affordable |= drawStat(w, windows_, entry, true, true);  // hidden rows light nothing
  }
  const CurrencyVariable* wallet = mainWalletOrNull();
  for (ecs::Entity e : items_) {
    ShopItemComponent& item = w.get<ShopItemComponent>(e);
    drawItem(item);
    // The same test that decides over the block panel in drawItem: the item counts once no part of
    // its price is more than the wallet holds.
    if (wallet != nullptr && !wallet->AtLeastOneIsMore(itemPrice(item))) affordable = true;
  }
  if (!affordable) {
    if (const ecs::Entity e = windows_.first()) setShown(w.get<ShopWindowComponent>(e).alarmMark, false);
    hideFinger();
  }
}

// Called when a page is opened, as the player has then found the way in, and when nothing in the
// shop can be bought.
void ShopSystem::hideFinger() {
  ecs::World& w = world();
  for (ecs::Entity e : shopButtons_)
    if (SceneObject* finger = w.get<BtnComponent>(e).finger; finger != nullptr) game::setShown(finger, false);
}

// Returns whether this row lit the badge, not whether it can be bought. ShopInitializer passes
// false for `full`, which leaves the name, description and level text alone, and false for
// `useAlarmFlag`, which lets any row light the badge.
bool ShopSystem::drawStat(ecs::World& world, const ecs::Filter& windows, ShopStatComponent& entry, bool full,
                          bool useAlarmFlag) {
  const CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr || Variables::instance == nullptr) return false;
  const StatType t = entry.type;
  const int L = statLevel(t);
  const Price price = Balance::GetPrice(t, L);
  const float v = Balance::GetValue(t, L);
  const float next = Balance::GetValue(t, L + 1);
  // The cover and the button use the same test, so a covered row is never clickable and an
  // uncovered one always is.
  setShown(entry.blockPanel, !walletHolds(*wallet, price));
  if (entry.buttonUpgrade != nullptr) entry.buttonUpgrade->interactable = walletHolds(*wallet, price);
  drawPrice(price, entry.PricesText, entry.Images);
  // A next value of 0 is taken as nothing further to show: both numbers and the arrow between them
  // are hidden, while the price is still drawn.
  const bool values = next != 0.0f;
  if (entry.fromValue != nullptr) {
    entry.fromValue->text = FloatExtension::Format(v);
    setShown(entry.fromValue->owner, values);
  }
  if (entry.toValue != nullptr) {
    entry.toValue->text = FloatExtension::Format(next);
    setShown(entry.toValue->owner, values);
  }
  setShown(entry.formToArrow, values);
  if (full) {
    if (entry.nameText != nullptr && !entry.shownName.empty())
      entry.nameText->text = Translator::Translate(entry.shownName);
    if (entry.description != nullptr) entry.description->setText(GetDescription(t));
    if (entry.level != nullptr)
      entry.level->text = fmt::format("{} {}", Translator::Translate("Level"), L);
    else
      log::message("shop entry without a level text: {}", statTypeName(t));
  }
  // The badge asks for more than the price: some held amount above its listed amount.
  bool above = false;
  // The comparison is strict and one currency is enough. Holding 100 against a cost of 100 does
  // not count, but 101 does, even if another currency falls short.
  price.currencies.forEach([&](Currency::Type type, float amount) {
    if (wallet->Get(type) > amount) above = true;
  });
  // A row without bNeedAlarm lights the badge only when the caller sets the flag aside.
  if ((!useAlarmFlag || entry.bNeedAlarm) && above) {
    showAlarm(world, windows);
    return true;
  }
  return false;
}

// Needs no ShopSystem state, so ShopInitializer can draw items with it before the first refresh.
// Without a wallet the row is left as it is.
void ShopSystem::drawItem(ShopItemComponent& entry) {
  const CurrencyVariable* wallet = mainWalletOrNull();
  if (wallet == nullptr) return;
  const std::vector<CurrencyTuple> price = itemPrice(entry);
  if (entry.nameText != nullptr && !entry.shownName.empty()) entry.nameText->text = Translator::Translate(entry.shownName);
  setShown(entry.blockPanel, wallet->AtLeastOneIsMore(price));
  const float money = amountOf(price, Currency::Type::Money);
  const float fertilizer = amountOf(price, Currency::Type::Fertilizer);
  if (entry.costMoneyOut != nullptr) {
    // A cost of 0 hides its whole widget, so an item paid in one currency shows a single number.
    setShown(entry.costMoneyOut->owner, money > 0.0f);
    entry.costMoneyOut->text = FloatExtension::FormatWhole(money);
  }
  if (entry.costFertilizerOut != nullptr) {
    setShown(entry.costFertilizerOut->owner, fertilizer > 0.0f);
    entry.costFertilizerOut->text = FloatExtension::FormatWhole(fertilizer);
  }
}

// The English phrase is also what the translator is asked for, so changing its wording here
// changes the lookup. A stat without a phrase gets only the part with the two values.
std::string ShopSystem::GetDescription(StatType type) {
  const char* d = "";
  switch (type) {
    case StatType::health:
      d = "Increase max health";
      break;
    case StatType::speed:
      d = "Increase boat speed";
      break;
    case StatType::crewSize:
      d = "Increase the number of rods";
      break;
    case StatType::cargo:
      d = "Increase hold capacity";
      break;
    case StatType::power:
      d = "Increase your fishing speed";
      break;
    case StatType::radius:
      d = "Increase fishing radius";
      break;
    case StatType::passiveEarn:
      d = "Increase earnings per minute";
      break;
    case StatType::teamBuilding:
      d = "More rods on the same fish";
      break;
    case StatType::catcherBotCount:
      d = "Increase the number of fishing bots";
      break;
    case StatType::catcherBotPower:
      d = "Fishing bots catch faster";
      break;
    case StatType::deliveryBotCount:
      d = "Increase the number of delivery boats";
      break;
    case StatType::deliveryBotPower:
      d = "Increase delivery boats' capacity";
      break;
    case StatType::bankCapacity:
      d = "Increase bank capacity";
      break;
    case StatType::fuel:
      d = "Increase fuel capacity";
      break;
    default:
      break;
  }
  const std::string D = *d != '\0' ? Translator::Translate(d) : std::string();
  const int L = statLevel(type);
  // At level 2 this quotes the values of levels 2 and 3. The phrase and the present value are
  // white, and the value after the purchase is green.
  return fmt::format("<color=#FFFFFF>{} {} {} {} </color><color=#00FF00>{}", D, Translator::Translate("from"),
                     FloatExtension::Format(Balance::GetValue(type, L)), Translator::Translate("to"),
                     FloatExtension::Format(Balance::GetValue(type, L + 1)));
}

// --- the shop's start

void ShopInitializer::onAwake() {
  ecs::World& w = world();
  CurrencyVariable* wallet = mainWalletOrNull();
  const ecs::Filter windows = w.filter().with<ShopWindowComponent>().build();
  // Items are always drawn, but stat rows further down only if they are offered. Both kinds get
  // the marker either way.
  for (ecs::Entity e : w.filter().with<ShopItemComponent>().build()) {
    ShopItemComponent& item = w.get<ShopItemComponent>(e);
    ShopSystem::drawItem(item);
    w.add<InitializedMarker>(e);
    // Lights the badge as soon as one item is within reach, so it can already be on before the
    // shop system's own redraw.
    if (wallet != nullptr && !wallet->AtLeastOneIsMore(itemPrice(item))) ShopSystem::showAlarm(w, windows);
  }
  for (ecs::Entity e : w.filter().with<ShopStatComponent>().build()) {
    ShopStatComponent& entry = w.get<ShopStatComponent>(e);
    if (statOffered(entry.type)) ShopSystem::drawStat(w, windows, entry, false, false);
    w.add<InitializedMarker>(e);
  }
  // Once the saved flag is set, the shop buttons are left as the scene made them. Until then each
  // one is made unclickable and its picture is switched off.
  if (PlayerPrefsExtension::GetBool(lockKey)) return;
  for (ecs::Entity e : w.filter().with<BtnComponent, ShopBtnMarker>().build()) {
    BtnComponent& b = w.get<BtnComponent>(e);
    if (b.button != nullptr) b.button->interactable = false;
    if (b.btnImage != nullptr) b.btnImage->enabled = false;
    // The first child is hidden along with the button's own picture, since switching that image
    // off does not touch the child object. The count is checked because a button may have no
    // children.
    if (b.transform != nullptr && b.transform->childCount() > 0)
      showObject(&b.transform->child(0)->object(), false);
  }
}

}  // namespace dh::game
