/*
 * Exercises the life of scene objects: copied from a template or a live object, woken, updated
 * each frame and destroyed. Copies are checked on two sides, the object tree and the ECS world,
 * because an object with provider components also owns an entity whose component values must point
 * into the same copy. Destruction takes two steps, a request and a later flush, which the frame
 * loop makes by itself. The remaining tests drive behaviours, coroutine routines and engine parts
 * with fixed time steps, so that their counts can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "ecs/world.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "scene_fixture.hpp"

namespace dh {
namespace {

using test::TagComponent;
using test::TargetComponent;

// The template mixes references into itself (Bot, Bot/Hand) with one to the root Outside, so that
// a copy has both kinds: those to redirect and those to leave.
struct Fixture : test::SceneFixture {
  Fixture() {
    scenes.loadSceneFromText("t.json", R"({
      "objects": [{"name": "Pool"}, {"name": "Outside"}],
      "templates": [{"name": "Bot", "components": [
          {"type": "TargetProvider", "count": 2, "other": "Bot/Hand", "sound": "Bot/Hand", "list": ["Outside", "Bot"]},
          {"type": "Counting"}],
        "children": [{"name": "Hand", "position": [0, 0, 1], "components": [
          {"type": "SoundSource", "clip": "reel"}, {"type": "TagProvider", "value": 3}]}]}]
    })");
  }
};

TEST(Template, CopyHasItsOwnEntitiesAndReferencesIntoItself) {
  Fixture f;
  SceneObject* bot = f.graph.findTemplate("Bot");
  ASSERT_NE(bot, nullptr);
  // Counted once the scene is loaded, so only the copies add to it. Bot and Hand each carry a
  // provider, which makes 2 entities per copy and 4 for the two.
  std::size_t entities = f.world.entityCount();
  SceneObject& a =
      f.graph.instantiate(*bot, {5, 0, 0}, glm::quat(1, 0, 0, 0), &f.graph.find("Pool")->transform());
  SceneObject& b = f.graph.instantiate(*bot, {-5, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(f.world.entityCount(), entities + 4) << "two objects with providers per copy";
  EXPECT_NE(a.entity(), b.entity());
  // Both copies exist before these references are taken, so no entity is added to the world while
  // they are held.
  TargetComponent& ca = f.world.get<TargetComponent>(a.entity());
  TargetComponent& cb = f.world.get<TargetComponent>(b.entity());
  EXPECT_EQ(ca.count, 2);
  ca.count = 10;
  EXPECT_EQ(cb.count, 2) << "copies do not share component values";
  EXPECT_EQ(ca.other, a.find("Hand"));
  EXPECT_EQ(cb.other, b.find("Hand"));
  EXPECT_EQ(ca.sound, a.find("Hand")->part<SoundSource>());
  EXPECT_EQ(ca.transform, &a.transform()) << "validated on the template, redirected in the copy";
  // Stops the test on a wrong size, because the next lines index the list.
  ASSERT_EQ(ca.list.size(), 2u);
  EXPECT_EQ(ca.list[0], f.graph.find("Outside")) << "references outside the template stay";
  EXPECT_EQ(ca.list[1], &a);
  EXPECT_EQ(f.world.get<TagComponent>(a.find("Hand")->entity()).value, 3);
  // Placement: under the parent, at the world position; children keep their local pose.
  EXPECT_EQ(a.parent(), f.graph.find("Pool"));
  // The copy keeps the template's name, so it is found by path under its new parent.
  EXPECT_EQ(f.graph.find("Pool/Bot"), &a);
  // Hand sits at local (0, 0, 1) and the copy at (5, 0, 0) without rotation, which puts Hand at
  // (5, 0, 1) in the world.
  EXPECT_NEAR(a.find("Hand")->transform().position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(a.find("Hand")->transform().position().z, 1.0f, 1e-5f);
  // Behaviours of the copy are awake at once; the template's never run.
  EXPECT_EQ(a.behaviour<test::CountingBehaviour>()->awakes, 1);
  // Instantiating must wake the copy's behaviour and not the one it was copied from.
  EXPECT_EQ(bot->behaviour<test::CountingBehaviour>()->awakes, 0);
}

TEST(Template, CopyingALiveObjectCopiesItsCurrentState) {
  Fixture f;
  SceneObject& a = f.graph.instantiate(*f.graph.findTemplate("Bot"), {1, 0, 0}, glm::quat(1, 0, 0, 0));
  // The template's clip is still "reel", so "changed" can reach the second copy only from this
  // live object.
  a.find("Hand")->part<SoundSource>()->clip = "changed";
  SceneObject& copy = f.graph.instantiate(a);
  EXPECT_EQ(copy.find("Hand")->part<SoundSource>()->clip, "changed");
  // Redirecting also works when the source is a live object: the reference must name the new
  // copy's Hand, not the Hand of a.
  EXPECT_EQ(f.world.get<TargetComponent>(copy.entity()).other, copy.find("Hand"));
}

TEST(Destroy, HappensAtTheEndOfTheFrameWithChildrenAndEntities) {
  Fixture f;
  SceneObject& a = f.graph.instantiate(*f.graph.findTemplate("Bot"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  // Ids and entities are saved up front because a and its child must not be touched once the flush
  // has removed them.
  ObjectId id = a.id();
  ObjectId hand = a.find("Hand")->id();
  ecs::Entity e = a.entity();
  ecs::Entity handEntity = a.find("Hand")->entity();
  auto* counting = a.behaviour<test::CountingBehaviour>();
  int destroyed = 0;
  // The counter lives in the test, since the behaviour itself is gone by the time it is read. A
  // final value of 1 also shows that the repeated request destroys only once.
  counting->destroyedCounter = &destroyed;
  std::size_t before = f.graph.objectCount();
  f.graph.destroy(a);
  f.graph.destroy(a);  // twice is harmless
  EXPECT_TRUE(a.destroyPending());
  EXPECT_EQ(f.graph.get(id), &a) << "still there until the frame ends";
  EXPECT_TRUE(f.world.isAlive(e));
  f.graph.flushDestroyed();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(f.graph.get(id), nullptr);
  EXPECT_EQ(f.graph.get(hand), nullptr);
  EXPECT_FALSE(f.world.isAlive(e));
  EXPECT_FALSE(f.world.isAlive(handEntity));
  // Two objects go, Bot and its child Hand, although only Bot was named in the request.
  EXPECT_EQ(f.graph.objectCount(), before - 2);
  // A template cannot be destroyed by mistake.
  f.graph.destroy(*f.graph.findTemplate("Bot"));
  f.graph.flushDestroyed();
  EXPECT_NE(f.graph.findTemplate("Bot"), nullptr);
}

TEST(Destroy, InsideTheFrameLoopObjectsGoAfterTheSystemsRan) {
  Runtime runtime;
  SceneObject& o = runtime.graph().create("o");
  ObjectId id = o.id();
  runtime.graph().destroy(o);
  EXPECT_NE(runtime.graph().get(id), nullptr);
  // Nothing here calls flushDestroyed(), so the step has to do it.
  runtime.step();
  EXPECT_EQ(runtime.graph().get(id), nullptr);
}

TEST(Behaviour, StartsOnceWhenActiveAndUpdatesWhileActive) {
  SceneGraph graph;
  SceneObject& parent = graph.create("p");
  SceneObject& o = graph.create("o", &parent.transform());
  auto& b = o.addBehaviour<test::CountingBehaviour>();
  EXPECT_EQ(b.awakes, 1);
  // Only the parent is switched off; o keeps its own flag and must still be held back through the
  // hierarchy.
  parent.setActive(false);
  graph.updateBehaviours(0.016f);
  EXPECT_EQ(b.starts, 0);
  parent.setActive(true);
  graph.updateBehaviours(0.016f);
  // The first active update both starts and updates, the second only updates: one start, two
  // updates.
  graph.updateBehaviours(0.016f);
  EXPECT_EQ(b.starts, 1);
  EXPECT_EQ(b.updates, 2);
}

TEST(Routine, PausesForSecondsAndResumesOncePerFrame) {
  SceneGraph graph;
  SceneObject& o = graph.create("o");
  auto& b = o.addBehaviour<test::CountingBehaviour>();
  std::vector<int> marks;
  // The vector comes in as a parameter and not as a capture: a coroutine's frame keeps its
  // parameters, while captures stay in the lambda object. The vector itself must outlive the
  // routine.
  auto routine = [](std::vector<int>& out) -> Routine {
    out.push_back(0);
    co_await WaitForSeconds{0.016f};
    out.push_back(1);
    co_await NextFrame{};
    out.push_back(2);
  };
  b.startRoutine(routine(marks));
  EXPECT_EQ(marks, std::vector<int>({0})) << "runs at once up to its first pause";
  graph.updateBehaviours(0.01f);
  EXPECT_EQ(marks.size(), 1u);
  // The wait of 0.016 s is not over after 0.01 s but is after 0.02 s. NextFrame then holds back
  // the last mark until the third update.
  graph.updateBehaviours(0.01f);
  EXPECT_EQ(marks, std::vector<int>({0, 1}));
  graph.updateBehaviours(0.01f);
  EXPECT_EQ(marks, std::vector<int>({0, 1, 2}));
  EXPECT_FALSE(b.hasRoutines());
}

TEST(EngineParts, AnimatorParametersByNameAndHash) {
  Animator a;
  a.setFloat("Speed", 2.0f);
  a.setBool(Animator::stringToHash("Swim"), true);
  a.setTrigger("Catch");
  EXPECT_FLOAT_EQ(a.getFloat(Animator::stringToHash("Speed")), 2.0f);
  EXPECT_TRUE(a.getBool("Swim"));
  EXPECT_TRUE(a.isTriggerSet("Catch"));
  // Consuming reports the trigger and clears it, unlike isTriggerSet(), which leaves it set.
  EXPECT_TRUE(a.consumeTrigger(Animator::stringToHash("Catch")));
  EXPECT_FALSE(a.isTriggerSet("Catch"));
  EXPECT_EQ(Animator::stringToHash("Speed"), Animator::stringToHash("Speed"));
  EXPECT_NE(Animator::stringToHash("Speed"), Animator::stringToHash("speed"));
}

TEST(EngineParts, MaterialColoursByName) {
  Material m;
  // A colour that was never set reads as white instead of failing.
  EXPECT_EQ(m.getColor("_RimColor"), glm::vec4(1.0f));
  m.setColor("_RimColor", {1, 0, 0, 1});
  // The overload without a name writes "_Color" and must leave "_RimColor" as it was.
  m.setColor({0, 1, 0, 1});
  EXPECT_EQ(m.getColor("_RimColor"), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(m.getColor("_Color"), glm::vec4(0, 1, 0, 1));
  EXPECT_FALSE(m.hasProperty("_UnderlayColor"));
}

TEST(EngineParts, ParticlesEmitBurstsLiveAndDie) {
  SceneGraph graph;
  SceneObject& o = graph.create("fx");
  auto& e = o.addPart<ParticleEmitter>();
  e.startLifetime = 0.5f;
  e.duration = 0.5f;
  e.firstBurstCount = 5;
  e.emit(3);
  EXPECT_EQ(e.particleCount(), 3);
  // play() adds the first burst to the particles already alive: 3 + 5 = 8.
  e.play();
  EXPECT_TRUE(e.isPlaying());
  EXPECT_EQ(e.particleCount(), 8);
  // 40 steps of 1/60 s make about 0.67 s, past both the 0.5 s lifetime and the 0.5 s cycle.
  for (int i = 0; i < 40; ++i) graph.simulateParts(1.0f / 60.0f);
  EXPECT_EQ(e.particleCount(), 0) << "every particle outlived its lifetime";
  EXPECT_FALSE(e.isPlaying()) << "a one-shot cycle ends";
  e.rateOverTime = 60.0f;
  e.rateOverTimeMultiplier = 2.0f;
  e.looping = true;
  e.firstBurstCount = 0;
  e.play();
  // 15 steps make 0.25 s at 60 * 2 = 120 particles a second, so 30. None has reached the 0.5 s
  // lifetime yet, and the burst is off so as not to add to the count. The tolerance of 1 allows
  // for rounding in the time steps.
  for (int i = 0; i < 15; ++i) graph.simulateParts(1.0f / 60.0f);
  EXPECT_NEAR(e.particleCount(), 30, 1);
}

}  // namespace
}  // namespace dh
