/*
 * Turns a fish record into JSON and back. Both directions walk the same field list, and for each
 * field overload resolution picks the toJson or fromJson that fits its type, so a new field type
 * needs one of each. Entity ids are kept, but scene references come back empty and timers keep
 * only their cooldown. The readers pass a path along, so that an error can name the place in the
 * data.
 */
#include "game/fish/fish_saved_form.hpp"

#include <string>

#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/fish/fish_provider.hpp"

namespace dh::game {

namespace {

namespace sj = saved_json;
using sj::Json;

// The one list of saved fields, walked by both the writer and the reader.
template <class Fish, class Field>
void forEachSavedField(Fish& f, Field&& field) {
  // The name is the JSON key, so after a rename, records saved under the old name give the default
  // for that field. Fish is const for the writer and mutable for the reader.
  field("transform", f.transform);
  field("entityProvider", f.entityProvider);
  field("infoBlockPrefab", f.infoBlockPrefab);
  field("goldGlow", f.goldGlow);
  field("catchedEffect", f.catchedEffect);
  field("deathVFX", f.deathVFX);
  field("health", f.health);
  field("normalState", f.normalState);
  field("activeState", f.activeState);
  field("baseCost", f.baseCost);
  field("cost", f.cost);
  field("size", f.size);
  field("exp", f.exp);
  field("minTimeCatching", f.minTimeCatching);
  field("alwaysMoving", f.alwaysMoving);
  field("priority", f.priority);
  field("fFishSpeed", f.fFishSpeed);
  field("FishDeadColor", f.FishDeadColor);
  field("FishAliveColor", f.FishAliveColor);
  field("FishClass", f.FishClass);
  field("picture", f.picture);
  field("type", f.type);
  field("behaviorType", f.behaviorType);
  field("addInCollection", f.addInCollection);
  field("fishName", f.fishName);
  field("damage", f.damage);
  field("detectionRadius", f.detectionRadius);
  field("priceBoosted", f.priceBoosted);
  field("spawnerEntity", f.spawnerEntity);
  field("spawnerPosition", f.spawnerPosition);
  field("spawnerMaxPatrolArea", f.spawnerMaxPatrolArea);
  field("healthBarEntity", f.healthBarEntity);
  field("targetedRods", f.targetedRods);
  field("currentHealth", f.currentHealth);
  field("calmTimer", f.calmTimer);
  field("activeStateTimer", f.activeStateTimer);
  field("attackTimer", f.attackTimer);
  field("additionalSpeedPerSec", f.additionalSpeedPerSec);
  field("position", f.position);
  field("currentVelocity", f.currentVelocity);
  field("targetPoint", f.targetPoint);
  field("multAcceleration", f.multAcceleration);
  field("forceBackHome", f.forceBackHome);
  field("isClose", f.isClose);
  field("season", f.season);
  field("moveIdx", f.moveIdx);
  field("doubleExp", f.doubleExp);
}

Json toJson(float v) {
  return sj::fromFloat(v);
}
Json toJson(std::int32_t v) {
  return v;
}
// A pointer also converts to bool, so a pointer field needs its own overload below; without one it
// could be written here as true or false.
Json toJson(bool v) {
  return v;
}
Json toJson(const std::string& v) {
  return v;
}
Json toJson(const glm::vec3& v) {
  return sj::fromVec3(v);
}
Json toJson(const Color& v) {
  return sj::fromColor(v);
}
// Scene references are written as the object's number in this run (0: none); nothing reads them back.
Json reference(const SceneObject* o) {
  // The added 1 keeps the object with index 0, written as 1, apart from a null reference, written
  // as 0.
  return Json{{"instanceID", o != nullptr ? static_cast<std::int32_t>(o->id().index) + 1 : 0}};
}
Json toJson(const SceneObject* o) {
  return reference(o);
}
Json toJson(const Transform* t) {
  return reference(t != nullptr ? &t->object() : nullptr);
}
Json toJson(const FishProvider* p) {
  return reference(p != nullptr ? &p->object() : nullptr);
}
Json toJson(const ParticleEmitter* e) {
  return reference(e != nullptr ? &e->object() : nullptr);
}
Json toJson(const Template& t) {
  return reference(t.root);
}
// Unlike a scene reference, the id is taken over again on reading, as a 64-bit number.
Json toJson(const EntityRef& r) {
  return Json{{"id", r.id}};
}
Json toJson(const FishMovementConfig& c) {
  Json j = Json::object();
  j["speed"] = sj::fromFloat(c.speed);
  j["acceleration"] = sj::fromFloat(c.acceleration);
  return j;
}
// The countdown's time left is not saved: a read-back timer is stopped.
Json toJson(const TimerAction& t) {
  Json j = Json::object();
  j["cooldown"] = sj::fromFloat(t.cooldown);
  return j;
}
Json toJson(const Cost& c) {
  Json j = Json::object();
  j["type"] = static_cast<std::int32_t>(c.type);
  j["value"] = sj::fromFloat(c.value);
  return j;
}
// Enums are stored by number, so giving an enumerator another value changes what saved records
// mean.
template <class E>
requires std::is_enum_v<E> Json toJson(E e) {
  return static_cast<std::int32_t>(e);
}
// The call for an item is looked up from here, so the overloads for element types have to stand
// above this template.
template <class T>
Json toJson(const std::vector<T>& list) {
  Json j = Json::array();
  for (const T& item : list) j.push_back(toJson(item));
  return j;
}

void fromJson(const Json& j, const std::string& at, float& v) {
  v = sj::toFloat(j, at);
}
void fromJson(const Json& j, const std::string& at, std::int32_t& v) {
  v = sj::toInt(j, at);
}
void fromJson(const Json& j, const std::string& at, bool& v) {
  v = sj::toBool(j, at);
}
void fromJson(const Json& j, const std::string& at, std::string& v) {
  v = sj::toString(j, at);
}
void fromJson(const Json& j, const std::string& at, glm::vec3& v) {
  v = sj::toVec3(j, at);
}
void fromJson(const Json& j, const std::string& at, Color& v) {
  v = sj::toColor(j, at);
}
// A reference from an earlier run means nothing in this one: checked for its form, read back empty.
void checkReference(const Json& j, const std::string& at) {
  static_cast<void>(sj::toInt(sj::member(j, "instanceID"), at + ".instanceID"));
}
// Takes a pointer to any type: once the reference has passed the check, p is null, whatever it
// held before.
template <class P>
void fromJson(const Json& j, const std::string& at, P*& p) {
  checkReference(j, at);
  p = nullptr;
}
void fromJson(const Json& j, const std::string& at, Template& t) {
  checkReference(j, at);
  t = {};
}
void fromJson(const Json& j, const std::string& at, EntityRef& r) {
  r.id = sj::toInt64(sj::member(j, "id"), at + ".id");
}
void fromJson(const Json& j, const std::string& at, FishMovementConfig& c) {
  c.speed = sj::toFloat(sj::member(j, "speed"), at + ".speed");
  c.acceleration = sj::toFloat(sj::member(j, "acceleration"), at + ".acceleration");
}
// Assigning a new timer replaces its whole state, so a countdown already running in t does not
// survive.
void fromJson(const Json& j, const std::string& at, TimerAction& t) {
  t = TimerAction(sj::toFloat(sj::member(j, "cooldown"), at + ".cooldown"));
}
void fromJson(const Json& j, const std::string& at, Cost& c) {
  c.type = sj::toEnum<Currency::Type>(sj::member(j, "type"), at + ".type");
  c.value = sj::toFloat(sj::member(j, "value"), at + ".value");
}
template <class E>
requires std::is_enum_v<E>
void fromJson(const Json& j, const std::string& at, E& e) {
  e = sj::toEnum<E>(j, at);
}
// The array check comes before the clear, so a value of the wrong kind leaves the list as it was,
// while a bad item throws with the items before it already added. The third item of "fish.x" gets
// the path "fish.x[2]".
template <class T>
void fromJson(const Json& j, const std::string& at, std::vector<T>& list) {
  if (!j.is_array()) throw sj::FormError(at + ": expected an array");
  list.clear();
  list.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    T item{};
    fromJson(j[i], at + "[" + std::to_string(i) + "]", item);
    list.push_back(std::move(item));
  }
}

}  // namespace

// Every listed field gets a key, null references included, which are written with instanceID 0.
Json fishToJson(const FishComponent& fish) {
  Json j = Json::object();
  forEachSavedField(fish, [&](const char* name, const auto& value) { j[name] = toJson(value); });
  return j;
}

// A missing key keeps the default that FishComponent gives the field, and keys outside the list
// are ignored, so records with fewer or more fields can still be read. The fish is a local object,
// so an exception from a converter hands no half-read record to the caller.
FishComponent fishFromJson(const Json& json, std::string_view at) {
  if (!json.is_object()) throw sj::FormError(std::string(at) + ": expected an object");
  FishComponent fish;
  forEachSavedField(fish, [&](const char* name, auto& value) {
    auto it = json.find(name);
    if (it != json.end()) fromJson(*it, std::string(at) + "." + name, value);
  });
  return fish;
}

}  // namespace dh::game
