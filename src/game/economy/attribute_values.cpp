#include "game/economy/attribute_values.hpp"

#include "game/economy/attributes.hpp"

namespace dh::game {

float attributeValue(AttributeId id) {
  const Attributes* a = Attributes::instance;
  if (a == nullptr) return 0.0f;
  const Attribute* attribute = a->find(id);
  return attribute != nullptr ? attribute->value : 0.0f;
}

int attributeLevel(AttributeId id) {
  const Attributes* a = Attributes::instance;
  if (a == nullptr) return 0;
  Attribute* attribute = a->find(id);
  return attribute != nullptr ? attribute->CurrentLevel() : 0;
}

bool attributesLoaded() { return Attributes::instance != nullptr; }

float medalValue(MedalSlot slot) {
  // The gold set has every kind, and its slot sums the kind over all three sets.
  Attributes* a = Attributes::instance;
  if (a == nullptr) return 0.0f;
  return a->gold.slot(slot).getValue();
}

}  // namespace dh::game
