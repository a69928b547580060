#pragma once
// A runtime with the presentation framework's scene types, a scene loaded from text and the frames
// stepped one by one. Systems added before the scene run before the scene's systems, those added
// after it run after them.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ecs/world.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/widget.hpp"
#include "game/framework/framework_types.hpp"
#include "game/framework/translator.hpp"

namespace dh::game::test {

inline void registerOnce() {
  static const bool done = [] {
    registerFrameworkTypes(SceneTypes::shared());
    return true;
  }();
  static_cast<void>(done);
}

struct FrameworkScene {
  std::unique_ptr<Runtime> runtime;

  explicit FrameworkScene(RuntimeOptions options = {}) {
    registerOnce();
    Translator::Reset();
    runtime = std::make_unique<Runtime>(std::move(options));
  }
  ~FrameworkScene() { Translator::Reset(); }
  FrameworkScene(const FrameworkScene&) = delete;
  FrameworkScene& operator=(const FrameworkScene&) = delete;

  ecs::World& world() { return runtime->world(); }
  void load(std::string_view json, std::string_view label = "ui.json") {
    static_cast<void>(runtime->scenes().loadSceneFromText(label, json));
  }
  void frame() { runtime->step(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  SceneObject& object(std::string_view path) {
    SceneObject* o = runtime->graph().find(path);
    if (o == nullptr) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  ui::Widget& widget(std::string_view path) {
    auto* part = object(path).part<WidgetPart>();
    if (part == nullptr || part->widget() == nullptr)
      throw std::runtime_error("no widget " + std::string(path));
    return *part->widget();
  }
  template <class G>
  G& global(std::string_view name) {
    auto* g = dynamic_cast<G*>(world().globals().findByName(name));
    if (g == nullptr) throw std::runtime_error("no global " + std::string(name));
    return *g;
  }
};

}  // namespace dh::game::test
