#pragma once
// The bank: passive income every second while playing and for up to two hours away, up to the
// bank's capacity; the collect button pays it into the main wallet with flying coins. The bank
// building shows how full it is and opens its door for the boat.
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/global.hpp"
#include "ecs/global_variable.hpp"
#include "engine/core/date_time.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/scene/field_reader.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/widget.hpp"

namespace dh {
class Transform;
class SoundSource;
}  // namespace dh

namespace dh::game {

class OfflineReward : public BehaviourOf<OfflineReward> {
 public:
  OfflineReward() = default;
  OfflineReward(const OfflineReward& o);
  ~OfflineReward() override;

  static constexpr float maxOfflineSeconds = 7200.0f;

  // --- scene data
  ecs::GlobalVariable<std::string>* lastDate = nullptr;  // the last quit, "MM/dd/yyyy HH:mm:ss" local
  ecs::GlobalVariable<float>* rewardMoney = nullptr;     // the bank's content
  // The stat levels; taken from the shared variables when left empty.
  ecs::GlobalVariable<int>* bankCapacityLevel = nullptr;
  ecs::GlobalVariable<int>* passiveEarnLevel = nullptr;
  ui::Text* rewardText = nullptr;
  ui::Button* collect = nullptr;
  ui::Slider* slider = nullptr;
  Template Coin;                // a coin widget
  Transform* Canvas = nullptr;  // where flying coins are made
  ui::Widget* coinTarget = nullptr;
  // The money counter of another scene (the HUD), found when the first coins fly: the bank's scene
  // does not depend on it being loaded. Without either, coins fly back to the button.
  std::string coinTargetPath;
  SoundSource* incomeSound = nullptr;

  void start() override;
  void update() override;
  void onDestroy() override;

  void AddReward(float amount);
  void Collect();
  // Stores now (local time) as the last quit and makes it durable, unless the stored quit is later:
  // the latest moment seen stays, so a clock set back pays nothing when it comes forward again.
  void SaveQuitTime();
  // Pays a collected amount whose coins are still flying (the game quits or the bank goes first):
  // the bank is already empty in the store, so waiting would lose it.
  void PayPending();
  // The income of the time away since the stored quit (0 for none, a clock set back or an
  // unreadable date); credited once at start.
  [[nodiscard]] float OfflineIncome();

  [[nodiscard]] float capacity() const;
  [[nodiscard]] int flyingCoins() const { return static_cast<int>(coins_.size()); }

 private:
  // The stored quit; nothing when there is none or it is no date (then kept aside and cleared).
  [[nodiscard]] std::optional<DateTime> savedQuitTime();
  void Tick();
  void flyCoin();
  void drawBar(float target);

  float tickTimer_ = 0.0f;
  float pendingPay_ = 0.0f;  // collected, paid when the coins arrive
  ecs::Subscription capacitySubscription_;
  tween::Tween fillTween_;
  // A coin in the air. Its tweens are bound to its object (they die with it) and write `position`,
  // so a coin is held by pointer and freed only once its object, and with it its tweens, is gone.
  struct FlyingCoin {
    glm::vec3 position{0.0f};
    ObjectId object;
  };
  void endCoins();
  std::vector<std::unique_ptr<FlyingCoin>> coins_;
  std::shared_ptr<OfflineReward*> alive_;
};

// The bank building: money stacks shown by how full the bank is, a door that opens for the boat.
class BankAnimation : public BehaviourOf<BankAnimation> {
 public:
  BankAnimation() = default;
  BankAnimation(const BankAnimation& o);
  ~BankAnimation() override;

  Transform* door = nullptr;  // its first child is the handle
  float duration = 0.6f;
  glm::vec3 open{0.0f, -100.0f, 0.0f};
  glm::vec3 close{0.0f};
  tween::Ease ease = tween::Ease::OutBack;
  float handleDuration = 0.25f;
  glm::vec3 handleRotate{0.0f, 0.0f, -60.0f};
  tween::Ease handleEase = tween::Ease::OutQuad;
  std::vector<SceneObject*> moneyRow;
  ecs::GlobalVariable<int>* bankCapacityLevel = nullptr;
  ecs::GlobalVariable<float>* bankReward = nullptr;

  void start() override;
  void onDestroy() override;
  void onTriggerEnter(SceneObject& other) override;
  void onTriggerExit(SceneObject& other) override;
  void Redraw();

 private:
  void turn(Transform* t, glm::quat to, float seconds, tween::Ease e, std::function<void()> then);
  ecs::Subscription subscription_;
};

}  // namespace dh::game
