/*
 * Provides two ad services and holds the one the process uses. The local one owns a single card: a
 * show call opens it, update() counts it down, then a rewarded card finishes by itself while an
 * interstitial becomes closable and waits for close(), unless the settings close it at once. Both
 * formats share that card, so neither is ready while one shows. Callbacks run inside these calls,
 * after the card's state has changed.
 */
#include "engine/ads/ad_service.hpp"

#include <utility>

namespace dh::ads {

std::optional<AdServiceKind> parseAdServiceKind(std::string_view name) {
  if (name == "none") return AdServiceKind::none;
  if (name == "local") return AdServiceKind::local;
  return std::nullopt;
}

std::string_view adServiceKindName(AdServiceKind kind) {
  return kind == AdServiceKind::local ? "local" : "none";
}

namespace {

class NoAdService final : public AdService {
 public:
  [[nodiscard]] AdServiceKind kind() const override { return AdServiceKind::none; }
  [[nodiscard]] bool networkAvailable() const override { return true; }
  [[nodiscard]] bool rewardedReady() const override { return false; }
  [[nodiscard]] bool interstitialReady() const override { return false; }
  bool showRewarded(std::string_view) override { return false; }
  bool showInterstitial(std::string_view) override { return false; }
  void update(float) override {}
};

class LocalAdService final : public AdService {
 public:
  explicit LocalAdService(LocalAdSettings settings) : settings_(settings) {}

  [[nodiscard]] AdServiceKind kind() const override { return AdServiceKind::local; }
  [[nodiscard]] bool networkAvailable() const override { return network_; }
  [[nodiscard]] bool rewardedReady() const override { return network_ && !showing_; }
  [[nodiscard]] bool interstitialReady() const override { return network_ && !showing_; }

  bool showRewarded(std::string_view placement) override {
    if (!rewardedReady()) return false;
    open(AdFormat::rewarded, settings_.rewardedSeconds, placement);
    if (callbacks.rewardedAvailabilityChanged) callbacks.rewardedAvailabilityChanged(false);
    if (callbacks.rewardedOpened) callbacks.rewardedOpened();
    return true;
  }
  bool showInterstitial(std::string_view placement) override {
    if (!interstitialReady()) return false;
    open(AdFormat::interstitial, settings_.interstitialSeconds, placement);
    if (callbacks.interstitialOpened) callbacks.interstitialOpened();
    return true;
  }

  void update(float seconds) override {
    // The negated comparison turns NaN away too: subtracted from secondsLeft, it would fail the
    // test below and end the countdown at once.
    if (!showing_ || !(seconds > 0.0f)) return;
    card_.secondsLeft -= seconds;
    if (card_.secondsLeft > 0.0f) return;
    card_.secondsLeft = 0.0f;
    if (card_.format == AdFormat::rewarded) {
      // The card is taken down before the callback, which therefore already sees card() as
      // nullptr.
      finish();
      if (callbacks.rewardedCompleted) callbacks.rewardedCompleted();
      if (callbacks.rewardedAvailabilityChanged) callbacks.rewardedAvailabilityChanged(true);
    } else {
      card_.closable = true;
      if (settings_.closeInterstitialItself) close();
    }
  }

  void close() override {
    // A rewarded card never becomes closable, so close() cannot cut it short.
    if (!showing_ || !card_.closable) return;
    finish();
    if (callbacks.interstitialCompleted) callbacks.interstitialCompleted();
  }

  [[nodiscard]] const AdCard* card() const override { return showing_ ? &card_ : nullptr; }

  void setNetwork(bool available) {
    // Repeating the current value calls nobody. A card already showing keeps counting down when
    // the network goes, since update() does not look at network_.
    if (available == network_) return;
    network_ = available;
    if (callbacks.rewardedAvailabilityChanged) callbacks.rewardedAvailabilityChanged(rewardedReady());
  }

 private:
  void open(AdFormat format, float seconds, std::string_view placement) {
    showing_ = true;
    card_.format = format;
    // Zero, negative and NaN durations all become 0, so such a card reaches its end on the first
    // update with positive time.
    card_.secondsLeft = seconds > 0.0f ? seconds : 0.0f;
    card_.closable = false;
    card_.placement.assign(placement);
    ++card_.serial;
  }
  void finish() { showing_ = false; }

  LocalAdSettings settings_;
  AdCard card_;
  bool showing_ = false;
  bool network_ = true;
};

// Built on first use, so it does not depend on the order in which statics are initialised. It
// never holds null between calls, which lets adService() dereference it unchecked.
std::unique_ptr<AdService>& slot() {
  static std::unique_ptr<AdService> service = makeNoAdService();
  return service;
}

}  // namespace

std::unique_ptr<AdService> makeNoAdService() { return std::make_unique<NoAdService>(); }

std::unique_ptr<AdService> makeLocalAdService(LocalAdSettings settings) {
  return std::make_unique<LocalAdService>(settings);
}

std::unique_ptr<AdService> makeAdService(AdServiceKind kind, LocalAdSettings settings) {
  return kind == AdServiceKind::local ? makeLocalAdService(settings) : makeNoAdService();
}

void setLocalNetworkAvailable(AdService& service, bool available) {
  if (auto* local = dynamic_cast<LocalAdService*>(&service)) local->setNetwork(available);
}

AdService& adService() { return *slot(); }

// Destroys the previous service, so a reference obtained earlier from adService() must not be used
// afterwards.
void setAdService(std::unique_ptr<AdService> service) {
  slot() = service ? std::move(service) : makeNoAdService();
}

}  // namespace dh::ads
