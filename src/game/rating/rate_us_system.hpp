#pragma once
// The rating prompt: after a sale past a play-time threshold it asks for stars; five stars send the
// player to the game's store page, fewer ask for a written opinion. The first tap ends it for good.
#include <functional>
#include <string>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"

namespace dh {
class SceneObject;
class SceneTypes;
namespace ui {
struct Button;
class InputField;
}  // namespace ui
}  // namespace dh

namespace dh::game {

struct RateStarComponent {
  ui::Button* button = nullptr;       // its own object's when empty
  SceneObject* starImage = nullptr;   // the filled star; its first child when empty
  std::int32_t starNumber = 0;        // 0: its place among its siblings + 1
};

struct RateWindowComponent {
  SceneObject* rateReqWindow = nullptr;  // asks for a review in the store
  SceneObject* opinionWindow = nullptr;  // holds the opinion field
  ui::InputField* opinionFiled = nullptr;
  SceneObject* warningMassage = nullptr;  // shown for a while when the opinion is empty
  ui::Button* sendButton = nullptr;
  ui::Button* closeButton = nullptr;  // puts the question off to the next threshold
  std::string storeUrl;  // the game's store page; only an https address is opened
};

// Whether the store page address may be opened: an https address with a host.
[[nodiscard]] bool isStorePageAddress(const std::string& url);
// Opens an address in the browser (the platform's; tests put their own).
void setStorePageOpener(std::function<bool(const std::string&)> opener);

// Going from the last threshold to the first, the first one that `minutes` reached: it and every
// earlier one are removed, and the answer is true.
[[nodiscard]] bool takeReachedThreshold(std::vector<int>& thresholds, int minutes);

// The check of the saved thresholds: whole minutes from 0 to 100000; anything else is replaced by
// `initial`. Empty when `thresholds` passes, else the reason.
[[nodiscard]] std::string checkThresholds(std::vector<int>& thresholds, const std::vector<int>& initial);

class RateUsSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  [[nodiscard]] bool TimeToShowWindow();
  void ActiveWindow(bool show);
  void TrySendOpinion(int mark);

  ecs::GlobalSignal* sellEvent = nullptr;
  ecs::GlobalEvent<int>* starsCount = nullptr;
  ecs::GlobalVariable<std::vector<int>>* showUpTime = nullptr;

 private:
  void tapped(int n);
  ecs::Filter stars_;
  ecs::Filter prompts_;
  bool bound_ = false;
};

void registerRatingTypes(SceneTypes& types);

}  // namespace dh::game
