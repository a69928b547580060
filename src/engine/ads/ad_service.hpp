#pragma once
// The advertising service the game asks for full-screen ads. A real mediation service would plug in
// behind this interface; the game ships two of its own: `none`, where rewarded requests fail and no
// interstitial is ever ready, and `local`, which shows a short card of the game's own (a tip and a
// countdown) and answers through the same callbacks a real service publishes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dh::ads {

enum class AdServiceKind { none, local };

// "none" or "local"; empty for anything else.
[[nodiscard]] std::optional<AdServiceKind> parseAdServiceKind(std::string_view name);
[[nodiscard]] std::string_view adServiceKindName(AdServiceKind kind);

enum class AdFormat { interstitial, rewarded };

// What the service tells the game. Every callback runs on the main thread, inside update() or the
// show call; any of them may be empty.
struct AdServiceCallbacks {
  std::function<void()> rewardedOpened;
  std::function<void()> rewardedCompleted;
  std::function<void(std::string_view error)> rewardedFailed;
  std::function<void()> interstitialOpened;
  std::function<void()> interstitialCompleted;
  std::function<void(bool available)> rewardedAvailabilityChanged;
};

// The card the local service is showing, for the screen to draw.
struct AdCard {
  AdFormat format = AdFormat::rewarded;
  float secondsLeft = 0.0f;  // of the countdown; the card can be closed once it is 0
  bool closable = false;     // an interstitial after its countdown
  std::uint32_t serial = 0;  // grows with every card: picks its tip
  std::string placement;
};

class AdService {
 public:
  virtual ~AdService() = default;

  [[nodiscard]] virtual AdServiceKind kind() const = 0;
  // Whether the device reaches the network (the service's reachability check).
  [[nodiscard]] virtual bool networkAvailable() const = 0;
  [[nodiscard]] virtual bool rewardedReady() const = 0;
  [[nodiscard]] virtual bool interstitialReady() const = 0;
  // Asks for an ad; false when none can show now (nothing is called back then).
  virtual bool showRewarded(std::string_view placement) = 0;
  virtual bool showInterstitial(std::string_view placement) = 0;
  // Advances a showing ad by `seconds` (real time in the window, the fixed step headless).
  virtual void update(float seconds) = 0;
  // The player closes the card (an interstitial once its countdown is over).
  virtual void close() {}
  // The card on screen, if any.
  [[nodiscard]] virtual const AdCard* card() const { return nullptr; }

  AdServiceCallbacks callbacks;
};

// The local stand-in's timing, in seconds.
struct LocalAdSettings {
  float rewardedSeconds = 5.0f;      // a rewarded card completes after this
  float interstitialSeconds = 3.0f;  // an interstitial can be closed after this
  // Headless runs have nobody to close an interstitial: it closes itself after its countdown.
  bool closeInterstitialItself = false;
};

[[nodiscard]] std::unique_ptr<AdService> makeNoAdService();
[[nodiscard]] std::unique_ptr<AdService> makeLocalAdService(LocalAdSettings settings = {});
[[nodiscard]] std::unique_ptr<AdService> makeAdService(AdServiceKind kind, LocalAdSettings settings = {});

// The local service's switch for the device's network (on by default); tests turn it off.
void setLocalNetworkAvailable(AdService& service, bool available);

// The process's service; `none` until the program sets another. Main thread only.
AdService& adService();
// Takes `service` (nullptr: back to `none`); the previous one's callbacks are not carried over.
void setAdService(std::unique_ptr<AdService> service);

}  // namespace dh::ads
