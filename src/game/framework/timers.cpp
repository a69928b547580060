/*
 * Runs the game's countdown timers, which live either in global variables or as components on
 * entities. Each update TimerSystem hands the active variables, then the components, to countDown
 * with the frame's time and the current time scale. The variables' methods change the record in
 * place, and the system acts on the result in its next update. Both variable kinds turn into JSON
 * text and back through shared helpers, but the Timer form has an extra wrapping object.
 */
#include "game/framework/timers.hpp"

#include <algorithm>

#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"
#include "engine/core/culture.hpp"
#include "engine/core/number_text.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/state/saved_json.hpp"

namespace dh::game {

namespace {

namespace sj = saved_json;

// The invariant culture keeps the decimal separator the same whatever the player's language.
std::string number(float v) {
  return formatRoundTrip(v, Culture::invariant());
}
const char* flag(bool b) {
  return b ? "True" : "False";
}

// The timer fields both records share, in their saved order around the record's own flags.
template <class T>
void writeCommon(sj::Json& j, const T& t) {
  j["timeLeft"] = sj::fromFloat(t.timeLeft);
  j["timeTotal"] = sj::fromFloat(t.timeTotal);
  j["addValue"] = sj::fromFloat(t.addValue);
  j["decreaseMultiplier"] = sj::fromFloat(t.decreaseMultiplier);
  j["active"] = t.active;
  j["isUnscaledTime"] = t.isUnscaledTime;
  j["finished"] = t.finished;
}
// Counterpart of writeCommon: the keys must match it letter for letter, or text written there
// cannot be read back here.
template <class T>
void readCommon(const sj::Json& j, T& t) {
  t.timeLeft = sj::toFloat(sj::member(j, "timeLeft"), "timeLeft");
  t.timeTotal = sj::toFloat(sj::member(j, "timeTotal"), "timeTotal");
  t.addValue = sj::toFloat(sj::member(j, "addValue"), "addValue");
  t.decreaseMultiplier = sj::toFloat(sj::member(j, "decreaseMultiplier"), "decreaseMultiplier");
  t.active = sj::toBool(sj::member(j, "active"), "active");
  t.isUnscaledTime = sj::toBool(sj::member(j, "isUnscaledTime"), "isUnscaledTime");
  t.finished = sj::toBool(sj::member(j, "finished"), "finished");
}

// The scene's lists of timer variables for the timer system.
struct TimerSystemComponent {
  // Pointers to variables held elsewhere; a null entry is passed over by the system.
  std::vector<TimerVariable*> timers;
};

}  // namespace

std::string Timer::ToString() const {
  return "TimeTotal:" + number(timeTotal) + " TimeLeft:" + number(timeLeft) +
         " AddValue:" + number(addValue) + " DecMul:" + number(decreaseMultiplier) +
         " Active:" + flag(active) + " IsUnscaledTime:" + flag(isUnscaledTime) +
         " Finished:" + flag(finished) + " UseDDE:" + flag(UseDDE) + " DDEClassName:" + DDEClassName;
}

// Differs from Timer's text by the added LaunchTimer flag.
std::string TimerComponent::ToString() const {
  return "TimeTotal:" + number(timeTotal) + " TimeLeft:" + number(timeLeft) +
         " AddValue:" + number(addValue) + " DecMul:" + number(decreaseMultiplier) + " " +
         "Active:" + flag(active) + " IsUnscaledTime:" + flag(isUnscaledTime) +
         " Finished:" + flag(finished) + " LaunchTimer:" + flag(launchTimer) + " " +
         "UseDDE:" + flag(useDDE) + " DDEClassName:" + DDEClassName;
}

TimerVariable::TimerVariable(std::string name, std::string_view identifier, Timer initial, bool saved)
    : ecs::GlobalVariable<Timer>(std::move(name), identifier, std::move(initial), saved) {}

// Whole seconds from the caller become floats. The record is filled by position, so reordering
// Timer's fields would silently change what these values mean. The added time starts at 0, the
// remaining flags at false and the class name empty.
TimerVariable::TimerVariable(std::string name, std::string_view identifier, int timeLeft, int timeTotal,
                             float decreaseMultiplier, bool active, bool unscaled, bool saved)
    : TimerVariable(std::move(name), identifier,
                    Timer{static_cast<float>(timeLeft),
                          static_cast<float>(timeTotal),
                          0.0f,
                          decreaseMultiplier,
                          active,
                          unscaled,
                          false,
                          false,
                          {}},
                    saved) {}

// The record sits one level down, as {"value": {...}}, and fromText() unwraps the same level.
// Dropping the wrapper on one side alone would break texts already saved.
std::string TimerVariable::toText(const Timer& t) const {
  sj::Json value = sj::Json::object();
  writeCommon(value, t);
  value["UseDDE"] = t.UseDDE;
  value["DDEClassName"] = t.DDEClassName;
  sj::Json wrapper = sj::Json::object();
  wrapper["value"] = std::move(value);
  return sj::write(wrapper);
}

// Starts from a default Timer and overwrites its fields from the text, the shared ones first.
Timer TimerVariable::fromText(std::string_view text) const {
  const sj::Json wrapper = sj::parse(text);
  const sj::Json& j = sj::member(wrapper, "value");
  Timer t;
  readCommon(j, t);
  t.UseDDE = sj::toBool(sj::member(j, "UseDDE"), "UseDDE");
  t.DDEClassName = sj::toString(sj::member(j, "DDEClassName"), "DDEClassName");
  return t;
}

// A full restart from any state: with timeTotal 30 and timeLeft 4 it goes back to 30, even if the
// timer was paused or finished.
void TimerVariable::LaunchTimer() {
  Timer& t = mutableValue();
  t.timeLeft = t.timeTotal;
  t.finished = false;
  t.active = true;
}

// Just empties the time. active and finished stay as they are, so an active timer still reaches
// countDown in the next update, while a paused one stays untouched by the system.
void TimerVariable::StopTimer() {
  mutableValue().timeLeft = 0.0f;
}

// timeLeft is kept, so Continue() goes on from the same point; meanwhile TimerSystem skips the
// timer.
void TimerVariable::Pause() {
  mutableValue().active = false;
}

void TimerVariable::Continue() {
  mutableValue().active = true;
}

void TimerVariable::Add(float value) {
  Timer& t = mutableValue();
  // Added time reopens a finished timer but does not set active; an inactive one waits for
  // Continue() or LaunchTimer().
  if (t.finished) t.finished = false;
  // Capped at the total: 50 left of 60 plus 20 gives 60, not 70. There is no lower bound for a
  // negative value.
  t.timeLeft = std::min(t.timeTotal, t.timeLeft + value);
}

// Uses the step stored in the timer itself, so the amount can be set in the scene file.
void TimerVariable::Add() {
  Add(value().addValue);
}

void TimerVariable::Subtract(float value) {
  // No floor at zero here: 3 left minus 5 leaves -2.
  mutableValue().timeLeft -= value;
}

TimerComponentVariable::TimerComponentVariable(std::string name, std::string_view identifier,
                                               TimerComponent initial, bool saved)
    : ecs::GlobalVariable<TimerComponent>(std::move(name), identifier, std::move(initial), saved) {}

TimerComponentVariable::TimerComponentVariable(std::string name, std::string_view identifier, float timeLeft,
                                               float timeTotal, float decreaseMultiplier, bool active,
                                               bool unscaled, bool saved)
    : TimerComponentVariable(
          std::move(name), identifier,
          TimerComponent{
              timeLeft, timeTotal, 0.0f, decreaseMultiplier, active, unscaled, false, false, false, {}},
          saved) {}

// Written flat, without the "value" wrapper TimerVariable uses, so the two text forms are not
// interchangeable.
std::string TimerComponentVariable::toText(const TimerComponent& t) const {
  sj::Json j = sj::Json::object();
  writeCommon(j, t);
  j["launchTimer"] = t.launchTimer;
  j["useDDE"] = t.useDDE;
  j["DDEClassName"] = t.DDEClassName;
  return sj::write(j);
}

TimerComponent TimerComponentVariable::fromText(std::string_view text) const {
  const sj::Json j = sj::parse(text);
  TimerComponent t;
  readCommon(j, t);
  t.launchTimer = sj::toBool(sj::member(j, "launchTimer"), "launchTimer");
  t.useDDE = sj::toBool(sj::member(j, "useDDE"), "useDDE");
  t.DDEClassName = sj::toString(sj::member(j, "DDEClassName"), "DDEClassName");
  return t;
}

// Restarts at once, whereas the launchTimer flag on an entity's component waits for TimerSystem to
// act on it.
void TimerComponentVariable::LaunchTimer() {
  TimerComponent& t = mutableValue();
  t.timeLeft = t.timeTotal;
  t.finished = false;
  t.active = true;
}

void TimerSystem::onAwake() {
  components_ = world().filter().with<TimerComponent>().build();
  lists_ = world().filter().with<TimerSystemComponent>().build();
}

void TimerSystem::onUpdate(float deltaTime) {
  // Read once, so the timers of one update share the same scale. countDown gets it beside
  // deltaTime to treat scaled and unscaled timers.
  const float scale = time().timeScale;
  const auto advance = [&](TimerVariable* v) {
    // An idle timer is left untouched: a saved one is then not rewritten every frame.
    if (v == nullptr || !v->value().active) return;
    countDown(v->timer(), deltaTime, scale);
  };
  // The system's own list and the scene's lists are walked separately with no check for repeats,
  // so a variable should stand in just one of them: an active one listed twice is advanced twice a
  // frame.
  for (TimerVariable* v : timers) advance(v);
  for (ecs::Entity e : lists_)
    for (TimerVariable* v : world().get<TimerSystemComponent>(e).timers) advance(v);
  world().each<TimerComponent>(components_, [&](ecs::Entity, TimerComponent& c) {
    // Counting comes before the launch, so a timer launched in this update keeps its full time:
    // with timeTotal 10 it ends the frame at 10, not at 10 less the frame's time.
    countDown(c, deltaTime, scale);
    if (c.launchTimer) {
      c.finished = false;
      // Clearing the request makes it fire once; left set, the timer would be refilled every
      // update and never run down.
      c.launchTimer = false;
      c.active = true;
      c.timeLeft = c.timeTotal;
    }
  });
}

void registerTimerTypes(SceneTypes& types) {
  types.record<Timer>("Timer")
      .field("timeLeft", &Timer::timeLeft)
      .field("timeTotal", &Timer::timeTotal)
      .field("addValue", &Timer::addValue)
      .field("decreaseMultiplier", &Timer::decreaseMultiplier)
      .field("active", &Timer::active)
      .field("isUnscaledTime", &Timer::isUnscaledTime)
      .field("finished", &Timer::finished)
      .field("UseDDE", &Timer::UseDDE)
      .field("DDEClassName", &Timer::DDEClassName);
  types.provider<TimerComponent>("TimerProvider")
      .field("timeLeft", &TimerComponent::timeLeft)
      .field("timeTotal", &TimerComponent::timeTotal)
      .field("addValue", &TimerComponent::addValue)
      .field("decreaseMultiplier", &TimerComponent::decreaseMultiplier)
      .field("active", &TimerComponent::active)
      .field("isUnscaledTime", &TimerComponent::isUnscaledTime)
      .field("finished", &TimerComponent::finished)
      .field("launchTimer", &TimerComponent::launchTimer)
      .field("useDDE", &TimerComponent::useDDE)
      .field("DDEClassName", &TimerComponent::DDEClassName);
  types.provider<TimerSystemComponent>("TimerSystemTimers").field("timers", &TimerSystemComponent::timers);
  types.globalType("timer", typeid(TimerVariable),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     // Without a value in the scene file the variable begins as a default Timer.
                     // The push and pop bracket the read and must stay paired, so that the context
                     // stands on "value" just while it is read.
                     Timer initial;
                     if (value != nullptr) {
                       ctx.pushField("value");
                       readValue(*value, initial, ctx);
                       ctx.popField();
                     }
                     return std::make_unique<TimerVariable>(n, id, initial, saved);
                   });
  ecs::SystemRegistry::add<TimerSystem>("TimerSystem");
}

}  // namespace dh::game
