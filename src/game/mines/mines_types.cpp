/*
 * Binds string keys to the members of the mine, exchanger, income and shop-row types, and then
 * registers the six systems that work on mines and exchangers. Each key is separate from the C++
 * name, as with `MineInterfaceProvider`, which stands for `MineInterfaceComponent`. Where a type
 * has a validate step, that step fills in the references that can be derived from the object
 * itself. Changing a key here means changing the data that uses it, while renaming a member only
 * needs the member pointer updated.
 */
#include "game/mines/mines_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/widget.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/economy/ui_iap_boosters.hpp"
#include "game/mines/iaps.hpp"
#include "game/mines/exchanger_components.hpp"
#include "game/mines/exchanger_systems.hpp"
#include "game/mines/mine_components.hpp"
#include "game/mines/mine_update_system.hpp"
#include "game/mines/mine_window_systems.hpp"
#include "game/mines/resource_income_helper.hpp"

namespace dh::game {

void registerMinesTypes(SceneTypes& types) {
  // `field` takes members of the component and `ownField` members of the provider class, so `icon`
  // stays on the provider and code that holds only the component reaches it through `provider`.
  types.provider<MineProvider>("MineProvider")
      .field("transform", &MineComponent::transform)
      .field("mineNumber", &MineComponent::mineNumber)
      .field("mineName", &MineComponent::mineName)
      .field("mineCurrencyType", &MineComponent::mineCurrencyType)
      .field("guid", &MineComponent::guid)
      .field("mineImageFill", &MineComponent::mineImageFill)
      .field("animCircle", &MineComponent::animCircle)
      .field("inHours", &MineComponent::inHours)
      .field("incomeIcon", &MineComponent::incomeIcon)
      .field("capacityIcon", &MineComponent::capacityIcon)
      .ownField("icon", &MineProvider::icon)
      .validate([](MineComponent& mine, SceneObject& self) {
        // An unset transform falls back to the object's own. Without it the nearest-structure
        // search would skip this mine, because it ignores components whose transform is null.
        if (mine.transform == nullptr) mine.transform = &self.transform();
        // The link back from the component to its provider can't come from a field, so it is
        // looked up on the same object here.
        mine.provider = self.behaviour<MineProvider>();
        // The circle starts hidden, whatever state its object had before; the reference itself is
        // optional.
        if (mine.animCircle != nullptr) mine.animCircle->object().setActive(false);
      });
  // The component type is registered directly, with no provider class of its own, so there are no
  // own fields here. There is no validate step either: a reference left out is not filled in from
  // the object.
  types.provider<MineInterfaceComponent>("MineInterfaceProvider")
      .field("iconMineResource", &MineInterfaceComponent::iconMineResource)
      .field("rewardText", &MineInterfaceComponent::rewardText)
      .field("collect", &MineInterfaceComponent::collect)
      .field("slider", &MineInterfaceComponent::slider)
      .field("incomePrefab", &MineInterfaceComponent::incomePrefab)
      .field("capacityPrefab", &MineInterfaceComponent::capacityPrefab);

  types.record<ExchangeData>("ExchangeData")
      .field("fromCurrencyType", &ExchangeData::fromCurrencyType)
      .field("toCurrencyType", &ExchangeData::toCurrencyType)
      .field("fromValue", &ExchangeData::fromValue)
      .field("toValue", &ExchangeData::toValue);
  // Three images live on the provider and the rest in the component, the same split as for the
  // mines.
  types.provider<ExchangerProvider>("ExchangerProvider")
      .field("transform", &ExchangerComponent::transform)
      .field("exhangeList", &ExchangerComponent::exhangeList)
      .ownField("fromImage", &ExchangerProvider::fromImage)
      .ownField("toImage", &ExchangerProvider::toImage)
      .ownField("iconIfManyCurrencies", &ExchangerProvider::iconIfManyCurrencies)
      .validate([](ExchangerComponent& exchanger, SceneObject& self) {
        // As for a mine, the fallback keeps the exchanger visible to a search by distance, and an
        // explicit transform wins over it.
        if (exchanger.transform == nullptr) exchanger.transform = &self.transform();
        exchanger.provider = self.behaviour<ExchangerProvider>();
      });
  types.provider<ExchangerInterfaceComponent>("ExchangerInterfaceProvider")
      .field("entriesParent", &ExchangerInterfaceComponent::entriesParent)
      .field("entry", &ExchangerInterfaceComponent::entry)
      .field("rowStep", &ExchangerInterfaceComponent::rowStep);
  types.provider<ExchangerEntryComponent>("ExchangerEntryProvider")
      .field("iconFrom", &ExchangerEntryComponent::iconFrom)
      .field("iconTo", &ExchangerEntryComponent::iconTo)
      .field("fromText", &ExchangerEntryComponent::fromText)
      .field("toText", &ExchangerEntryComponent::toText)
      .field("exchange", &ExchangerEntryComponent::exchange);

  // Only the settings are bound. The cached estimate, `fakePlayTime` and `fastPredictive` are
  // results of running and start from their defaults in the class.
  types.behaviour<ResourceIncomeHelper>("ResourceIncomeHelper")
      .field("MinesKoef", &ResourceIncomeHelper::MinesKoef)
      .field("botEnabled", &ResourceIncomeHelper::botEnabled)
      .field("botTimeScale", &ResourceIncomeHelper::botTimeScale)
      .field("botCountFrame", &ResourceIncomeHelper::botCountFrame);

  types.record<ResourceItem>("ResourceItem")
      .field("cost", &ResourceItem::cost)
      .field("timeValue", &ResourceItem::timeValue)
      .field("reward", &ResourceItem::reward)
      .field("icon", &ResourceItem::icon)
      .field("name", &ResourceItem::name);
  // The six offers are separate named members, not a list, so a further offer needs a new member
  // and a new line here.
  types.behaviour<IAPs>("IAPs")
      .field("Money1", &IAPs::Money1)
      .field("Money2", &IAPs::Money2)
      .field("Money3", &IAPs::Money3)
      .field("Caviar1", &IAPs::Caviar1)
      .field("Caviar2", &IAPs::Caviar2)
      .field("Caviar3", &IAPs::Caviar3)
      .field("resourceItemUI", &IAPs::resourceItemUI)
      .field("resourceParentUI", &IAPs::resourceParentUI)
      .field("firstRowY", &IAPs::firstRowY)
      .field("rowSpacing", &IAPs::rowSpacing)
      .field("panelNotEnough", &IAPs::panelNotEnough);
  // This row and the boosters' row share four keys (`icon`, `nameText`, `priceText`, `btnBuy`) but
  // have no common registration; a key added to one does not reach the other.
  types.behaviour<UIIAPExchangers>("UIIAPExchangers")
      .field("icon", &UIIAPExchangers::icon)
      .field("nameText", &UIIAPExchangers::nameText)
      .field("priceText", &UIIAPExchangers::priceText)
      .field("rewardText", &UIIAPExchangers::rewardText)
      .field("btnBuy", &UIIAPExchangers::btnBuy)
      .field("soldPanel", &UIIAPExchangers::soldPanel);
  types.behaviour<UIIAPBoosters>("UIIAPBoosters")
      .field("icon", &UIIAPBoosters::icon)
      .field("nameText", &UIIAPBoosters::nameText)
      .field("priceText", &UIIAPBoosters::priceText)
      .field("lvlText", &UIIAPBoosters::lvlText)
      .field("btnBuy", &UIIAPBoosters::btnBuy)
      .field("MaxedPanel", &UIIAPBoosters::MaxedPanel)
      .field("PricePanel", &UIIAPBoosters::PricePanel);

  // Each string repeats its class name but is not tied to it: after a class is renamed, the old
  // key keeps working only if the string is left alone.
  ecs::SystemRegistry::add<MineUpdateSystem>("MineUpdateSystem");
  ecs::SystemRegistry::add<SetupMineInterfaceSystem>("SetupMineInterfaceSystem");
  ecs::SystemRegistry::add<CollectMineSystem>("CollectMineSystem");
  ecs::SystemRegistry::add<MineSliderSystem>("MineSliderSystem");
  ecs::SystemRegistry::add<SetupExchangerInterfaceSystem>("SetupExchangerInterfaceSystem");
  ecs::SystemRegistry::add<ExchangeSystem>("ExchangeSystem");
}

}  // namespace dh::game
