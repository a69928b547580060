/*
 * Asks the player for a star rating after set amounts of play time and passes the answer on. A
 * sale is the moment to ask: if a threshold in showUpTime has been reached, it is used up and the
 * window opens. A tapped star publishes starsCount, and tapped() lights the stars and, after a
 * short delay, branches: five stars report and open the store page, fewer open the opinion panel,
 * whose send button calls TrySendOpinion. The list in showUpTime steers it all, because once it is
 * empty the update does nothing after its first wiring.
 */
#include "game/rating/rate_us_system.hpp"

#include <cmath>
#include <string_view>

#include "ecs/globals.hpp"
#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/scene/field_reader.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/widget.hpp"
#include "game/ads/ads_links.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/windows.hpp"

namespace dh::game {

namespace {
// Held in a function so that it exists before its first use; setStorePageOpener replaces it
// through the returned reference.
std::function<bool(const std::string&)>& opener() {
  static std::function<bool(const std::string&)> open = [](const std::string& url) {
    return platform::openUrl(url);
  };
  return open;
}

// An empty text is blank too, as the loop finds nothing to object to.
bool blank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}
}  // namespace

// The length test comes first so that a character is there to look at after the scheme; that one
// must not be a further slash. Spaces, control characters, quotes and backslashes are refused
// anywhere. The cast keeps bytes above 127 from turning negative and being taken for control
// characters.
bool isStorePageAddress(const std::string& url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\') return false;
  return url[scheme.size()] != '/';
}

// An empty function brings the platform's own opener back.
void setStorePageOpener(std::function<bool(const std::string&)> o) {
  opener() = o ? std::move(o) : [](const std::string& url) { return platform::openUrl(url); };
}

// Expects the list in ascending order and searches from its end, so several thresholds passed at
// once cost one prompt. With {10, 30, 60} at 35 minutes, 60 is not reached but 30 is; 10 and 30
// are erased and {60} remains.
bool takeReachedThreshold(std::vector<int>& thresholds, int minutes) {
  for (std::size_t i = thresholds.size(); i-- > 0;) {
    if (minutes >= thresholds[i]) {
      thresholds.erase(thresholds.begin(), thresholds.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return true;
    }
  }
  return false;
}

// One bad entry replaces the whole list with the initial one. The returned text is the reason, and
// an empty one means the list was kept.
std::string checkThresholds(std::vector<int>& thresholds, const std::vector<int>& initial) {
  for (int m : thresholds)
    if (m < 0 || m > 100000) {
      thresholds = initial;
      return "a threshold that is not a number of minutes from 0 to 100000";
    }
  return {};
}

void RateUsSystem::onAwake() {
  ecs::World& w = world();
  // May stay null when no such signal exists, which onUpdate checks. The other two globals are
  // created when absent and can be used without a check.
  sellEvent = dynamic_cast<ecs::GlobalSignal*>(w.globals().findByName("sell"));
  starsCount = dynamic_cast<ecs::GlobalEvent<int>*>(w.globals().findByName("starsCount"));
  if (starsCount == nullptr) starsCount = &w.globals().create<ecs::GlobalEvent<int>>(std::string("starsCount"));
  showUpTime = dynamic_cast<ecs::GlobalVariable<std::vector<int>>*>(w.globals().findByName("showUpTime"));
  if (showUpTime == nullptr)
    showUpTime = &w.globals().create<ecs::GlobalVariable<std::vector<int>>>(std::string("showUpTime"),
                                                                             std::string_view{});
  // A threshold is a whole number of minutes of play; anything else read back is not ours.
  showUpTime->setCheck(
      [initial = showUpTime->initialValue()](std::vector<int>& v) { return checkThresholds(v, initial); });
  stars_ = w.filter().with<RateStarComponent>().build();
  prompts_ = w.filter().with<RateWindowComponent, WindowComponent>().build();
}

void RateUsSystem::onUpdate(float) {
  ecs::World& w = world();
  // Wiring happens once, in the first update; a star or window that joins later gets no handler.
  if (!bound_) {
    bound_ = true;
    for (ecs::Entity e : stars_) {
      const RateStarComponent& star = w.get<RateStarComponent>(e);
      if (star.button == nullptr) continue;
      // Assigning replaces whatever the button did before, while the close button below only gains
      // a listener. The star's number is copied, so the handler does not depend on the component.
      star.button->onClick = [this, n = star.starNumber] { starsCount->publish(n); };
    }
    if (const ecs::Entity prompt = prompts_.first())
      if (ui::Button* close = w.get<RateWindowComponent>(prompt).closeButton)
        close->onClick.addListener([this] { ActiveWindow(false); });
  }
  // After a rating the list is empty, so later sales and taps are both ignored.
  if (showUpTime->value().empty()) return;
  // TimeToShowWindow comes last because it uses up the threshold, which must happen only when a
  // sale lets the window open.
  if (sellEvent != nullptr && sellEvent->isPublished() && TimeToShowWindow()) ActiveWindow(true);
  if (starsCount->isPublished()) tapped(starsCount->last());
}

bool RateUsSystem::TimeToShowWindow() {
  std::vector<int> thresholds = showUpTime->value();
  // Whole minutes, cut off: 3599 seconds count as 59, so a threshold of 60 is not yet reached.
  const int minutes = static_cast<int>(adsPlayTime(world()) / 60.0);
  if (!takeReachedThreshold(thresholds, minutes)) return false;
  showUpTime->setValue(std::move(thresholds));
  return true;
}

void RateUsSystem::ActiveWindow(bool show) {
  ecs::World& w = world();
  if (const ecs::Entity e = prompts_.first())
    if (ui::CanvasGroup* group = w.get<WindowComponent>(e).canvasGroup)
      ui::CanvasGroupExtension::SetActive(*group, show);
}

void RateUsSystem::tapped(int n) {
  ecs::World& w = world();
  // Any rating, low or high, ends the prompts.
  showUpTime->setValue({});
  for (ecs::Entity e : stars_) {
    const RateStarComponent& star = w.get<RateStarComponent>(e);
    // A tap on the third star shows the images of stars 1 to 3 and hides the rest.
    setShown(star.starImage, star.starNumber <= n);
  }
  const ecs::Entity prompt = prompts_.first();
  if (!prompt) return;
  RateWindowComponent& window = w.get<RateWindowComponent>(prompt);
  if (window.sendButton != nullptr) window.sendButton->onClick = [this, n] { TrySendOpinion(n); };
  // Taken at the tap, so the delay below does not shift the reported minutes.
  const double minutes = std::floor(adsPlayTime(w) / 60.0);
  tween::tweens().delayedCall(
      0.5f,
      [this, prompt, n, minutes] {
        ecs::World& world = this->world();
        // The window may be gone after half a second, so it is checked and its component fetched
        // again instead of keeping the reference from above.
        if (!world.isAlive(prompt)) return;
        RateWindowComponent& c = world.get<RateWindowComponent>(prompt);
        setShown(c.rateReqWindow, n == 5);
        setShown(c.opinionWindow, n < 5);
        if (n != 5) return;
        ActiveWindow(false);
        reportAdsEvent(world, "UserReviews", {{"5 stars", static_cast<std::int64_t>(minutes)}});
        if (isStorePageAddress(c.storeUrl))
          opener()(c.storeUrl);
        else
          log::warning("rating: the store page \"{}\" is not an https address; nothing was opened", c.storeUrl);
      },
      true);
}

void RateUsSystem::TrySendOpinion(int mark) {
  ecs::World& w = world();
  const ecs::Entity prompt = prompts_.first();
  if (!prompt) return;
  RateWindowComponent& window = w.get<RateWindowComponent>(prompt);
  // A window without an input field counts as an empty opinion and leads to the warning.
  const std::string opinion = window.opinionFiled != nullptr ? window.opinionFiled->text() : std::string();
  // An empty opinion (or one of spaces only) is not sent: the warning asks for a few words.
  if (!blank(opinion)) {
    reportAdsEvent(w, "UserReviews", {{std::to_string(mark) + " stars", opinion}});
    ActiveWindow(false);
    return;
  }
  // The warning hides itself after two seconds and the window stays open, so the player can write
  // something and send again.
  SceneObject* warning = window.warningMassage;
  setShown(warning, true);
  tween::tweens().delayedCall(2.0f, [warning] { setShown(warning, false); }, true);
}

void registerRatingTypes(SceneTypes& types) {
  types.globalType("intList", typeid(ecs::GlobalVariable<std::vector<int>>),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     std::vector<int> initial;
                     // Without a value the list starts empty, which means no prompt at all.
                     if (value != nullptr) {
                       ctx.pushField("value");
                       readValue(*value, initial, ctx);
                       ctx.popField();
                     }
                     return std::make_unique<ecs::GlobalVariable<std::vector<int>>>(n, id, initial, saved);
                   });
  types.provider<RateStarComponent>("RateStarProvider")
      .field("button", &RateStarComponent::button)
      .field("starImage", &RateStarComponent::starImage)
      .field("starNumber", &RateStarComponent::starNumber)
      .validate([](RateStarComponent& c, SceneObject& self) {
        // A star finds its own parts when the scene names none: the button of its own widget, then
        // the first child as its image.
        if (c.button == nullptr)
          if (auto* part = self.part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
            c.button = part->widget()->button();
        if (c.starImage == nullptr && !self.transform().children().empty())
          c.starImage = &self.transform().children().front()->object();
        // 0 stands for a number not given. The star then takes its place among its siblings
        // counted from 1, so the third child becomes star 3; other objects placed before the stars
        // would shift the numbers.
        if (c.starNumber == 0 && self.parent() != nullptr) {
          const auto siblings = self.parent()->transform().children();
          for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i] == &self.transform()) c.starNumber = static_cast<std::int32_t>(i) + 1;
        }
      });
  types.provider<RateWindowComponent>("RateWindowProvider")
      .field("rateReqWindow", &RateWindowComponent::rateReqWindow)
      .field("opinionWindow", &RateWindowComponent::opinionWindow)
      .field("opinionFiled", &RateWindowComponent::opinionFiled)
      .field("warningMassage", &RateWindowComponent::warningMassage)
      .field("sendButton", &RateWindowComponent::sendButton)
      .field("closeButton", &RateWindowComponent::closeButton)
      .field("storeUrl", &RateWindowComponent::storeUrl);
  ecs::SystemRegistry::add<RateUsSystem>("RateUsSystem");
}

}  // namespace dh::game
