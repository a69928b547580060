#pragma once
// The baked temperature map of the winter sea: a square grid of degrees over the sea, centred on the
// sea surface object as it stood when the grid was baked. The game only looks temperatures up
// (GetTemperature, every frame for the boat); the authoring operations that fill the grid (the bake,
// neighbour filling, the debug print) run in `deephaul tools bake-temperature`.
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <string>
#include <vector>

namespace dh::game {

// One point of the thermometer's colour ramp: a cold index (log2 of the share of the cold capacity
// that fills in a minute) and its colour.
struct ColorStructTemperature {
  float value = 0.0f;
  glm::vec4 color{1.0f};
};

// What the bake asks of the sea: a path over the navigation mesh and the gate walls a segment hits.
class TemperatureBakeSea {
 public:
  virtual ~TemperatureBakeSea() = default;
  // The corners of the path from `from` to `to` into `corners` (start first); false when the path
  // does not reach `to` (partial or invalid).
  virtual bool findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const = 0;
  // The required level of the gate owning the first collider on the "Walls" layer that the segment
  // from `from` to `to` hits; 0 when nothing is hit or what is hit belongs to no gate.
  [[nodiscard]] virtual int gateLevelHit(const glm::vec3& from, const glm::vec3& to) const = 0;
};

struct TemperatureBaker {
  enum class TemperatureBakerMode : std::int32_t { Recalc = 0, Add = 1 };

  std::vector<float> temperatures;  // density x density cells, row 0 (largest z) first; degrees
  glm::vec3 surfacePosition{0.0f};  // the grid's centre
  glm::vec3 surfaceScale{0.0f};     // the surface object's local scale at the bake
  glm::vec3 basePosition{0.0f};     // where every path starts (authoring only)
  std::int32_t density = 100;       // cells per side
  std::int32_t scaleFactor = 10;    // world units per unit of the surface's scale
  bool printDebug = false;
  TemperatureBakerMode mode = TemperatureBakerMode::Recalc;
  std::int32_t textureSize = 1000;  // side of the preview picture in pixels

  [[nodiscard]] float XPart() const {
    return surfaceScale.x * static_cast<float>(scaleFactor) / static_cast<float>(density);
  }
  [[nodiscard]] float YPart() const {
    return surfaceScale.z * static_cast<float>(scaleFactor) / static_cast<float>(density);
  }
  [[nodiscard]] int GetIdx(int x, int y) const { return x + y * density; }
  // The cell's value, 0 outside the grid.
  [[nodiscard]] float GetSafeTemperatureFromIdx(int x, int y) const {
    if (x < 0 || y < 0 || x >= density || y >= density) return 0.0f;
    return temperatures[static_cast<std::size_t>(GetIdx(x, y))];
  }

  // The temperature at a world position: the nearest cell (halves to the even cell), 0 outside the
  // grid. Constant time, allocates nothing.
  [[nodiscard]] float GetTemperature(const glm::vec3& position) const {
    const float qx = (position.x - surfacePosition.x) /
                     (surfaceScale.x * static_cast<float>(scaleFactor) / static_cast<float>(density));
    const float qz = (position.z - surfacePosition.z) /
                     (surfaceScale.z * static_cast<float>(scaleFactor) / static_cast<float>(density));
    // Far outside (and NaN, which an empty grid's zero cell size gives) reads 0 before it becomes
    // an integer.
    if (!(std::fabs(qx) < 1.0e6f && std::fabs(qz) < 1.0e6f)) return 0.0f;
    const int column = static_cast<int>(nearestEven(qx)) + density / 2;
    const int row = density / 2 - static_cast<int>(nearestEven(qz));
    if (column < 0 || column >= density || row < 0 || row >= density) return 0.0f;
    return temperatures[static_cast<std::size_t>(column + density * row)];
  }
  // The nearest integer, a half to the even one, for |q| below 2^22: adding and taking away
  // 1.5 x 2^23 leaves no fraction bits, and the float addition rounds halves to even.
  [[nodiscard]] static float nearestEven(float q) {
    constexpr float shift = 12582912.0f;
    return (q + shift) - shift;
  }

  // The world centre of the cell in `row`, `column`.
  [[nodiscard]] glm::vec3 cellCentre(int row, int column) const;

  // Travel distance from the base to `point`: the path's length plus 250 for each level by which the
  // highest gate the path crosses exceeds 8; -1 when no complete path reaches the point.
  [[nodiscard]] float CalculateDistance(const TemperatureBakeSea& sea, const glm::vec3& point,
                                        std::vector<glm::vec3>& corners) const;

  // The bake: in Recalc mode a fresh grid of density^2 cells, in Add mode only the cells whose
  // absolute value is below 1 are computed again. Each sea of `seas` is one worker's: `run` calls
  // work(w) once for every w below seas.size(), on any threads at once, and returns when all are
  // done; the workers take cells from a shared count, so the grid is the same on any number of them.
  // `progress`, when set, hears the cells done so far (from the workers' threads, one at a time).
  // Throws std::invalid_argument when Add mode finds a grid of another size, before any change.
  using WorkRunner = std::function<void(int workers, const std::function<void(int worker)>& work)>;
  void Calculate(std::span<const TemperatureBakeSea* const> seas, const glm::vec3& surfaceWorldPosition,
                 const glm::vec3& surfaceLocalScale, const WorkRunner& run = {},
                 const std::function<void(int done, int total)>& progress = {});

  // One pass: every cell with |value| < 1 takes the coldest of its four neighbours (0 outside).
  void NeighborsFilter();
  // The grid as rows of small integers, row 0 first (the shape of the field at a glance).
  [[nodiscard]] std::string PrintDebug() const;
  // Whether the grid holds exactly density^2 cells.
  [[nodiscard]] bool sizeMatches() const {
    return density > 0 && temperatures.size() == static_cast<std::size_t>(density) * static_cast<std::size_t>(density);
  }
};

// The share of the cold capacity C that fills in one minute at temperature t, for the heat
// resistance H and the warming R: ((2^(-t/25) - 1) / H - R) x 60 / C.
[[nodiscard]] float coldShareFilledPerMinute(float temperature, float heatResistance, float regen, float capacity);
// log2(max(share, 0.001)): where a temperature lies on the thermometer's colour ramp.
[[nodiscard]] float coldIndex(float temperature, float heatResistance, float regen, float capacity);

// The ramp's colour at a cold index: the first point's colour below the first point, the blend of
// the two points strictly around it; `fallback` anywhere else (exactly on a point, above the last).
[[nodiscard]] glm::vec4 rampColor(std::span<const ColorStructTemperature> ramp, float index, glm::vec4 fallback);

}  // namespace dh::game
