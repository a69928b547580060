/*
 * Builds the upgrade attributes and the three medal sets for the one live instance, together with
 * their texts, caps and screen rows. The order of the build matters: the boat evolution comes
 * first because the black market values and prices depend on it, and texts and caps are set before
 * the rows are made. From then on changes travel through upgrade callbacks: evolving the boat
 * resets the black market, and upgrades that affect the catch mark the fish for a refresh.
 * owned_.all owns the attributes made here, while fields_ and the market lists hold plain pointers
 * into it.
 */
#include "game/economy/attributes.hpp"

#include <algorithm>

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "game/economy/boat_balance.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/economy/ui_iap_boosters.hpp"
#include "game/fish/fish_component.hpp"
#include "game/framework/translator.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

namespace {

// Indexed by the value of AttributeId, so the order must be that of the enum: hullHP is 3 in both.
// These are field names, not the attributes' own names; expCaviar, for example, is created with
// the name "expFish".
constexpr std::array<std::string_view, attributeCount> fieldNames = {"boatEvolutionLvl",
                                                                     "turboEngine",
                                                                     "storage",
                                                                     "hullHP",
                                                                     "strongThread",
                                                                     "fridge",
                                                                     "hullArmor",
                                                                     "slowRods",
                                                                     "hullRegen",
                                                                     "expCaviar",
                                                                     "minesPower",
                                                                     "farRods",
                                                                     "greenDamage",
                                                                     "greenHP",
                                                                     "greenRegen",
                                                                     "iceTemperatureRegen",
                                                                     "iceTemperatureCapacity",
                                                                     "iceFishingPower",
                                                                     "iceSnowFlakeIncome",
                                                                     "iceExpBoost",
                                                                     "permanentBoosterExp",
                                                                     "permanentBoosterFishingPower",
                                                                     "permanentBoosterResources"};

using BoatValue = float (*)(int, int);
using PlainValue = float (*)(int);
using PlainCost = Price (*)(int);

}  // namespace

// The id is used as an index without a range check, so it must be a real enumerator; text from
// data goes through parseField instead.
std::string_view Attributes::fieldName(AttributeId id) {
  return fieldNames[static_cast<std::size_t>(id)];
}

// Exact, case-sensitive match; an unknown name gives nullopt rather than some default attribute.
std::optional<AttributeId> Attributes::parseField(std::string_view name) {
  for (std::size_t i = 0; i < fieldNames.size(); ++i)
    if (fieldNames[i] == name) return static_cast<AttributeId>(i);
  return std::nullopt;
}

// Copies the scene settings and leaves the attributes out. Their functions capture the this
// pointer of the object that built them, and the lists point into its owned_, so copied ones would
// refer back to the source. A copy gets its own when its awake runs InitAttributes. A new setting
// has to be added to this list by hand.
Attributes::Attributes(const Attributes& o)
    : BehaviourOf<Attributes>(o),
      icons(o.icons),
      defaultIcon(o.defaultIcon),
      itemUI(o.itemUI),
      parentUI(o.parentUI),
      greenMarketItemUI(o.greenMarketItemUI),
      greenMarketParentUI(o.greenMarketParentUI),
      iceMarketItemUI(o.iceMarketItemUI),
      iceMarketParentUI(o.iceMarketParentUI),
      IAPBoostersItemUI(o.IAPBoostersItemUI),
      IAPBoostersParentUI(o.IAPBoostersParentUI),
      boatEvoUI(o.boatEvoUI),
      rowSpacing(o.rowSpacing) {
  // Of each medal set just the interface references are taken over, matched by address: bronze
  // from bronze, silver from silver, gold from gold.
  for (MedalAttributes* m : {&bronze, &silver, &gold}) {
    const MedalAttributes& from = m == &bronze ? o.bronze : m == &silver ? o.silver : o.gold;
    m->itemUI = from.itemUI;
    m->parentUI = from.parentUI;
    m->upgradeBtn = from.upgradeBtn;
  }
}

// Covers an object destroyed without onDestroy. If onDestroy has run, instance is no longer this
// object and nothing happens. The comparison also keeps a copy that did not become the instance
// from clearing the live one's medal lists.
Attributes::~Attributes() {
  if (instance == this) {
    instance = nullptr;
    AttributeExt::medalLists.clear();
  }
}

void Attributes::awake() {
  // Awake rather than start: the boat's stats read the attributes from the first frame of play.
  if (instance != nullptr) return;
  // Set before the build, so that code reached from InitAttributes can already find the attributes
  // through instance.
  instance = this;
  InitAttributes();
}

// medalLists is static and points at the medal sets inside this object, so it must be emptied
// together with instance. The attributes themselves stay alive until the object is destroyed.
void Attributes::onDestroy() {
  if (instance != this) return;
  instance = nullptr;
  AttributeExt::medalLists.clear();
}

// Saves on every 600th frame, about every ten seconds at 60 frames a second, and from the live
// instance alone.
void Attributes::update() {
  // Levels are written at once; this makes them durable even if the game is killed later.
  if (instance == this && time().frameCount % 600 == 0) store().save();
}

int Attributes::boatLevel() {
  return boatEvolutionLvl().CurrentLevel();
}

Attribute& Attributes::create(AttributeId id, std::string name, std::string saveName,
                              Attribute::ValueFunc value, Attribute::CostFunc cost, int cap,
                              int minBoatLevel) {
  // Each attribute sits in its own unique_ptr, so its address stays the same when the vector grows
  // and the pointers kept elsewhere remain good. The constructor calls the value function at once,
  // before fields_ holds the new attribute.
  owned_.all.push_back(std::make_unique<Attribute>(std::move(name), std::move(saveName), std::move(value),
                                                   std::move(cost), cap, minBoatLevel, ""));
  Attribute& a = *owned_.all.back();
  a.icon = defaultIcon;
  // No break: with several entries for one field the last one wins. An empty icon keeps the icon
  // found so far, whereas an empty name is copied and makes shownName fall back to the attribute's
  // name.
  for (const AttributeIcon& i : icons) {
    if (i.attribute != fieldName(id)) continue;
    if (!i.icon.empty()) a.icon = i.icon;
    a.displayName = i.name;
  }
  fields_[static_cast<std::size_t>(id)] = &a;
  return a;
}

void Attributes::InitAttributes() {
  // The lists and fields_ point into owned_.all, so they are emptied along with it and no pointer
  // outlives its attribute.
  blackMarketAttributes.clear();
  greenMarketAttributes.clear();
  iceMarketAttributes.clear();
  IAPAttributes.clear();
  owned_.all.clear();
  fields_ = {};
  using A = AttributeId;

  // Must be created before the black market attributes, whose constructors ask for boatLevel().
  // The value is the level itself, and the cap of 4 gives the boat levels 0 to 4 that
  // RefreshMaxLvl distinguishes.
  create(
      A::boatEvolutionLvl, "boat upgrade", "boat upgrade",
      [](int l) { return static_cast<float>(l); }, &BoatBalance::BoatEvolutionCost, 4, 0);
  // The boat level is read inside the functions, at each call, so the same attribute gives other
  // values and prices once the boat has evolved. A value computed earlier stays as it was until
  // RefreshValue is called.
  auto black = [this](A id, std::string name, std::string stem, BoatValue value, int minBoat) {
    create(
        id, std::move(name), std::move(stem), [this, value](int l) { return value(l, boatLevel()); },
        [this](int l) { return BoatBalance::StandartCost(l, boatLevel()); }, 10, minBoat);
  };
  black(A::turboEngine, "turboEngine", "turboEngine", &BoatBalance::TurboEngineValue, 0);
  black(A::storage, "storage", "storage", &BoatBalance::StorageValue, 0);
  black(A::hullHP, "hullHP", "hullHP", &BoatBalance::HullHPValue, 0);
  black(A::strongThread, "strongThread", "strongThread", &BoatBalance::StrongThreadValue, 0);
  black(A::fridge, "fridge", "fridge", &BoatBalance::FridgeValue, 0);
  // The last argument is the boat level from which the attribute may be bought. It has to agree
  // with RefreshMaxLvl, where hullArmor gets its first cap above 0 at boat level 1, hullRegen at 2
  // and minesPower at 3.
  black(A::hullArmor, "hullArmor", "hullArmor", &BoatBalance::HullArmorValue, 1);
  black(A::slowRods, "slowRods", "slowRods", &BoatBalance::SlowRodsValue, 1);
  black(A::hullRegen, "hullRegen", "hullRegen", &BoatBalance::RegenHullValue, 2);
  // The third argument is the stem of the store key, here "expFishLevel". Changing a stem, even to
  // match the field, would cut players off from their saved level.
  black(A::expCaviar, "expFish", "expFish", &BoatBalance::ExpFishValue, 2);
  black(A::minesPower, "minesPower", "minesPower", &BoatBalance::MinesPowerValue, 3);
  black(A::farRods, "farRods", "farRods", &BoatBalance::FarRodsValue, 3);
  // For attributes that do not depend on the boat: value and price take the level alone, the
  // minimum boat level is 0, and the cap stays as given because RefreshMaxLvl changes black market
  // attributes only.
  auto plain = [this](A id, std::string name, std::string stem, PlainValue value, PlainCost cost, int cap) {
    create(id, std::move(name), std::move(stem), value, cost, cap, 0);
  };
  plain(A::greenDamage, "bonusPower", "green_bonusPower", &BoatBalance::GreenDamageValue,
        &BoatBalance::StandartCostGreenMarket, 20);
  plain(A::greenHP, "bonusHP", "green_bonusHP", &BoatBalance::GreenHPValue,
        &BoatBalance::StandartCostGreenMarket, 20);
  plain(A::greenRegen, "bonusRegen", "green_bonusRegen", &BoatBalance::GreenRegenValue,
        &BoatBalance::StandartCostGreenMarket, 20);
  plain(A::iceTemperatureRegen, "WarmRegen", "Ice_temperatureRegen", &BoatBalance::IceTemperatureRegenValue,
        &BoatBalance::StandartCostIceMarket, 200);
  plain(A::iceTemperatureCapacity, "WarmCapacity", "Ice_TemperatureCapacity",
        &BoatBalance::IceTemperatureCapacityValue, &BoatBalance::StandartCostIceMarket, 200);
  plain(A::iceFishingPower, "iceFishingPower", "Ice_iceFishingPower", &BoatBalance::IceFishingPowerValue,
        &BoatBalance::IceMarketBoosters, 200);
  plain(A::iceSnowFlakeIncome, "iceSnowFlakeIncome", "Ice_iceSnowFlakeIncome",
        &BoatBalance::IceShowFlakeIncomeValue, &BoatBalance::IceMarketBoosters, 200);
  plain(A::iceExpBoost, "iceExpBoost", "Ice_iceExpBoost", &BoatBalance::iceExpBoostValue,
        &BoatBalance::IceMarketBoosters, 200);
  plain(A::permanentBoosterExp, "permanentBoosterExp", "IAP_permanentBoosterExp",
        &BoatBalance::IAPBoosterExpValue, &BoatBalance::StandartCostIAPBoosters, 10);
  plain(A::permanentBoosterFishingPower, "permanentBoosterStealingPower",
        "IAP_permanentBoosterFishingPower", &BoatBalance::IAPBoosterFishingPowerValue,
        &BoatBalance::StandartCostIAPBoosters, 10);
  plain(A::permanentBoosterResources, "permanentBoosterResources",
        "IAP_permanentBoosterResources", &BoatBalance::IAPBoosterResourcesValue,
        &BoatBalance::StandartCostIAPBoosters, 10);

  // The order here is the order of the rows on screen. Membership counts too: the totals that
  // unlock the next boat, the caps and the reset on evolution all run over blackMarketAttributes.
  // The boat evolution itself is in none of the lists.
  for (A id : {A::turboEngine, A::storage, A::hullHP, A::strongThread, A::fridge, A::hullArmor, A::slowRods,
               A::hullRegen, A::expCaviar, A::minesPower, A::farRods})
    blackMarketAttributes.push_back(&get(id));
  for (A id : {A::greenDamage, A::greenHP, A::greenRegen}) greenMarketAttributes.push_back(&get(id));
  for (A id : {A::iceTemperatureRegen, A::iceTemperatureCapacity, A::iceFishingPower, A::iceSnowFlakeIncome,
               A::iceExpBoost})
    iceMarketAttributes.push_back(&get(id));
  for (A id : {A::permanentBoosterExp, A::permanentBoosterFishingPower, A::permanentBoosterResources})
    IAPAttributes.push_back(&get(id));

  FabricAttributes factory;
  factory.defaultIcon = defaultIcon;
  // The medals' factory is handed the same owning vector that create fills, so it must not be used
  // after this object is gone.
  factory.owner = &owned_.all;
  bronze.Init("bronze_", 1, factory);
  silver.Init("silver_", 2, factory);
  gold.Init("gold_", 3, factory);

  // English, translated when a row draws them (so they follow a change of language).
  struct Text {
    A id;
    const char* description;
    const char* postfix;
  };
  // Covers each attribute except boatEvolutionLvl, whose description and postfix stay empty. A new
  // attribute needs an entry here to get its text.
  static constexpr Text texts[] = {
      {A::turboEngine, "Extra boat speed", ""},
      {A::storage, "Extra hold capacity", ""},
      {A::strongThread, "Extra fishing power", ""},
      {A::hullHP, "Increased health", "%"},
      {A::fridge, "Higher catch value", "%"},
      {A::hullArmor, "Less damage from fish", "%"},
      {A::slowRods, "Rods slow the hooked fish down", "%"},
      {A::hullRegen, "Hit points regenerated per second", ""},
      {A::expCaviar, "Extra exp from fish", "%"},
      {A::minesPower, "Extra mines income", "%"},
      {A::farRods, "Longer rods", ""},
      {A::greenDamage, "Extra fishing power", ""},
      {A::greenHP, "Increased health", ""},
      {A::greenRegen, "Hit points regenerated per second", ""},
      {A::permanentBoosterExp, "Bonus exp from the catch", "%"},
      {A::permanentBoosterFishingPower, "Bonus fishing power", "%"},
      {A::permanentBoosterResources, "Bonus resources from the catch", "%"},
      {A::iceTemperatureRegen, "Increases the heating speed of your boat", ""},
      {A::iceTemperatureCapacity, "The boat keeps warm longer", ""},
      {A::iceFishingPower, "Additional speed of catching winter fish", "%"},
      {A::iceSnowFlakeIncome, "Increased production of snowflakes when catching winter fish", "%"},
      {A::iceExpBoost, "More experience for the caught fish", "%"},
  };
  for (const Text& t : texts) {
    Attribute& a = get(t.id);
    a.description = t.description;
    a.postfix = t.postfix;
  }
  // Needed before the rows are built, since they are initialised from attributes that should
  // already carry the caps of the current boat level.
  RefreshMaxLvl();

  Attribute& evolution = boatEvolutionLvl();
  // The boat may evolve once the black market levels add up to the sum of their caps. At boat
  // level 0 that is five attributes at 10, so 50; those still locked have cap 0 and add nothing.
  evolution.CanUpgradeFunc = [this] { return GetCurrentTotalLvl() >= GetTotalMaxLvl(); };
  // Added before boatEvoUI is initialised, and callbacks run in the order added, so the reset is
  // done before any callback added later. The evolution level is already raised by then, so
  // UpgradeBoat sees the new boat.
  evolution.addOnUpgrade([this] { UpgradeBoat(); });

  buildRows(blackMarketAttributes, itemUI, parentUI);
  buildRows(greenMarketAttributes, greenMarketItemUI, greenMarketParentUI);
  buildRows(IAPAttributes, IAPBoostersItemUI, IAPBoostersParentUI);
  buildRows(iceMarketAttributes, iceMarketItemUI, iceMarketParentUI);
  if (boatEvoUI != nullptr) boatEvoUI->Init(evolution, *this);

  // These three upgrades change what fish yield, so fish already in play have to be refreshed as
  // well.
  for (A id : {A::fridge, A::permanentBoosterResources, A::iceSnowFlakeIncome})
    get(id).addOnUpgrade([this] { UpdateFridge(); });

  // The price functions are in place before buildMedalScreen is given the sets.
  bronze.GetCost = &MedalAttributes::BronzeCost;
  silver.GetCost = &MedalAttributes::SilverCost;
  gold.GetCost = &MedalAttributes::GoldCost;
  // Emptied first, so that the static list holds exactly these three sets, in the order bronze,
  // silver, gold with tiers 0, 1 and 2.
  AttributeExt::medalLists.clear();
  int tier = 0;
  for (MedalAttributes* set : {&bronze, &silver, &gold}) {
    buildMedalScreen(*set, tier++);
    AttributeExt::medalLists.push_back(set);
  }
}

// The sum grows with the boat: 7 attributes at 20 make 140 at boat level 1, 9 at 35 make 315 at
// level 2, and 11 at 50 make 550 at level 3.
int Attributes::GetTotalMaxLvl() const {
  int total = 0;
  for (const Attribute* a : blackMarketAttributes) total += a->maximumLevelUpgrade;
  return total;
}

int Attributes::GetCurrentTotalLvl() const {
  int total = 0;
  for (Attribute* a : blackMarketAttributes) total += a->CurrentLevel();
  return total;
}

void Attributes::RefreshMaxLvl() {
  // Zeroing first means that whatever the switch does not name stays at cap 0, which IsCanUpgrade
  // refuses. A boat level outside 0 to 4 leaves the whole black market at 0.
  for (Attribute* a : blackMarketAttributes) a->maximumLevelUpgrade = 0;
  using A = AttributeId;
  auto cap = [this](std::initializer_list<A> ids, int value) {
    for (A id : ids) get(id).maximumLevelUpgrade = value;
  };
  const std::initializer_list<A> firstFive = {A::turboEngine, A::storage, A::hullHP, A::fridge,
                                              A::strongThread};
  switch (boatLevel()) {
    case 0:
      cap(firstFive, 10);
      break;
    case 1:
      cap(firstFive, 20);
      cap({A::hullArmor, A::slowRods}, 20);
      break;
    case 2:
      cap(firstFive, 35);
      cap({A::hullArmor, A::slowRods, A::hullRegen, A::expCaviar}, 35);
      break;
    case 3:
      for (Attribute* a : blackMarketAttributes) a->maximumLevelUpgrade = 50;
      break;
    case 4:
      for (Attribute* a : blackMarketAttributes) a->maximumLevelUpgrade = 100;
      break;
    default:
      break;
  }
}

// Runs after the evolution level has risen. The levels go back to 0 in memory and store, then the
// caps follow the new boat, and the values come last because they depend on both levels. The
// upgrade callbacks of the black market attributes are not run here.
void Attributes::UpgradeBoat() {
  for (Attribute* a : blackMarketAttributes) a->setCurrentLevel(0);
  RefreshMaxLvl();
  for (Attribute* a : blackMarketAttributes) a->RefreshValue();
}

void Attributes::UpdateFridge() {
  ecs::World* world = object().graph().world();
  if (world == nullptr) return;
  // The filter is built at the first use and kept, as this needs a world, which the graph may not
  // have.
  if (!fishFilter_) {
    fish_ = world->filter().with<FishComponent, ActiveMarker, InitializedMarker>().build();
    fishFilter_ = true;
  }
  // A fish may still carry the marker from an earlier upgrade, hence the test before adding.
  // RefreshMarker is not part of the filter, so adding it does not change which fish the loop
  // walks over.
  for (ecs::Entity e : fish_)
    if (!world->has<RefreshMarker>(e)) world->add<RefreshMarker>(e);
}

// A market without a row template or parent is skipped, so its attributes work without a screen.
// The rows keep references to the attributes, which therefore must outlive them.
void Attributes::buildRows(const std::vector<Attribute*>& list, const Template& row, Transform* parent) {
  if (!row || parent == nullptr) return;
  SceneGraph& g = object().graph();
  float y = 0.0f;
  for (Attribute* a : list) {
    SceneObject& copy = g.instantiate(*row.root, parent);
    // Subtracting keeps the template's own offset for the first row. With a rowSpacing of 100,
    // three rows sit 0, 100 and 200 below it, and y ends at 300.
    if (WidgetPart* w = copy.part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
      w->widget()->rect.anchoredPosition.y -= y;
    y += rowSpacing;
    // The template decides the kind of row: shop items and booster rows have different behaviours,
    // and whichever is present gets the attribute.
    if (UIShopItem* item = copy.behaviour<UIShopItem>()) item->Init(*a);
    if (UIIAPBoosters* booster = copy.behaviour<UIIAPBoosters>()) booster->Init(*a);
  }
  // y is now the number of rows times rowSpacing, the height the parent's content needs; for an
  // empty list it is 0.
  fitContent(parent->object(), y);
}

}  // namespace dh::game
