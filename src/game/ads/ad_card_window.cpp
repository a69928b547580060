/*
 * Polls the ad service once per update and keeps the panel in step with its current card. The
 * close button only asks the service to close; the panel itself hides when an update finds no
 * card.
 */
#include "game/ads/ad_card_window.hpp"

#include <cmath>

#include "engine/ads/ad_service.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/translator.hpp"

namespace dh::game {

void AdCardWindow::start() {
  if (closeButton != nullptr) closeButton->onClick.addListener([] { ads::adService().close(); });
  show(false);
}

void AdCardWindow::show(bool shown) {
  open_ = shown;
  if (canvasGroup != nullptr) ui::CanvasGroupExtension::SetActive(*canvasGroup, shown);
  if (!shown) setShown(closeObject, false);
}

void AdCardWindow::update() {
  const ads::AdCard* card = ads::adService().card();
  if (card == nullptr) {
    if (open_) show(false);
    return;
  }
  // A changed serial refills the texts even when one card follows another without a gap.
  if (!open_ || card->serial != serial_) {
    show(true);
    serial_ = card->serial;
    shownSeconds_ = -1;
    const bool rewarded = card->format == ads::AdFormat::rewarded;
    if (titleText != nullptr)
      titleText->text = Translator::Translate(rewarded ? "Your reward is on its way" : "A word from the harbour");
    if (tipText != nullptr && !tips.empty()) tipText->text = Translator::Translate(tips[serial_ % tips.size()]);
  }
  setShown(closeObject, card->closable);
  // Rounded up, so 2.1 seconds left reads 3 and the text goes blank only at 0. The text is written
  // only when the whole number changes.
  const int seconds = static_cast<int>(std::ceil(card->secondsLeft));
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  if (countdownText != nullptr) countdownText->text = seconds > 0 ? std::to_string(seconds) : std::string();
}

}  // namespace dh::game
