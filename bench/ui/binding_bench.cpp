// The binding's frame: 1,000 text widgets bound to 100 float globals (ten each), every global
// published in the frame; the binder system and the five default update systems write them all.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"
#include "ecs/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/framework/binding.hpp"

namespace {

using namespace dh;

constexpr int kGlobals = 100;
constexpr int kWidgets = 1000;

// Publishes a new value on every global at the start of the frame, as the game's systems would.
class Publisher : public ecs::System {
 public:
  explicit Publisher(std::vector<ecs::GlobalVariable<float>*> globals) : globals_(std::move(globals)) {}
  void onUpdate(float) override {
    ++round_;
    for (std::size_t i = 0; i < globals_.size(); ++i)
      globals_[i]->setValue(static_cast<float>(round_ % 1000) + static_cast<float>(i) * 0.5f);
  }

 private:
  std::vector<ecs::GlobalVariable<float>*> globals_;
  int round_ = 0;
};

void bindingFrame(benchmark::State& state) {
  ecs::World world;
  ui::Canvas canvas;
  std::vector<ecs::GlobalVariable<float>*> globals;
  for (int g = 0; g < kGlobals; ++g)
    globals.push_back(
        &world.globals().create<ecs::GlobalVariable<float>>("amount" + std::to_string(g), "", 0.0f));
  for (int i = 0; i < kWidgets; ++i) {
    ui::Widget& w = canvas.root().addChild("Text" + std::to_string(i));
    w.addText();
    const ecs::Entity e = world.create();
    world.add<game::BinderComponent>(e,
                                     game::BinderComponent{game::firstBindable(&w), globals[i % kGlobals]});
  }
  world.addSystem<Publisher>(globals);
  world.addSystem<game::BinderSystem>();
  world.addSystem<game::DefaultUpdateRichTextLabelSystem>();
  world.addSystem<game::DefaultUpdateTextSystem>();
  world.addSystem<game::DefaultUpdateSliderSystem>();
  world.addSystem<game::DefaultUpdateImageFillAmountSystem>();
  world.addSystem<game::DefaultUpdateImageSystem>();
  world.update(1.0f / 60.0f);                               // registers every binder
  for (int i = 0; i < 10; ++i) world.update(1.0f / 60.0f);  // steady state: strings at their size
  for (auto _ : state) {
    world.update(1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
  const ui::Text* last = canvas.root().findChild("Text999")->text();
  if (last == nullptr || last->text.empty()) state.SkipWithError("the widgets were not written");
}
BENCHMARK(bindingFrame)->Name("ui/binding_1000")->Unit(benchmark::kMicrosecond);

}  // namespace
