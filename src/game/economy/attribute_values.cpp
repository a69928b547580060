#include "game/economy/attribute_values.hpp"

namespace dh::game {

// The markets are not in the game yet: every attribute and medal reads 0.
float attributeValue(AttributeId) { return 0.0f; }
int attributeLevel(AttributeId) { return 0; }
float medalValue(MedalSlot) { return 0.0f; }

}  // namespace dh::game
