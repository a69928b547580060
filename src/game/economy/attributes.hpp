#pragma once
// The scene object that holds every upgrade attribute: the boat evolution, the four markets and the
// three medal sets, with the market screens built from its row templates. The first one that comes
// to life becomes `instance`; a second stays passive.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ecs/filter.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/scene/field_reader.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/medal_attributes.hpp"

namespace dh {
class Transform;
}

namespace dh::game {

class UIBoatUpgrade;

inline constexpr int attributeCount = 23;

// Scene data: how one attribute field is shown.
struct AttributeIcon {
  std::string attribute;  // the field's name ("turboEngine")
  std::string icon;       // the sprite
  std::string name;       // the English text shown for it, translated when drawn ("Turbo engine")
};

class Attributes : public BehaviourOf<Attributes> {
 public:
  Attributes() = default;
  // Settings only: the attributes belong to the object that made them.
  Attributes(const Attributes& o);
  ~Attributes() override;

  // --- scene data
  std::vector<AttributeIcon> icons;
  std::string defaultIcon;
  Template itemUI;
  Transform* parentUI = nullptr;
  Template greenMarketItemUI;
  Transform* greenMarketParentUI = nullptr;
  Template iceMarketItemUI;
  Transform* iceMarketParentUI = nullptr;
  Template IAPBoostersItemUI;
  Transform* IAPBoostersParentUI = nullptr;
  UIBoatUpgrade* boatEvoUI = nullptr;
  float rowSpacing = 190.0f;  // rows are stacked downwards under their parent, this far apart
  MedalAttributes bronze;
  MedalAttributes silver;
  MedalAttributes gold;

  // --- the run's attributes
  std::vector<Attribute*> blackMarketAttributes;
  std::vector<Attribute*> greenMarketAttributes;
  std::vector<Attribute*> iceMarketAttributes;
  std::vector<Attribute*> IAPAttributes;

  static inline Attributes* instance = nullptr;

  [[nodiscard]] Attribute& get(AttributeId id) { return *fields_[static_cast<std::size_t>(id)]; }
  [[nodiscard]] Attribute* find(AttributeId id) const { return fields_[static_cast<std::size_t>(id)]; }
  [[nodiscard]] Attribute& boatEvolutionLvl() { return get(AttributeId::boatEvolutionLvl); }
  [[nodiscard]] bool initialized() const { return !owned_.all.empty(); }

  void awake() override;
  void update() override;
  void onDestroy() override;

  // Creates every attribute and the medal sets, applies the caps and builds the market screens.
  void InitAttributes();
  [[nodiscard]] int GetTotalMaxLvl() const;
  [[nodiscard]] int GetCurrentTotalLvl() const;
  // The black market caps of the current boat.
  void RefreshMaxLvl();
  // After an evolution: the black market starts again at level 0 with the new boat's caps.
  void UpgradeBoat();
  // Asks every live fish to rebuild its reward with the new percentages.
  void UpdateFridge();

  // The field name of an attribute ("turboEngine"), as the icons and the shop's data name them.
  [[nodiscard]] static std::string_view fieldName(AttributeId id);
  [[nodiscard]] static std::optional<AttributeId> parseField(std::string_view name);

 private:
  // Owns the attributes; a copy of the object starts empty.
  struct Owned {
    std::vector<std::unique_ptr<Attribute>> all;
    Owned() = default;
    Owned(const Owned&) {}
    Owned& operator=(const Owned&) { return *this; }
  };
  Attribute& create(AttributeId id, std::string name, std::string saveName, Attribute::ValueFunc value,
                    Attribute::CostFunc cost, int cap, int minBoatLevel);
  void buildRows(const std::vector<Attribute*>& list, const Template& row, Transform* parent);
  void buildMedalScreen(MedalAttributes& set, int tierIndex);
  [[nodiscard]] int boatLevel();

  Owned owned_;
  std::array<Attribute*, attributeCount> fields_{};
  ecs::Filter fish_;
  bool fishFilter_ = false;
};

}  // namespace dh::game
