/*
 * Takes one entity through a system's update in a small world and also instantiates the global
 * variable, signal and component provider templates.
 */
#include <gtest/gtest.h>

#include "ecs/ecs.hpp"

namespace dh::ecs {
namespace {
struct Pos { float x = 0; };
struct Tag {};
struct Sys : System {
  explicit Sys(World& w) : f(w.filter().with<Pos>().without<Tag>().build()) {}
  void onUpdate(float) override { for (Entity e : f) world().get<Pos>(e).x += 1; }
  Filter f;
};
TEST(EcsSmoke, Compiles) {
  World w;
  Entity e = w.create();
  w.add<Pos>(e, {1});
  auto& s = w.addSystem<Sys>();
  auto& v = w.globals().create<GlobalVariable<int>>("v", "0123456789abcdef0123456789abcdef", 3);
  auto& ev = w.globals().create<GlobalSignal>("s");
  ev.publish();
  v.setValue(4);
  w.update(0.1f);
  EXPECT_EQ(s.f.size(), 1u);
  // The position starts at 1 and the single update adds 1.
  EXPECT_EQ(w.get<Pos>(e).x, 2);
  ComponentProvider<Pos> p;
  p.provide(w, w.create());
}
}  // namespace
}  // namespace dh::ecs
