#pragma once
// The bone boss's two weaknesses: upgrades bought with BoneMinion that lower the boss's health and
// its damage by a percentage. The channel (a scene object both sides name) links the boss fish to
// the window's two upgrade rows; it keeps the boss's values from before the weaknesses and rewrites
// the record from them whenever the boss is set up or a weakness is upgraded.
#include <memory>
#include <string_view>
#include <vector>

#include "ecs/entity.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/scene/provider.hpp"
#include "game/state/currency.hpp"

namespace dh {
class SceneObject;
class SceneTypes;
class Transform;
}  // namespace dh

namespace dh::game {

class Attribute;
class UIShopItem;

struct WeaknessesValues {
  // The reduction in percent at `level`: 100 - 100 / 1.1^level.
  [[nodiscard]] static float value(int level);
  // What the upgrade from `level` to the next costs: BoneMinion x (3 level + 2).
  [[nodiscard]] static Price price(int level);
  static constexpr int kMaxLevel = 100;
  static constexpr int kMinLevel = 0;
  static constexpr std::string_view kPostfix = "%";
  static constexpr std::string_view kHealthName = "Weakness_health";
  static constexpr std::string_view kDamageName = "Weakness_damage";
  // The upgrade's description ("The health of the bone boss is reduced by" and the damage's).
  [[nodiscard]] static std::string_view description(std::string_view name);
  // The row's shown title (English source text of the translator).
  [[nodiscard]] static std::string_view title(std::string_view name);
};

class WeaknessesChannel : public BehaviourOf<WeaknessesChannel> {
 public:
  float initHealth = 0.0f;  // the boss's health before weaknesses
  ecs::Entity fishEntity;
  std::vector<UIShopItem*> weaknesses;  // the window's rows: health, then damage

  // Keeps the boss and its current values, then applies the weaknesses.
  void InitFish(ecs::Entity fish);
  // Rewrites the boss's health (and health left) and damage from the values before weaknesses and
  // the rows' current values (percent).
  void RefreshWeaknesses();
  // Every row back to level 0 (the scene may bind it to a control; the game never calls it).
  void ResetWeaknesses();
  void InitStats(std::vector<UIShopItem*> list) { weaknesses = std::move(list); }
  [[nodiscard]] float initDamage() const { return initDamage_; }

 private:
  [[nodiscard]] float percent(std::size_t row) const;
  float initDamage_ = 0.0f;
};

// The weaknesses window: makes its two rows from the row template when it starts.
class WeaknessesWindow : public BehaviourOf<WeaknessesWindow> {
 public:
  WeaknessesWindow() = default;
  WeaknessesWindow(const WeaknessesWindow& o);  // settings only: a copy makes its own rows
  ~WeaknessesWindow() override;                 // where Attribute is complete

  Transform* weaknessesRoot = nullptr;    // parent of the rows
  SceneObject* weaknessPrefab = nullptr;  // the row template, a scene object destroyed at start
  WeaknessesChannel* weaknessesChannel = nullptr;
  float rowSpacing = 170.0f;  // reference pixels from one row to the next

  void start() override;
  UIShopItem* CreateWeakness(std::string_view name);
  [[nodiscard]] const std::vector<UIShopItem*>& entries() const { return entries_; }

 private:
  std::vector<UIShopItem*> entries_;
  std::vector<std::unique_ptr<Attribute>> attributes_;  // the rows' upgrades, owned here
};

struct DeboostFishComponent {
  WeaknessesChannel* channel = nullptr;
};

// On the boss fish: sets the boss up with the channel once per run, as soon as the window has made
// its rows.
class DeboostFishProvider : public Provider<DeboostFishComponent> {
 public:
  WeaknessesChannel* weaknessesChannel = nullptr;

  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<DeboostFishProvider>(*this);
  }
  void start() override { setUp_ = false; }
  void update() override;

 private:
  bool setUp_ = false;
};

// Registers WeaknessesChannel, WeaknessesWindow and DeboostFishProvider.
void registerWeaknessTypes(SceneTypes& types);

}  // namespace dh::game
