#pragma once
// The estimate of what the player earns per minute, per currency and in experience: a simulation of
// fishing trips from the base to the spawners the boat can handle, plus the mines' income. Offers
// sized in minutes of income read it. Runs every 300 frames, at frame count mod 300 = 200.
#include <cstdint>
#include <functional>
#include <memory>
#include <glm/vec3.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "ecs/entity.hpp"
#include "engine/scene/behaviour.hpp"
#include "game/state/currency.hpp"

namespace dh::ecs {
class World;
}

namespace dh::game {

class FishSpawnerProvider;

// Whether a complete path leads from one point of the sea to another. The sea's navigation mesh
// answers unless the helper is given its own (tests).
using PathQuery = std::function<bool(const glm::vec3& from, const glm::vec3& to)>;

class ResourceIncomeHelper : public BehaviourOf<ResourceIncomeHelper> {
 public:
  static constexpr int kEstimateFrames = 300;
  static constexpr int kEstimateFrame = 200;
  static constexpr int kTrips = 5;
  // A fish that needs more than this many times the boat's power is out of reach.
  static constexpr float kMaxHealthToPower = 120.0f;

  struct spawnerData {
    std::vector<Cost> cost;
    float exp = 0.0f;
    float partTime = 0.0f;
    float time = 0.0f;
    float normalCount = 0.0f;
    float lastCount = 0.0f;
    float lastSpawnTime = 0.0f;
    float fishingTime = 0.0f;
    float maxFishingTime = 0.0f;
    float size = 0.0f;
    glm::vec3 pos{0.0f};
    FishSpawnerProvider* provider = nullptr;
  };
  struct ExtensionResourceType {
    Currency::Type type = Currency::Type::Money;
    bool isExp = false;
  };

  static inline ResourceIncomeHelper* instance = nullptr;

  std::vector<Cost> cachedPrice;  // per minute, in the main wallet's order; empty until the first estimate
  float cachedExp = 0.0f;         // experience per minute
  float MinesKoef = 1.0f;
  // The balance simulation (a designers' tool, off in the game).
  bool botEnabled = false;
  float botTimeScale = 60.0f;
  std::int32_t botCountFrame = 50;
  float fakePlayTime = 0.0f;
  float fastPredictive = 0.0f;
  std::function<void()> onUpdate = [] {};
  // The path query; when empty, the sea's navigation mesh is asked.
  PathQuery pathQuery;

  ResourceIncomeHelper() = default;
  ResourceIncomeHelper(const ResourceIncomeHelper&) = default;
  ~ResourceIncomeHelper() override;
  void awake() override;
  void onDestroy() override;
  void update() override;

  // One estimate over the world's spawners and mines. False, with the results kept, when the world
  // has no base.
  bool Estimate(ecs::World& world);
  // The amount of one resource per minute that five trips over `data` earn (see the estimate).
  [[nodiscard]] static float simulate(std::vector<spawnerData>& data, ExtensionResourceType resource,
                                      const glm::vec3& base, float speed, float cargo, float balanceKoef);
  // A currency the player lacks for an upgrade that their money would otherwise buy, and whether
  // one was found (else Money).
  [[nodiscard]] std::pair<Currency::Type, bool> GetNeedableFish(ecs::World& world);
  // The estimate of one currency per minute (0 before the first estimate).
  [[nodiscard]] float perMinute(Currency::Type type) const;

  [[nodiscard]] static float GetRes(const std::vector<Cost>& cost, Currency::Type type);
  [[nodiscard]] static float GetExtRes(const spawnerData& data, ExtensionResourceType ext);

  // The factor on all mine income (1 without a helper).
  [[nodiscard]] static float minesKoef() { return instance != nullptr ? instance->MinesKoef : 1.0f; }
  // Play time as the mines' curves record it: the simulated time while the balance simulation
  // runs, else the play-time counter.
  [[nodiscard]] static float playTime();

  [[nodiscard]] const std::vector<spawnerData>& spawners() const { return data_; }
  [[nodiscard]] int estimates() const { return estimates_; }

  // An override of the A/B factor on the estimated resources (unset: the "TBalance" cohort's).
  static inline std::function<float()> balanceResourcesKoef;

  // One step of the balance simulation: an estimate, then `botTimeScale` seconds of it credited.
  void balanceStep(ecs::World& world);

 private:
  struct Filters;
  Filters& filters(ecs::World& world);
  std::shared_ptr<Filters> filters_;
  ecs::World* filtersWorld_ = nullptr;
  std::vector<spawnerData> data_;
  int estimates_ = 0;
};

}  // namespace dh::game
