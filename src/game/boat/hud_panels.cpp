#include "game/boat/hud_panels.hpp"

#include <fmt/format.h>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/translator.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

void WalletCounter::start() {
  update();
}

void WalletCounter::update() {
  if (Variables::instance == nullptr || Variables::instance->currency == nullptr ||
      Variables::instance->onBoatCurrency == nullptr)
    return;
  const float main = Currency::currencies().Get(Currency::Type::Money);
  const float onBoard = Currency::onBoatCurrencies().Get(Currency::Type::Money);
  if (mainText != nullptr && main != shownMain_) {
    shownMain_ = main;
    mainText->text = FloatExtension::Format(main);
  }
  // Rebuilt in a new language too.
  if (onBoardText != nullptr && (onBoard != shownOnBoard_ || Translator::langIndex != shownLanguage_)) {
    shownOnBoard_ = onBoard;
    shownLanguage_ = Translator::langIndex;
    onBoardText->text =
        fmt::format("{} +{}", Translator::Translate("on board"), FloatExtension::Format(onBoard));
  }
}

}  // namespace dh::game
