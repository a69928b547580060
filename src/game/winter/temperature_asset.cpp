/*
 * Converts the temperature map between JSON text and a TemperatureAsset, checking each member it
 * reads before the grid is used. The small readers throw Refused at the first fault, read puts the
 * asset together from them, and parseTemperatureAsset turns the exception into a message for its
 * caller. loadTemperatureAsset adds the file access and falls back to an empty map, so its caller
 * always gets an asset. temperatureAssetText writes the same members back out.
 */
#include "game/winter/temperature_asset.hpp"

#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

namespace dh::game {

namespace {
using Json = nlohmann::json;

// Large enough for any sea we author, small enough that a wrong number cannot ask for gigabytes.
constexpr int kMaxDensity = 2000;
constexpr int kMaxTextureSize = 8192;

// Carries a validation fault out of the nested readers; parseTemperatureAsset catches it, so it
// does not reach callers.
struct Refused {
  std::string fault;
};

// The returned pointer points into root and is valid only as long as root is. Null means an
// optional member is absent; a member that is present but holds JSON null still comes back as a
// value.
const Json* member(const Json& root, const char* name, bool required) {
  const auto at = root.find(name);
  if (at == root.end()) {
    if (required) throw Refused{fmt::format("{}: missing", name)};
    return nullptr;
  }
  return &*at;
}

int intMember(const Json& root, const char* name, int fallback, int min, int max) {
  const Json* v = member(root, name, false);
  if (v == nullptr) return fallback;
  if (!v->is_number_integer())
    throw Refused{fmt::format("{}: {} is not a whole number", name, json::describe(*v))};
  // The range is checked in 64 bits before narrowing, so 5000000000 is refused instead of wrapping
  // into a plausible int. A value written as 100.0 is already refused above, because it is parsed
  // as a floating-point number.
  const auto n = v->get<std::int64_t>();
  if (n < min || n > max) throw Refused{fmt::format("{}: {} is outside {} to {}", name, n, min, max)};
  return static_cast<int>(n);
}

float finite(const Json& v, const std::string& where) {
  if (!v.is_number()) throw Refused{fmt::format("{}: {} is not a number", where, json::describe(v))};
  const double d = v.get<double>();
  // The limit lies just under the largest float, about 3.4e38, so the cast below cannot overflow
  // to infinity. 1e39 is finite as a double but is refused here.
  if (!std::isfinite(d) || std::fabs(d) > 3.0e38) throw Refused{fmt::format("{}: {} is not a finite number", where, d)};
  return static_cast<float>(d);
}

glm::vec3 vecMember(const Json& root, const char* name) {
  const Json* v = member(root, name, true);
  if (!v->is_array() || v->size() != 3)
    throw Refused{fmt::format("{}: {} is not a list of three numbers", name, json::describe(*v))};
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) out[i] = finite((*v)[static_cast<std::size_t>(i)], fmt::format("{}[{}]", name, i));
  return out;
}

// A missing member and a JSON null both mean no text; any other kind is refused.
std::string textMember(const Json& root, const char* name) {
  const Json* v = member(root, name, false);
  if (v == nullptr || v->is_null()) return {};
  if (!v->is_string()) throw Refused{fmt::format("{}: {} is not a text", name, json::describe(*v))};
  return v->get<std::string>();
}

TemperatureAsset read(const Json& root) {
  if (!root.is_object()) throw Refused{fmt::format("the file holds {}, not an object", json::describe(root))};
  TemperatureAsset asset;
  TemperatureBaker& b = asset.baker;
  asset.baseTransform = textMember(root, "baseTransform");
  asset.surfaceTransform = textMember(root, "surfaceTransform");
  // Read before the cells, since their expected count depends on it. The minimum of 1 also matters
  // because the baker divides by density to get the cell size.
  b.density = intMember(root, "density", 100, 1, kMaxDensity);
  b.scaleFactor = intMember(root, "scaleFactor", 10, 1, 1000000);
  b.textureSize = intMember(root, "textureSize", 1000, 1, kMaxTextureSize);
  if (const Json* v = member(root, "printDebug", false)) {
    if (!v->is_boolean()) throw Refused{fmt::format("printDebug: {} is not true or false", json::describe(*v))};
    b.printDebug = v->get<bool>();
  }
  if (const Json* v = member(root, "mode", false)) {
    // A value that is not a string compares unequal to both names, so it ends in the refusal below
    // without a type check of its own. The names are case-sensitive.
    if (*v == "Recalc") {
      b.mode = TemperatureBaker::TemperatureBakerMode::Recalc;
    } else if (*v == "Add") {
      b.mode = TemperatureBaker::TemperatureBakerMode::Add;
    } else {
      throw Refused{fmt::format("mode: {} is neither \"Recalc\" nor \"Add\"", json::describe(*v))};
    }
  }
  b.surfacePosition = vecMember(root, "surfacePosition");
  b.surfaceScale = vecMember(root, "surfaceScale");
  const Json* cells = member(root, "temperatures", true);
  if (!cells->is_array()) throw Refused{fmt::format("temperatures: {} is not a list", json::describe(*cells))};
  // Multiplied as std::size_t; the largest density, 2000, needs 4000000 cells. Lookups index the
  // vector by density alone, so a shorter list must not get through.
  const std::size_t needed = static_cast<std::size_t>(b.density) * static_cast<std::size_t>(b.density);
  if (cells->size() != needed)
    throw Refused{fmt::format("temperatures: {} cells, density {} needs {}", cells->size(), b.density, needed)};
  b.temperatures.reserve(needed);
  for (std::size_t i = 0; i < needed; ++i) b.temperatures.push_back(finite((*cells)[i], fmt::format("temperatures[{}]", i)));
  return asset;
}

}  // namespace

// `fault` is written only on failure; on success it keeps whatever the caller had in it.
std::optional<TemperatureAsset> parseTemperatureAsset(std::string_view text, std::string& fault) {
  try {
    return read(json::parse(text, ""));
  } catch (const json::ParseError& e) {
    fault = e.reason();
  } catch (const Refused& r) {
    fault = r.fault;
  }
  return std::nullopt;
}

// Moving the parsed asset out avoids copying the grid. An unopened file and a refused text end in
// the same error line and the same empty map.
TemperatureAsset loadTemperatureAsset(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string fault;
  if (in) {
    std::ostringstream all;
    all << in.rdbuf();
    if (auto asset = parseTemperatureAsset(all.str(), fault)) return std::move(*asset);
  } else {
    fault = "cannot be read";
  }
  log::error("temperature map {}: {}; the winter sea reads 0 degrees everywhere", file.string(), fault);
  TemperatureAsset empty;
  empty.baker.density = 0;  // no cell: every lookup falls outside the grid
  return empty;
}

// Names go through Json::dump, which quotes and escapes them. Floats use fmt's default form, the
// shortest that reads back to the same value. basePosition is not written, and read does not set
// it.
std::string temperatureAssetText(const TemperatureAsset& asset) {
  const TemperatureBaker& b = asset.baker;
  const auto vec = [](const glm::vec3& v) { return fmt::format("[{}, {}, {}]", v.x, v.y, v.z); };
  std::string out = "{\n";
  out += fmt::format("  \"baseTransform\": {},\n  \"surfaceTransform\": {},\n", Json(asset.baseTransform).dump(),
                     Json(asset.surfaceTransform).dump());
  out += fmt::format("  \"density\": {},\n  \"scaleFactor\": {},\n  \"mode\": \"{}\",\n  \"printDebug\": {},\n",
                     b.density, b.scaleFactor,
                     b.mode == TemperatureBaker::TemperatureBakerMode::Add ? "Add" : "Recalc", b.printDebug);
  out += fmt::format("  \"textureSize\": {},\n  \"surfacePosition\": {},\n  \"surfaceScale\": {},\n", b.textureSize,
                     vec(b.surfacePosition), vec(b.surfaceScale));
  out += "  \"temperatures\": [";
  // An empty map has density 0; a row length of 1 keeps the modulo below from dividing by zero.
  const std::size_t row = b.density > 0 ? static_cast<std::size_t>(b.density) : 1;
  for (std::size_t i = 0; i < b.temperatures.size(); ++i) {
    if (i % row == 0) out += "\n    ";
    out += fmt::format("{}", b.temperatures[i]);
    // The last cell of a row gets a bare comma because a line break follows, and the last cell of
    // all gets none, as JSON allows no trailing comma. With density 3, cells 0 and 1 are followed
    // by ", ", cell 2 by "," and cell 8 by nothing.
    if (i + 1 < b.temperatures.size()) out += i % row + 1 == row ? "," : ", ";
  }
  out += "\n  ]\n}\n";
  return out;
}

}  // namespace dh::game
