/*
 * Owns the world, scene graph, scene manager and physics and drives them one frame at a time.
 * Callers reach frame directly or through frameReal, and the order of calls there decides which
 * changes each stage sees. Time, tweens, random numbers and the store are reached through global
 * accessors, so constructing a runtime also resets the clock and reseeds the shared random source.
 */
#include "engine/scene/runtime.hpp"

#include <algorithm>

#include "engine/core/key_value_store.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/tween_manager.hpp"

namespace dh {

namespace {
bool& splashFlag() {
  static bool finished = true;
  return finished;
}
}  // namespace

bool splashScreenFinished() {
  return splashFlag();
}
void setSplashScreenFinished(bool finished) {
  splashFlag() = finished;
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
  graph_ = std::make_unique<SceneGraph>(&world_);
  scenes_ = std::make_unique<SceneManager>(*graph_, &world_, options_.contentDirectory);
  graph_->setSceneManager(scenes_.get());
  physics_ = std::make_unique<ScenePhysics>(*graph_);
  Random::shared().reseed(options_.seed);
  time().reset();
}

Runtime::~Runtime() {
  // Scenes and physics were built on the graph, so they go before it; world_, a member, outlives
  // all three.
  scenes_.reset();
  physics_.reset();
  graph_.reset();
}

void Runtime::frameReal(double realSeconds) {
  // After a 0.5 s stall the default limit yields 0.1 s of game time, while real time stays 0.5.
  double clamped = std::clamp(realSeconds, 0.0, static_cast<double>(options_.maxFrameTime));
  frame(clamped, realSeconds);
}

void Runtime::frame(double gameSeconds, double realSeconds) {
  Time& t = time();
  t.advance(gameSeconds, realSeconds);
  if (onInput) onInput();
  tween::tweens().update(t.deltaTime, t.unscaledDeltaTime);

  scenes_->update();
  // Before the game's code, so that it sees this frame's contacts and poses (trigger callbacks may
  // change entities: commit them).
  physics_->step(t.deltaTime);
  world_.commit();
  graph_->updateBehaviours(t.deltaTime);
  world_.update(t.deltaTime);

  graph_->simulateParts(t.deltaTime);
  graph_->flushDestroyed();
  world_.commit();

  store().endFrame();
  if (onCommit) onCommit();
  if (onRender) onRender();
  ++frames_;
}

void Runtime::quit() {
  store().sync();
  if (onCommit) onCommit();
}

}  // namespace dh
