#pragma once
// The stat shop: pages with tabs, stat and item entries (entities made from scene objects), the
// shop button with its lock, and the system that buys and redraws them.
#include <cstddef>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/scene/field_reader.hpp"
#include "engine/ui/widget.hpp"
#include "game/base/sell_system.hpp"  // the shop button: BtnComponent, ShopBtnMarker
#include "game/framework/settings.hpp"
#include "game/state/buy_events.hpp"
#include "game/state/stat_types.hpp"

namespace dh {
class SceneObject;
class SoundSource;
class Transform;
}  // namespace dh

namespace dh::game {

class CurrencyVariable;

struct ShopWindowComponent {
  ui::CanvasGroup* panel = nullptr;
  ui::Widget* alarmMark = nullptr;  // the shop button's badge: something is affordable
  SoundSource* buySound = nullptr;
  SoundSource* buttonSound = nullptr;
};

struct ShopPageComponent {
  ui::CanvasGroup* canvasGroup = nullptr;
  std::string pageName;
  glm::vec4 pressedColor{1.0f};
  glm::vec4 normalColor{0.7f, 0.7f, 0.7f, 1.0f};
  ui::Button* button = nullptr;  // the tab; its image takes the colours
};

struct ShopStatComponent {
  buy_types::StatType type = buy_types::StatType::health;
  std::string shownName;          // English, translated when drawn; set by the page's list
  ui::Text* nameText = nullptr;
  ui::Image* icon = nullptr;
  std::vector<ui::Text*> PricesText;
  std::vector<ui::Image*> Images;
  ui::Text* fromValue = nullptr;
  ui::Text* toValue = nullptr;
  ui::RichText* description = nullptr;
  ui::Text* level = nullptr;
  ui::Widget* formToArrow = nullptr;
  ui::Button* buttonUpgrade = nullptr;
  ui::Widget* blockPanel = nullptr;  // shown when the price cannot be paid
  bool bNeedAlarm = false;
};

struct ShopItemComponent {
  buy_types::ItemType type = buy_types::ItemType::baitCoinsUp;
  std::string shownName;          // English, translated when drawn; set by the page's list
  ui::Text* nameText = nullptr;
  ui::Image* icon = nullptr;
  std::vector<ecs::GlobalVariable<int>*> itemLevels;
  ui::Text* costMoneyOut = nullptr;
  ui::Text* costFertilizerOut = nullptr;
  ui::Widget* blockPanel = nullptr;
};

// A buy button: pressing it publishes the stat on `statBuy`, then the item on `itemBuy` and on
// `itemUse`, each when set.
class KostilButton : public BehaviourOf<KostilButton> {
 public:
  ui::Button* button = nullptr;  // the object's own button when left empty
  BuyStatEventEnum* statBuy = nullptr;
  buy_types::StatType statType = buy_types::StatType::none;
  BuyItemEventEnum* itemBuy = nullptr;
  BuyItemEventEnum* itemUse = nullptr;
  buy_types::ItemType itemType = buy_types::ItemType::none;

  void start() override;
  void SendEvent();
};

// Scene data: how a stat's entry is named and pictured.
struct StatLabel {
  buy_types::StatType stat = buy_types::StatType::none;
  std::string name;  // English, translated when drawn ("Speed")
  std::string icon;  // a sprite
};

// Scene data: how an item's entry is named and pictured.
struct ItemLabel {
  buy_types::ItemType item = buy_types::ItemType::none;
  std::string name;  // English, translated when drawn ("Coin bait")
  std::string icon;  // a sprite
};

// Fills a page with one entry per listed stat or item, copied from a template and stacked downwards.
class ShopEntryList : public BehaviourOf<ShopEntryList> {
 public:
  std::vector<StatLabel> labels;
  std::vector<ItemLabel> itemLabels;
  Template statEntry;
  Template itemEntry;
  std::vector<buy_types::StatType> stats;
  std::vector<buy_types::ItemType> items;
  Transform* content = nullptr;  // the rows' parent (the object itself when left empty)
  float rowSpacing = 170.0f;
  BuyStatEventEnum* buyStat = nullptr;
  BuyItemEventEnum* buyItem = nullptr;

  void awake() override;
  // Stacks the rows again when the stats offered changed (the A/B cohort without bots is drawn in
  // the first seconds of a first game): hidden rows leave no gap.
  void update() override;

 private:
  struct Row {
    SceneObject* object = nullptr;
    buy_types::StatType stat = buy_types::StatType::none;  // none for an item's row
    float top = 0.0f;  // the template's anchored height
  };
  void layout();
  std::vector<Row> rows_;
  bool botsOffered_ = true;  // as the rows were last stacked
};

// A tab of the shop (or the shop button): pressing it publishes its page's name on `openShopPage`.
class ShopPageButton : public BehaviourOf<ShopPageButton> {
 public:
  ui::Button* button = nullptr;  // the object's own button when left empty
  std::string page;
  ecs::GlobalEvent<std::string>* openShopPage = nullptr;

  void start() override;
};

class ShopSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // The description text of a stat entry.
  [[nodiscard]] static std::string GetDescription(buy_types::StatType type);
  void RefreshShop();
  // Draws an entry; `full` adds the description and the level, `useAlarmFlag` asks the entry's
  // bNeedAlarm before lighting the badge. Returns whether the badge was lit.
  static bool drawStat(ecs::World& world, const ecs::Filter& windows, ShopStatComponent& entry, bool full,
                       bool useAlarmFlag);
  static void drawItem(ShopItemComponent& entry);
  static void showAlarm(ecs::World& world, const ecs::Filter& windows);

 private:
  void BuyStat(buy_types::StatType type);
  void BuyItem(buy_types::ItemType type);
  void play(SoundSource* ShopWindowComponent::*sound, Audio::SoundsType shared);
  void findGlobals();
  // A bought entry's pop, played by the system itself: the entries live as long as it does.
  void pop(ui::Widget* row);
  void animatePops(float deltaTime);
  // The shop button's pointing hand has done its work once the shop is opened, and has nothing to
  // point at while nothing can be bought.
  void hideFinger();
  ecs::Filter shopButtons_;
  struct Pop {
    ui::Widget* row = nullptr;
    float time = 0.0f;
  };
  std::vector<Pop> pops_;

  ecs::Filter windows_;
  ecs::Filter pages_;
  ecs::Filter stats_;
  ecs::Filter items_;
  // How many entries the last refresh drew: a scene loaded after the shop's (the bot shop) brings
  // entries of its own, drawn on their first frame rather than at the next sale.
  std::size_t drawnStats_ = 0;
  std::size_t drawnItems_ = 0;
  BuyStatEventEnum* buyStat_ = nullptr;
  BuyItemEventEnum* buyItem_ = nullptr;
  BuyItemEventEnum* addItem_ = nullptr;
  ecs::GlobalEvent<std::string>* openShopPage_ = nullptr;
  ecs::GlobalVariable<bool>* fishSmallBoost3_ = nullptr;
  ecs::GlobalVariable<float>* currentCargo_ = nullptr;
  ecs::GlobalSignal* languageChanged_ = nullptr;  // absent without the framework's scene
};

// The shop's start: every entry drawn once, the badge lit for what can be bought now, and the shop
// button locked until the first sale (the sale at the base writes "shopTutorial" = 1 and unlocks it).
// A system that works only when it wakes: the shop's scene comes to life in a running world, where an
// initializer would run before the scene's objects have their entities.
class ShopInitializer : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float) override {}

  static constexpr const char* lockKey = "shopTutorial";
};

}  // namespace dh::game
