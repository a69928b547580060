/*
 * Builds one block of translated text from the boat's stats and two permanent booster attributes,
 * and puts it into the panel's text widget.
 */
#include "game/economy/ui_stats.hpp"

#include "engine/core/time.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/translator.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

std::string UIStats::Text() {
  using T = Translator;
  using F = FloatExtension;
  // The attribute counts in percent: 25 gives 1 + 25 / 100 = 1.25, and 0 leaves the multiplier at
  // 1.
  const float resources = 1.0f + attributeValue(AttributeId::permanentBoosterResources) / 100.0f;
  const float exp = 1.0f + attributeValue(AttributeId::permanentBoosterExp) / 100.0f;
  return T::Translate("Fishing Power") + " = " + F::Format(BoatStats::GetPower()) + "\n" +
         T::Translate("Max hit points") + " = " + F::Format(BoatStats::GetHealth()) + "\n" +
         T::Translate("Regeneration") + " = " + F::Format(BoatStats::GetRegen()) + "\n" +
         T::Translate("Cargo") + " = " + F::Format(BoatStats::GetCargo()) + "\n" + T::Translate("Radius") +
         " = " + F::Format(BoatStats::GetRadius()) + "\n" + T::Translate("Speed") + " = " +
         F::Format(BoatStats::GetSpeed()) + "\n\n" + T::Translate("Resource multiplier") + " = x" +
         F::Format(resources) + "\n" + T::Translate("Exp multiplier") + " = x" + F::Format(exp);
}

// Frames are counted, not seconds: a stat that changes just after the redraw of frame 60 shows at
// frame 120. The labels are translated anew each time, so no language subscription is held here.
void UIStats::update() {
  // The boat's stats need the shared stat levels.
  if (statsText == nullptr || Variables::instance == nullptr || time().frameCount % 60 != 0) return;
  statsText->text = Text();
}

}  // namespace dh::game
