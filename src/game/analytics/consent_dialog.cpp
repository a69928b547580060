/*
 * Asks the player for consent once and passes the answer on. start() fills in the notice,
 * subscribes to the acceptance and shows the window, and play is then held at once or when loading
 * ends. The button calls AcceptGDPR::Accept(), which runs the subscribers first, so that the
 * window saves the flag, hides and releases play, and then tells the statistics service. The saved
 * flag decides at the next start whether the window appears at all.
 */
#include "game/analytics/consent_dialog.hpp"

#include <algorithm>
#include <exception>
#include <span>

#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/analytics/game_analytics_service.hpp"
#include "game/framework/play_hold.hpp"

namespace dh::game {

namespace {
constexpr const char* kAcceptedKey = "isCustomGdprAccepted";

SaveableVariable<int> acceptedVariable() {
  SaveableVariable<int> v(kAcceptedKey, 0);
  // The check turns a value such as 7 into 0, which accepted() takes as not accepted.
  v.check = [](int& value) -> std::string {
    if (value == 0 || value == 1) return {};
    value = 0;
    return "not 0 or 1";
  };
  return v;
}
}  // namespace

int AcceptGDPR::subscribe(std::function<void()> callback) {
  auto next = std::make_shared<Callbacks>(*onGDPRAccepted);
  next->push_back(std::move(callback));
  // ids_ runs parallel to the callback list: the id at a position belongs to the callback at the
  // same position, so both must change together. Ids count up from 0 and are not reused, which
  // leaves -1 free to mean no subscription.
  ids_.push_back(nextId_);
  onGDPRAccepted = std::move(next);
  return nextId_++;
}

void AcceptGDPR::unsubscribe(int id) {
  const auto at = std::find(ids_.begin(), ids_.end(), id);
  if (at == ids_.end()) return;
  auto next = std::make_shared<Callbacks>(*onGDPRAccepted);
  next->erase(next->begin() + (at - ids_.begin()));
  ids_.erase(at);
  onGDPRAccepted = std::move(next);
}

void AcceptGDPR::Accept() {
  // This copy of the pointer keeps the list alive while a callback replaces it. A callback removed
  // during the run is therefore still called in this pass, and one added waits for the next.
  const std::shared_ptr<const Callbacks> callbacks = onGDPRAccepted;
  for (const auto& callback : *callbacks) callback();
  // A failure in the service is logged and goes no further; by now the subscribers have already
  // run.
  try {
    if (GameAnalyticsService* service = GameAnalyticsService::current()) {
      service->addCustomEvent("AcceptGDPR", std::nullopt);
      service->setEnabledEventSubmission(true);
    }
  } catch (const std::exception& e) {
    log::error("AcceptGDPR: {}", e.what());
  }
}

std::string complianceText() {
  return Translator::Translate("*I turned 18 years old.") + "\n" +
         // On one line, as its row in the phrase file reads.
         Translator::Translate("*By continuing, I acknowledge that the makers of this game may store and process my data in accordance with the Privacy Policy.") +
         "\n" + Translator::Translate("*I have read and accept the Terms of Use.");
}

// Copies only what the scene sets. The subscriptions and the hold stay with the original, so
// destroying the copy cannot end them.
ConsentDialogWindow::ConsentDialogWindow(const ConsentDialogWindow& other)
    : BehaviourOf<ConsentDialogWindow>(other),
      canvas(other.canvas),
      acceptButton(other.acceptButton),
      richText(other.richText),
      OnLoadMainScene(other.OnLoadMainScene) {}

ConsentDialogWindow::~ConsentDialogWindow() {
  if (subscription_ >= 0) AcceptGDPR::unsubscribe(subscription_);
  releasePlay();
}

void ConsentDialogWindow::holdPlay() {
  if (holding_ || accepted() || !isShown()) return;
  PlayHold::hold();
  // Remembers whether the hold is in place, so that releasePlay() releases only what this window
  // holds and a second call does nothing.
  holding_ = PlayHold::held();
}

void ConsentDialogWindow::releasePlay() {
  if (!holding_) return;
  holding_ = false;
  PlayHold::release();
}

bool ConsentDialogWindow::accepted() {
  SaveableVariable<int> v = acceptedVariable();
  return v.value() != 0;
}

bool ConsentDialogWindow::isShown() const {
  return canvas != nullptr && canvas->alpha > 0.0f;
}

void ConsentDialogWindow::ShowWindow(bool show) {
  // Once accepted, this neither shows nor hides, which is why the code that hides the window calls
  // SetActive directly.
  if (accepted()) return;
  if (canvas != nullptr) ui::CanvasGroupExtension::SetActive(*canvas, show);
  isWindowShownInThisSession = true;
}

void ConsentDialogWindow::start() {
  if (richText != nullptr) richText->text = complianceText();
  language_.reset([this] {
    if (richText != nullptr) richText->text = complianceText();
  });
  subscription_ = AcceptGDPR::subscribe([this] {
    acceptedVariable().setValue(1);
    if (canvas != nullptr) ui::CanvasGroupExtension::SetActive(*canvas, false);
    releasePlay();
  });
  if (acceptButton != nullptr) acceptButton->onClick.addListener([] { AcceptGDPR::Accept(); });
  if (canvas != nullptr) ui::CanvasGroupExtension::SetActive(*canvas, false);
  // The service keeps an acceptance across runs: a player who accepted once is recorded from the start.
  if (accepted()) {
    if (GameAnalyticsService* service = GameAnalyticsService::current()) service->setEnabledEventSubmission(true);
    return;
  }
  // The window must be shown before holdPlay(), which does nothing unless isShown() is true.
  ShowWindow(true);
  if (OnLoadMainScene == nullptr) {
    holdPlay();
    return;
  }
  onLoaded_ = OnLoadMainScene->subscribe([this](std::span<const ecs::NoPayload>) { holdPlay(); });
}

void ConsentDialogWindow::onDestroy() {
  if (subscription_ >= 0) AcceptGDPR::unsubscribe(subscription_);
  // Back to -1, so the destructor does not unsubscribe again.
  subscription_ = -1;
  onLoaded_.dispose();
  releasePlay();
  language_.dispose();
}

void registerConsentTypes(SceneTypes& types) {
  types.behaviour<ConsentDialogWindow>("ConsentDialogWindow")
      .field("canvas", &ConsentDialogWindow::canvas)
      .field("acceptButton", &ConsentDialogWindow::acceptButton)
      .field("richText", &ConsentDialogWindow::richText)
      .field("OnLoadMainScene", &ConsentDialogWindow::OnLoadMainScene)
      .validate([](ConsentDialogWindow& w, SceneObject& self) {
        // A canvas set in the scene wins. If none is found either way it stays null, isShown() is
        // false and play is not held.
        if (w.canvas != nullptr) return;
        if (auto* part = self.part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
          w.canvas = part->widget()->canvasGroup();
      });
}

}  // namespace dh::game
