/*
 * Fills the temperature grid from travel distances and maps temperatures to colours. Calculate
 * shares the cells among workers, each with its own sea, and CalculateDistance measures the way to
 * each cell; longer ways give lower degrees. NeighborsFilter can then fill cells whose value is
 * still close to 0, and PrintDebug draws the result. The free functions at the end turn a
 * temperature into a cold index and the index into a ramp colour.
 */
#include "game/winter/temperature_baker.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <glm/geometric.hpp>
#include <stdexcept>

#include "engine/core/log.hpp"

namespace dh::game {

namespace {
// Gates up to this level cost nothing beyond their distance; each level above adds kGateSurcharge.
constexpr int kFreeGateLevel = 8;
constexpr float kGateSurcharge = 250.0f;
}  // namespace

// Row density / 2 and column density / 2 lie exactly on surfacePosition. With cells of 1 unit and
// density 100, row 0, column 0 is 50 units towards smaller x and 50 towards larger z.
glm::vec3 TemperatureBaker::cellCentre(int row, int column) const {
  const int h = density / 2;
  return {surfacePosition.x + XPart() * static_cast<float>(column - h), surfacePosition.y,
          surfacePosition.z + YPart() * static_cast<float>(h - row)};
}

// `corners` is scratch space the caller keeps, so its memory is reused from cell to cell. Only the
// highest gate on the way counts, not the sum: 300 units through gates of level 9 and 10 give 300
// + 2 x 250 = 800.
float TemperatureBaker::CalculateDistance(const TemperatureBakeSea& sea, const glm::vec3& point,
                                          std::vector<glm::vec3>& corners) const {
  corners.clear();
  if (!sea.findPath(basePosition, point, corners)) return -1.0f;
  int gate = kFreeGateLevel;
  float length = 0.0f;
  // On our flat sea the walls stand at every height, so each ray runs along its segment.
  for (std::size_t k = 1; k < corners.size(); ++k) {
    length += glm::distance(corners[k - 1], corners[k]);
    const int level = sea.gateLevelHit(corners[k - 1], corners[k]);
    if (level > kFreeGateLevel) gate = std::max(gate, level);
  }
  return length + static_cast<float>(gate - kFreeGateLevel) * kGateSurcharge;
}

void TemperatureBaker::Calculate(std::span<const TemperatureBakeSea* const> seas,
                                 const glm::vec3& surfaceWorldPosition, const glm::vec3& surfaceLocalScale,
                                 const WorkRunner& run, const std::function<void(int done, int total)>& progress) {
  if (density <= 0) throw std::invalid_argument("density must be at least 1, not " + std::to_string(density));
  if (seas.empty()) throw std::invalid_argument("the bake needs a sea to measure the ways on");
  const std::size_t cellCount = static_cast<std::size_t>(density) * static_cast<std::size_t>(density);
  if (mode == TemperatureBakerMode::Add && temperatures.size() != cellCount)
    throw std::invalid_argument("add mode needs a grid of " + std::to_string(cellCount) + " cells (density " +
                                std::to_string(density) + "), the asset holds " +
                                std::to_string(temperatures.size()));
  if (mode == TemperatureBakerMode::Recalc) temperatures.assign(cellCount, 0.0f);
  // Must be set before the workers start, because XPart and YPart derive the cell size from
  // surfaceScale.
  surfacePosition = surfaceWorldPosition;
  surfaceScale = surfaceLocalScale;

  // Density 100 gives a = -50 and side = 100. Density 5 gives a = -2 and side = 4, so row 4 and
  // column 4 are not visited.
  const int a = -(density / 2);
  const int side = density / 2 - a;  // every row and column when density is even
  const int total = side * side;
  constexpr int kChunk = 16;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex progressMutex;
  int reported = 0;
  const auto work = [&](int worker) {
    const TemperatureBakeSea& sea = *seas[static_cast<std::size_t>(worker)];
    std::vector<glm::vec3> corners;
    // Each fetch_add hands a range of cells to one worker alone, so the writes to temperatures
    // need no lock. The vector must not be resized while workers run.
    for (int begin = next.fetch_add(kChunk); begin < total; begin = next.fetch_add(kChunk)) {
      const int end = std::min(total, begin + kChunk);
      for (int n = begin; n < end; ++n) {
        const int i = n / side;
        const int j = n % side;
        float& cell = temperatures[static_cast<std::size_t>(GetIdx(j, i))];
        if (mode == TemperatureBakerMode::Add && !(std::fabs(cell) < 1.0f)) continue;
        // The same place cellCentre(i, j) gives, so lookups find the value where it was measured.
        const glm::vec3 point(surfacePosition.x + XPart() * static_cast<float>(a + j), surfacePosition.y,
                              surfacePosition.z + YPart() * static_cast<float>(-a - i));
        // A distance of 800 becomes -80 degrees. An unreachable cell's -1 becomes 0.1, which is
        // below 1 in size, so Add mode and NeighborsFilter both treat it as unfilled.
        cell = CalculateDistance(sea, point, corners) * -0.1f;
      }
      const int now = done.fetch_add(end - begin) + (end - begin);
      if (progress) {
        // Workers finish their chunks in any order; the count heard only grows.
        const std::lock_guard lock(progressMutex);
        // A worker that counted 32 may get the lock after the one that counted 48; its older
        // number is dropped.
        if (now > reported) {
          reported = now;
          progress(now, total);
        }
      }
    }
  };
  const int workers = static_cast<int>(seas.size());
  if (run) {
    run(workers, work);
  } else {
    // Without a runner the first worker takes all the cells, and the others find the count used up
    // and return at once.
    for (int w = 0; w < workers; ++w) work(w);
  }
  log::message("Temperature map was successfully created");
  if (printDebug) log::message(PrintDebug());
}

void TemperatureBaker::NeighborsFilter() {
  // Results go into a copy while the old grid is read, so the visiting order does not matter and
  // filled values spread by one cell per call. A cell of 0.1 with neighbours -80, -75, 0.1 and 0
  // becomes -80.
  std::vector<float> next = temperatures;
  const int h = density / 2;
  for (int y = 0; y < 2 * h; ++y) {
    for (int x = 0; x < 2 * h; ++x) {
      const float value = GetSafeTemperatureFromIdx(x, y);
      if (!(std::fabs(value) < 1.0f)) continue;
      next[static_cast<std::size_t>(GetIdx(x, y))] =
          std::min({GetSafeTemperatureFromIdx(x + 1, y), GetSafeTemperatureFromIdx(x - 1, y),
                    GetSafeTemperatureFromIdx(x, y + 1), GetSafeTemperatureFromIdx(x, y - 1)});
    }
  }
  temperatures = std::move(next);
}

std::string TemperatureBaker::PrintDebug() const {
  std::string text;
  text.reserve(temperatures.size() * 3);
  for (int y = 0; y < density; ++y) {
    for (int x = 0; x < density; ++x) {
      const float value = GetSafeTemperatureFromIdx(x, y);
      // The whole-number division drops towards zero: -120 gives -2 + 1 = -1, and everything
      // between -50 and 50, apart from exactly -1, gives 1.
      const int v = value == -1.0f ? 0 : static_cast<int>(std::trunc(value)) / 50 + 1;
      text += std::to_string(v);
      text += ' ';
    }
    text += '\n';
  }
  return text;
}

// At -25 degrees, resistance 2, regen 0.1 and capacity 100 this is (1 / 2 - 0.1) x 60 / 100 =
// 0.24. A negative result means warming outweighs the cold. Resistance and capacity must not be 0.
float coldShareFilledPerMinute(float temperature, float heatResistance, float regen, float capacity) {
  return ((std::pow(2.0f, -temperature / 25.0f) - 1.0f) / heatResistance - regen) * 60.0f / capacity;
}

float coldIndex(float temperature, float heatResistance, float regen, float capacity) {
  // The floor keeps the logarithm defined when the share is zero or negative; the lowest index is
  // then about -9.97. A share of 0.25 gives -2.
  return std::log2(std::max(coldShareFilledPerMinute(temperature, heatResistance, regen, capacity), 0.001f));
}

glm::vec4 rampColor(std::span<const ColorStructTemperature> ramp, float index, glm::vec4 fallback) {
  if (ramp.empty()) return fallback;
  if (index < ramp.front().value) return ramp.front().color;
  for (std::size_t k = 0; k + 1 < ramp.size(); ++k) {
    const ColorStructTemperature& lo = ramp[k];
    const ColorStructTemperature& hi = ramp[k + 1];
    if (lo.value < index && index < hi.value) {
      const float t = (index - lo.value) / (hi.value - lo.value);
      return lo.color + (hi.color - lo.color) * t;
    }
  }
  return fallback;
}

}  // namespace dh::game
