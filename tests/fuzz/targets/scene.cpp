// A scene file through the game's real loader and type registry, then two frames of the result.
#include <string_view>

#include "engine/core/key_value_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_error.hpp"
#include "fuzz_targets.hpp"

namespace dh::fuzz {

void fuzzScene(const std::uint8_t* data, std::size_t size) {
  prepare();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Runtime runtime;
  try {
    runtime.scenes().loadSceneFromText("fuzz.json", text);
  } catch (const SceneLoadError&) {
    return;
  }
  runtime.step();
  runtime.step();
  store().deleteAll();
}

}  // namespace dh::fuzz
