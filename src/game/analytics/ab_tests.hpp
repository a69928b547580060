#pragma once
// The A/B tests: fourteen tests, each with its cohorts. A player's cohort is drawn once per
// installation, in the first 30 seconds of play, from the remote configuration's value for the test
// (1: a random cohort, negative -n: the fixed cohort n - 1, 0: the stored one stays), and kept in the
// store. The rules ask the questions below; with no test system they get the neutral answer.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh {
class SceneObject;
}

namespace dh::game {

struct ABTest {
  ABTest() = default;
  ABTest(std::string name, std::int32_t state, int countCohort)
      : Name(std::move(name)), State(state), CountCohort(countCohort) {}

  std::string Name;
  std::int32_t State = 0;  // the remote configuration's value
  int CountCohort = 2;

  [[nodiscard]] std::string getTestName() const { return "ABTest_" + Name; }
  // Built once: the rules ask their questions every frame, and a question must not allocate.
  [[nodiscard]] const std::string& cohortKey() const {
    if (cohortKey_.empty()) cohortKey_ = getTestName() + "_CurrentCohort";
    return cohortKey_;
  }
  // The stored cohort: 0 when absent. One out of [0, CountCohort) or of another kind is refused:
  // logged, kept under the key + ".bad", and 0 written in its place.
  [[nodiscard]] int CurrentCohort() const;
  void setCurrentCohort(int cohort) const;

  // Reads the remote value and sets the cohort; false (logged) when the value is not a whole number.
  bool CheckConfig(ecs::World& world);
  void InitCohort(ecs::World& world);

  mutable std::string cohortKey_;
};

// What an ABDisabler switches: the bots' or the mines' objects.
enum class ABDisablerVariants : std::uint8_t { Bots = 0, Mines = 1 };

// Sets its scene object active or inactive (`state`) once the test of its variant holds.
struct ABDisabler {
  ABDisablerVariants switchObject = ABDisablerVariants::Bots;
  bool state = false;
  bool bInited = false;
  SceneObject* object = nullptr;  // its own scene object
};

class ABTestingSystem : public ecs::System {
 public:
  ABTestingSystem();
  ~ABTestingSystem() override;
  ABTestingSystem(const ABTestingSystem&) = delete;
  ABTestingSystem& operator=(const ABTestingSystem&) = delete;

  static inline ABTestingSystem* Instance = nullptr;

  // Seconds of play within which the cohorts may still be drawn, and between two tries.
  static constexpr float kWindowSeconds = 30.0f;
  static constexpr float kCheckInterval = 2.0f;
  static constexpr std::string_view kInitializedKey = "isTestInitialized";

  std::vector<ABTest> tests;
  bool isFirstInit = true;

  // The test named `name`; nullptr when there is none.
  [[nodiscard]] const ABTest* test(std::string_view name) const;

  // One pass over the tests, if they are not set yet, within the window, with the configuration ready.
  void CheckRemoteConfig();

  // The questions.
  [[nodiscard]] static bool IsShowInter();
  [[nodiscard]] static bool GetRewardedCooldownExperementalCohort();
  [[nodiscard]] static bool GetShowBonusButton();
  [[nodiscard]] static bool GetHasBanner();
  [[nodiscard]] static bool IsFastInter();
  [[nodiscard]] static bool IsUpgrInter();
  [[nodiscard]] static float GetBalanceResourcesKoef();
  [[nodiscard]] static float GetBalanceExpKoef();
  [[nodiscard]] static float GetRewardValueKoef();
  [[nodiscard]] static int GetInterManyProfileNumber();
  [[nodiscard]] static bool TestNoBots();
  [[nodiscard]] static bool TestNoSound();
  [[nodiscard]] static bool TestNoMines();
  [[nodiscard]] static bool TestNoSpecialFish();
  [[nodiscard]] static bool TestInertion();

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  [[nodiscard]] static int cohortOf(std::size_t index);

  float untilCheck_ = kCheckInterval;
  ecs::Filter disablers_;
};

}  // namespace dh::game
