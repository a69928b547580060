#pragma once
// The medal screens: a row per medal, the set's buy panel, the reward windows that show what a
// purchase raised, and the set tabs.
#include <array>
#include <glm/vec4.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ecs/global.hpp"
#include "engine/scene/behaviour.hpp"
#include "engine/ui/widget.hpp"
#include "game/framework/translator.hpp"

namespace dh::game {

class Attribute;
struct MedalAttributes;

struct MedalType {
  std::string icon;       // the tier's medal picture
  glm::vec4 color{1.0f};  // the tint of the medal kind's icon
};

class UIMedalReward;
class UIMedalRewardFive;

// The medal pictures and colours by tier index (0 bronze, 1 silver, 2 gold) and the two reward
// windows. The first one that comes to life becomes `instance`.
class UIMedalData : public BehaviourOf<UIMedalData> {
 public:
  ~UIMedalData() override;
  UIMedalReward* rewardWindow = nullptr;
  UIMedalRewardFive* rewardWindowFive = nullptr;
  std::vector<MedalType> medalTypes;
  static inline UIMedalData* instance = nullptr;
  void awake() override;
  void onDestroy() override;
  [[nodiscard]] const MedalType* type(int tierIndex) const;
};

class UIMedalItem : public BehaviourOf<UIMedalItem> {
 public:
  Attribute* stat = nullptr;
  ui::Image* icon = nullptr;
  ui::Image* medalIcon = nullptr;
  ui::Text* NameText = nullptr;
  ui::RichText* description = nullptr;
  ui::Text* LvlText = nullptr;
  ui::Text* PriceText = nullptr;
  ui::Image* image = nullptr;
  ui::Button* btnUpgrade = nullptr;
  int medalTypeIdx = 0;
  ui::Image* progressBar = nullptr;
  ui::Widget* maxPanel = nullptr;

  UIMedalItem() = default;
  UIMedalItem(const UIMedalItem& o);
  void Bind(Attribute& medal, int tierIndex);
  void Refresh();
  void onDestroy() override;
  // Rows bound before the window's tier data came: the data tints them when it arrives.
  static inline std::vector<UIMedalItem*> waitingForTiers;
  // The medal picture and the tier's colour, once the window's tier data is there.
  void tint();

 private:
  ecs::Subscription subscription_;
  LanguageSubscription language_;
};

class UIMedalBuy : public BehaviourOf<UIMedalBuy> {
 public:
  MedalAttributes* stat = nullptr;
  std::vector<ui::Text*> PricesTextBuyOne;
  std::vector<ui::Image*> ImagesBuyOne;
  std::vector<ui::Text*> PricesTextBuyFive;
  std::vector<ui::Image*> ImagesBuyFive;
  ui::Button* btnBuyOne = nullptr;
  ui::Button* btnBuyFive = nullptr;

  UIMedalBuy() = default;
  UIMedalBuy(const UIMedalBuy& o);
  void Bind(MedalAttributes& set);
  void Refresh();
  void BuyOne();
  void BuyFive();
  void onDestroy() override { subscription_.dispose(); }

 private:
  ecs::Subscription subscription_;
};

class UIMedalReward : public BehaviourOf<UIMedalReward> {
 public:
  Attribute* stat = nullptr;
  ui::CanvasGroup* cGroup = nullptr;
  ui::Image* icon = nullptr;
  ui::Image* medalIcon = nullptr;
  ui::Image* glow = nullptr;
  ui::Text* NameText = nullptr;
  ui::Text* effectText = nullptr;
  ui::Text* diffText = nullptr;
  ui::Button* btnCollect = nullptr;
  ui::Image* rays = nullptr;
  int medalTypeIdx = 0;

  UIMedalReward() = default;
  UIMedalReward(const UIMedalReward& o);
  ~UIMedalReward() override;
  void Show(Attribute& medal, int tierIndex);
  void Hide();
  void awake() override;
  void onDestroy() override;
};

struct MedalRewardEntry {
  ui::Image* icon = nullptr;
  ui::Image* medalIcon = nullptr;
  ui::Image* glow = nullptr;
};

class UIMedalRewardFive : public BehaviourOf<UIMedalRewardFive> {
 public:
  ui::CanvasGroup* cGroup = nullptr;
  ui::Button* btnCollect = nullptr;
  std::vector<MedalRewardEntry> medals;

  UIMedalRewardFive() = default;
  UIMedalRewardFive(const UIMedalRewardFive& o);
  ~UIMedalRewardFive() override;
  void Show(const std::array<std::pair<Attribute*, int>, 5>& results);
  void Hide();
  void awake() override;
  void onDestroy() override;
};

struct MedalTab {
  ui::CanvasGroup* cGroup = nullptr;
  ui::Button* btn = nullptr;
  ui::Image* img = nullptr;
};

class UIMedalTabs : public BehaviourOf<UIMedalTabs> {
 public:
  std::vector<MedalTab> tabs;
  glm::vec4 activeColor{1.0f};
  glm::vec4 passiveColor{0.6f, 0.6f, 0.6f, 1.0f};
  void start() override;
  void Activate(std::size_t index);
};

}  // namespace dh::game
