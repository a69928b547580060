/*
 * Lowers a boss fish's health and damage by percentages bought as upgrades. The window builds two
 * upgrade rows and hands them to the channel; the fish's provider waits for those rows, then gives
 * the channel its entity. The channel stores the fish's starting values and computes the reduced
 * ones from them, at setup and again after each upgrade. Row order is shared knowledge: the window
 * creates health first and damage second, and the channel reads them by index.
 */
#include "game/fish/weaknesses_channel.hpp"

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/text.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/mathf.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_entity_ref.hpp"
#include "game/framework/translator.hpp"

namespace dh::game {

// Each level brings less than the one before, and the result stays below 100, so the boss is never
// reduced to nothing: level 0 gives 0, level 1 about 9.09, level 10 about 61.4.
float WeaknessesValues::value(int level) {
  return 100.0f - 100.0f / Mathf::Pow(1.1f, static_cast<float>(level));
}

Price WeaknessesValues::price(int level) {
  Price p;
  p.set(Currency::Type::BoneMinion, static_cast<float>(3 * level + 2));
  return p;
}

std::string_view WeaknessesValues::description(std::string_view name) {
  if (name == kDamageName) return "The damage of the bone boss is reduced by";
  if (name == kHealthName) return "The health of the bone boss is reduced by";
  return {};
}

std::string_view WeaknessesValues::title(std::string_view name) {
  if (name == kDamageName) return "Brittle jaw";
  if (name == kHealthName) return "Cracked bones";
  return name;
}

// --- WeaknessesChannel

float WeaknessesChannel::percent(std::size_t row) const {
  // A missing row counts as no reduction, so the boss keeps its full value for that stat.
  if (row >= weaknesses.size() || weaknesses[row] == nullptr || weaknesses[row]->stat == nullptr) return 0.0f;
  return weaknesses[row]->stat->value;
}

void WeaknessesChannel::InitFish(ecs::Entity fish) {
  log::debug("fishEntity = {}", toEntityRef(fish).id);
  fishEntity = fish;
  ecs::World* world = object().graph().world();
  if (world == nullptr) return;
  const FishComponent& record = world->get<FishComponent>(fish);
  // The record must still hold its unreduced values here, because every later refresh starts from
  // these two numbers.
  initHealth = record.health;
  initDamage_ = record.damage;
  RefreshWeaknesses();
}

void WeaknessesChannel::RefreshWeaknesses() {
  ecs::World* world = object().graph().world();
  if (world == nullptr) return;
  FishComponent* record = world->tryGet<FishComponent>(fishEntity);
  if (record == nullptr) return;
  const float h = percent(0);
  const float d = percent(1);
  record->health = Mathf::Truncate(initHealth * (1.0f - h * 0.01f));
  // Each refresh also refills the health left, so an upgrade bought in mid-fight undoes the damage
  // dealt so far. With 1000 health, a first row at level 1 leaves about 909.
  record->currentHealth = record->health;
  record->damage = initDamage_ * (1.0f - d * 0.01f);
}

void WeaknessesChannel::ResetWeaknesses() {
  for (UIShopItem* entry : weaknesses) {
    if (entry == nullptr || entry->stat == nullptr) continue;
    entry->stat->setCurrentLevel(0);
    entry->stat->RefreshValue();
    entry->FullRefresh();
  }
}

// --- WeaknessesWindow

WeaknessesWindow::~WeaknessesWindow() = default;

WeaknessesWindow::WeaknessesWindow(const WeaknessesWindow& o)
    : BehaviourOf<WeaknessesWindow>(o),
      weaknessesRoot(o.weaknessesRoot),
      weaknessPrefab(o.weaknessPrefab),
      weaknessesChannel(o.weaknessesChannel),
      rowSpacing(o.rowSpacing) {}

void WeaknessesWindow::start() {
  entries_.clear();
  // Health has to come first: its row becomes index 0 and the damage row index 1, as
  // RefreshWeaknesses expects.
  CreateWeakness(WeaknessesValues::kHealthName);
  CreateWeakness(WeaknessesValues::kDamageName);
  if (weaknessesChannel != nullptr) weaknessesChannel->InitStats(entries_);
  // The template can go only after both copies are made from it.
  if (weaknessPrefab != nullptr) object().graph().destroy(*weaknessPrefab);
}

UIShopItem* WeaknessesWindow::CreateWeakness(std::string_view name) {
  if (weaknessPrefab == nullptr || weaknessesRoot == nullptr) return nullptr;
  SceneGraph& graph = object().graph();
  SceneObject& copy = graph.instantiate(*weaknessPrefab, weaknessesRoot);
  copy.setActive(true);  // the template waits inactive so that it never shows
  // Rows already made set the offset: the first stays in place, the second sits one rowSpacing
  // lower.
  if (WidgetPart* w = copy.part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
    w->widget()->rect.anchoredPosition.y -= rowSpacing * static_cast<float>(entries_.size());

  const std::string key(name);
  auto attribute = std::make_unique<Attribute>(
      key, key, [](int level) { return WeaknessesValues::value(level); },
      [](int level) { return WeaknessesValues::price(level); }, WeaknessesValues::kMaxLevel,
      WeaknessesValues::kMinLevel, std::string(WeaknessesValues::kPostfix));
  WeaknessesChannel* channel = weaknessesChannel;
  attribute->addOnUpgrade([channel] {
    if (channel != nullptr) channel->RefreshWeaknesses();
  });
  // English: the row translates both when it draws, and again after a change of language.
  attribute->description = std::string(WeaknessesValues::description(name));
  attribute->displayName = std::string(WeaknessesValues::title(name));

  UIShopItem* item = copy.behaviour<UIShopItem>();
  if (item != nullptr) item->Init(*attribute);
  // Moving the pointer leaves the attribute at the same address, so what the row was given in Init
  // stays valid while the window lives.
  attributes_.push_back(std::move(attribute));
  // A null item is stored too, which keeps the next row at its proper index.
  entries_.push_back(item);
  return item;
}

// --- DeboostFishProvider

void DeboostFishProvider::update() {
  // Rows may appear some frames after this fish starts, so the check repeats each update until the
  // channel has them.
  if (setUp_ || weaknessesChannel == nullptr || weaknessesChannel->weaknesses.empty()) return;
  setUp_ = true;
  weaknessesChannel->InitFish(entity());
  live().channel = weaknessesChannel;
}

void registerWeaknessTypes(SceneTypes& types) {
  types.behaviour<WeaknessesChannel>("WeaknessesChannel").field("initHealth", &WeaknessesChannel::initHealth);
  types.behaviour<WeaknessesWindow>("WeaknessesWindow")
      .field("weaknessesRoot", &WeaknessesWindow::weaknessesRoot)
      .field("weaknessPrefab", &WeaknessesWindow::weaknessPrefab)
      .field("weaknessesChannel", &WeaknessesWindow::weaknessesChannel)
      .field("rowSpacing", &WeaknessesWindow::rowSpacing);
  types.provider<DeboostFishProvider>("DeboostFishProvider")
      .ownField("weaknessesChannel", &DeboostFishProvider::weaknessesChannel);
}

}  // namespace dh::game
