#pragma once
// The temperature map's bake over the real content, shared by `tools bake-temperature` and the
// bake's benchmark: the game started headless on a store in memory, the sea's ways on its mesh with
// every gate passable (one query a worker), the gate walls on the "Walls" layer.
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/memory_store.hpp"
#include "game/winter/temperature_asset.hpp"

namespace dh {
class Runtime;
namespace jobs {
class JobSystem;
}
}  // namespace dh

namespace dh::app {

// The game as `sim` starts it, until the boot loaders are done; UsageError when it does not load.
struct BakeSandbox {
  MemoryStore memory;
  std::unique_ptr<Runtime> runtime;

  explicit BakeSandbox(const std::filesystem::path& content);
  ~BakeSandbox();
  BakeSandbox(const BakeSandbox&) = delete;
  BakeSandbox& operator=(const BakeSandbox&) = delete;
};

// Bakes `asset` (its density and mode as set) in the running game on the job system's workers, each
// with its own query of the one mesh; returns how many worked. UsageError "BaseTransform is null" / "SurfaceTransform is
// null" when the asset's objects are not in the scene, std::invalid_argument from the bake itself.
int bakeTemperature(Runtime& runtime, game::TemperatureAsset& asset, jobs::JobSystem& jobs,
                       const std::function<void(int done, int total)>& progress = {});

}  // namespace dh::app
