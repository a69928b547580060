/*
 * Turns scene JSON into values in C++ objects, driven by a registry of parts, records,
 * enumerations and global kinds. The registry's constructor pairs JSON keys with member pointers;
 * readFields then walks a JSON object, finds the field for a key and lets that field's reader
 * write into the part, while readEnum and readRecord go back to the registry through the
 * ReadContext to look up names and nested fields by C++ type. The context also carries the path of
 * the field being read, pushed before a value is read and popped after it. Errors leave by
 * exception from ReadContext::fail, so the code after a failed check relies on it not returning. A
 * separate remap pass goes over the same field tables to change object references.
 */
#include "engine/scene/scene_types.hpp"

#include <cmath>
#include <cstdlib>

#include "ecs/global_variable.hpp"
#include "engine/core/json.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/line_renderer.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/nav_agent.hpp"
#include "engine/scene/nav_surface.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/visual.hpp"

namespace dh {

namespace fields {

std::string describe(const nlohmann::json& value) {
  return json::describe(value);
}

// Does not return: it either throws or aborts, so callers use the value straight after their type
// check without an else branch.
void expected(const ReadContext& ctx, std::string_view what, const nlohmann::json& found) {
  ctx.fail("expected " + std::string(what) + ", found " + describe(found));
  std::abort();  // fail() throws; this keeps the compiler sure of it
}

// Reads a JSON number, whole or fractional, as a float.
float readFloat(const nlohmann::json& j, ReadContext& ctx) {
  if (!j.is_number()) expected(ctx, "a number", j);
  double d = j.get<double>();
  // The test is made after narrowing because a double can be finite and still not fit a float:
  // 1e39 is a fine double but becomes infinity as a float, whose largest value is about 3.4e38.
  if (!std::isfinite(static_cast<float>(d)))
    ctx.fail("the number " + json::shortText(j) + " is out of range");
  return static_cast<float>(d);
}

// Accepts a hex string, an array of three numbers, or whatever readVec<4> takes. "#ff8000" has 7
// characters, so hex(1) gives 255/255 = 1, hex(3) gives 128/255, about 0.502, hex(5) gives 0, and
// alpha becomes 1. Array components are taken as they are, with no clamping to 0..1.
glm::vec4 readColor(const nlohmann::json& j, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // Call only once `ok` is known to be true: std::stoi throws its own exception on text that is
    // not hex, and that would carry no field path.
    auto hex = [&](std::size_t at) {
      return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    // The length is tested first, so s[0] is not read from an empty string; the search for a
    // foreign character starts at 1 to step over the '#'.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) expected(ctx, "a colour \"#rrggbb\" or \"#rrggbbaa\"", j);
    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
  }
  // Three numbers mean an opaque colour. An array of another length, or one holding something
  // other than numbers, falls through to readVec<4>.
  if (j.is_array() && j.size() == 3 && std::all_of(j.begin(), j.end(), [](auto& e) { return e.is_number(); }))
    return {readFloat(j[0], ctx), readFloat(j[1], ctx), readFloat(j[2], ctx), 1.0f};
  return readVec<4>(j, ctx);
}

// Returns a reference that is never null: a path that resolves to nothing ends in fail(), which
// throws before the dereference.
SceneObject& readObject(const nlohmann::json& j, ReadContext& ctx) {
  if (!j.is_string()) expected(ctx, "an object path", j);
  SceneObject* o = ctx.resolveObject(j.get_ref<const std::string&>());
  if (o == nullptr) ctx.fail("no object at path \"" + j.get<std::string>() + "\"");
  return *o;
}

// Looks the name up among the values registered for the C++ type and returns the matching one as
// an int. The match is exact, so "Box" does not find "box".
int readEnum(const nlohmann::json& j, std::type_index type, ReadContext& ctx) {
  const SceneTypes::EnumType* e = ctx.types().enumeration(type);
  if (e == nullptr) ctx.fail("this field's enumeration is not registered");
  if (!j.is_string()) expected(ctx, "a name of " + e->name, j);
  const std::string& name = j.get_ref<const std::string&>();
  for (const auto& [n, v] : e->values)
    if (n == name) return v;
  // Gathers the permitted names only once the lookup has failed. The separator goes before a name
  // when the list already has one, so circle and box give "circle, box" with no stray comma.
  std::string names;
  for (const auto& [n, v] : e->values) names += (names.empty() ? "" : ", ") + n;
  ctx.fail("\"" + name + "\" is not a " + e->name + " (one of: " + names + ")");
  // Not reached, since fail() throws; it only gives the function a return value on this path.
  return 0;
}

// Writes only the fields whose keys are present, so a field left out keeps the value `target`
// already had. The pointer carries no type of its own: `target` must really point to an object of
// `type`, because the field readers are chosen by `type` alone.
void readRecord(const nlohmann::json& j, void* target, std::type_index type, ReadContext& ctx) {
  const RecordType* r = ctx.types().record(type);
  if (r == nullptr) ctx.fail("this field's record type is not registered");
  if (!j.is_object()) expected(ctx, "an object with the fields of " + r->name, j);
  for (const auto& [key, value] : j.items()) {
    const FieldInfo* f = nullptr;
    for (const FieldInfo& candidate : r->fields)
      if (candidate.name == key) f = &candidate;
    // Pushed before the null test, so that an unknown key is itself on the path when the failure
    // is raised.
    ctx.pushField("." + key);
    if (f == nullptr) ctx.fail("unknown field of " + r->name);
    f->read(target, value, ctx);
    ctx.popField();
  }
}

// Does nothing, without an error, when the map has no registry, the type is no registered record,
// or the record is not marked as holding references. Fields without a remap function are passed
// over.
void remapRecord(void* target, std::type_index type, const RefMap& map) {
  if (map.types == nullptr) return;
  const RecordType* r = map.types->record(type);
  if (r == nullptr || !r->remapsReferences) return;
  for (const FieldInfo& f : r->fields)
    if (f.remap) f.remap(target, map);
}

// A name for messages; an unregistered type gets a general phrase, so the caller has no null to
// handle.
std::string typeLabel(const SceneTypes& types, std::type_index type) {
  const SceneType* t = types.find(type);
  return t != nullptr ? t->name : std::string("component of that type");
}

}  // namespace fields

// Registers a type under both its name and its C++ type and returns the entry for the caller to
// fill in. Adding a name again replaces its entry, so references and pointers to the earlier entry
// must not be used afterwards.
SceneType& SceneTypes::add(std::string name, std::type_index type, SceneType::Kind kind) {
  auto t = std::make_unique<SceneType>();
  t->name = name;
  t->type = type;
  t->kind = kind;
  // Taken before the pointer is moved into the map; the SceneType itself stays where it is on the
  // heap, so the reference remains good.
  SceneType& ref = *t;
  // byType_ holds plain pointers into the entries byName_ owns. If a name moves from type A to
  // type B, the assignment below destroys A's entry, and without this erase byType_ would still
  // point at it.
  if (auto old = byName_.find(name); old != byName_.end()) byType_.erase(old->second->type);
  byName_[std::move(name)] = std::move(t);
  byType_[type] = &ref;
  return ref;
}

// Null when the name is unknown. The registry keeps ownership, and the pointer lasts until the
// same name is added again.
const SceneType* SceneTypes::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it != byName_.end() ? it->second.get() : nullptr;
}
const SceneType* SceneTypes::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it != byType_.end() ? it->second : nullptr;
}
const RecordType* SceneTypes::record(std::type_index type) const {
  auto it = records_.find(type);
  return it != records_.end() ? &it->second : nullptr;
}
const SceneTypes::EnumType* SceneTypes::enumeration(std::type_index type) const {
  auto it = enums_.find(type);
  return it != enums_.end() ? &it->second : nullptr;
}

// Reads the keys of `j` into the object's part, or into the object itself for fields marked
// onOwner. Keys that are absent leave their members alone, and `skipKey` lets the caller keep one
// key of its own in the same JSON object. The type's validate step is not run here.
void SceneTypes::readFields(const SceneType& type, void* object, const nlohmann::json& j, ReadContext& ctx,
                            std::string_view skipKey) const {
  void* target = type.target(object);
  for (const auto& [key, value] : j.items()) {
    if (key == skipKey || key == "//") continue;  // "//" holds the designer's note
    const FieldInfo* f = type.field(key);
    ctx.pushField(key);
    if (f == nullptr) ctx.fail("unknown field of " + type.name);
    f->read(f->onOwner ? object : target, value, ctx);
    ctx.popField();
  }
}

// Picks between owner and part exactly as readFields does, so a remap function gets the same
// address its field was read into. Changing that choice in one place means changing it in the
// other.
void SceneTypes::remap(const SceneType& type, void* object, const RefMap& map) const {
  if (!type.remapsReferences) return;
  void* target = type.target(object);
  for (const FieldInfo& f : type.fields)
    if (f.remap) f.remap(f.onOwner ? object : target, map);
}

// Stores the factory for a kind of global; registering a name again replaces the earlier type and
// factory.
void SceneTypes::globalType(std::string name, std::type_index type, GlobalFactory factory) {
  globalTypes_[std::move(name)] = GlobalType{type, std::move(factory)};
}

const SceneTypes::GlobalType* SceneTypes::globalType(std::string_view name) const {
  auto it = globalTypes_.find(name);
  return it != globalTypes_.end() ? &it->second : nullptr;
}

namespace {
// Registers a factory for variables holding a T. Without a value in the data the variable starts
// from T{}: 0, false or an empty text.
template <class T>
void addVariableType(SceneTypes& types, std::string name) {
  types.globalType(std::move(name), typeid(ecs::GlobalVariable<T>),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     T initial{};
                     if (value != nullptr) {
                       ctx.pushField("value");
                       readValue(*value, initial, ctx);
                       ctx.popField();
                     }
                     return std::make_unique<ecs::GlobalVariable<T>>(n, id, initial, saved);
                   });
}
// Registers a factory for events, which share the factory signature with variables but have
// nothing to hold. A value or a request to save is therefore refused, with the offending key on
// the path, instead of being dropped silently.
template <class G>
void addEventType(SceneTypes& types, std::string name) {
  types.globalType(std::move(name), typeid(G),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     // The presence of the pointer is enough to fail; the value itself is not
                     // looked at.
                     if (value != nullptr) {
                       ctx.pushField("value");
                       ctx.fail("an event has no value");
                     }
                     if (saved) {
                       ctx.pushField("saved");
                       ctx.fail("an event cannot be saved");
                     }
                     return std::make_unique<G>(n, id);
                   });
}
}  // namespace

// The one shared registry, built on the first call. The constructor must not call shared() itself,
// since re-entering a static's initialisation is undefined; that is why registrations there go
// through *this.
SceneTypes& SceneTypes::shared() {
  static SceneTypes types;
  return types;
}

// Registers the built-in types. The strings are the data format: a C++ member can be renamed
// freely, but renaming its key makes readFields reject existing data as having an unknown field.
SceneTypes::SceneTypes() {
  addVariableType<int>(*this, "int");
  addVariableType<float>(*this, "float");
  addVariableType<bool>(*this, "bool");
  addVariableType<std::string>(*this, "text");
  addEventType<ecs::GlobalSignal>(*this, "event");
  addEventType<ecs::GlobalEvent<int>>(*this, "intEvent");
  addEventType<ecs::GlobalEvent<float>>(*this, "floatEvent");
  addEventType<ecs::GlobalEvent<bool>>(*this, "boolEvent");
  addEventType<ecs::GlobalEvent<std::string>>(*this, "textEvent");

  enumeration<VisualShape>("VisualShape", {{"circle", VisualShape::circle},
                                           {"box", VisualShape::box},
                                           {"polygon", VisualShape::polygon},
                                           {"boat", VisualShape::boat},
                                           {"fish", VisualShape::fish},
                                           {"ring", VisualShape::ring},
                                           {"sprite", VisualShape::sprite}});
  enumeration<WidgetFill>("WidgetFill", {{"none", WidgetFill::none},
                                         {"horizontal", WidgetFill::horizontal},
                                         {"vertical", WidgetFill::vertical},
                                         {"radial", WidgetFill::radial}});
  enumeration<ColliderShape>("ColliderShape", {{"box", ColliderShape::box},
                                               {"circle", ColliderShape::circle},
                                               {"polygon", ColliderShape::polygon},
                                               {"edgeChain", ColliderShape::edgeChain}});
  // The data says "static" while the enumerator is staticBody, because static is a C++ keyword and
  // cannot name an enumerator. The float, int and bool parameter types below differ for the same
  // reason.
  enumeration<BodyKind>("BodyKind", {{"static", BodyKind::staticBody},
                                     {"kinematic", BodyKind::kinematicBody},
                                     {"dynamic", BodyKind::dynamicBody}});
  enumeration<Animator::ParameterType>("AnimatorParameterType",
                                       {{"float", Animator::ParameterType::floatValue},
                                        {"int", Animator::ParameterType::intValue},
                                        {"bool", Animator::ParameterType::boolValue},
                                        {"trigger", Animator::ParameterType::trigger}});

  part<SoundSource>("SoundSource")
      .field("enabled", &SoundSource::enabled)
      .field("clip", &SoundSource::clip)
      .field("volume", &SoundSource::volume)
      .field("pitch", &SoundSource::pitch)
      .field("loop", &SoundSource::loop)
      .field("playOnAwake", &SoundSource::playOnAwake)
      .field("mute", &SoundSource::mute);
  part<ParticleEmitter>("ParticleEmitter")
      .field("enabled", &ParticleEmitter::enabled)
      .field("playOnAwake", &ParticleEmitter::playOnAwake)
      .field("looping", &ParticleEmitter::looping)
      .field("duration", &ParticleEmitter::duration)
      .field("startLifetime", &ParticleEmitter::startLifetime)
      .field("startSpeed", &ParticleEmitter::startSpeed)
      .field("startSize", &ParticleEmitter::startSize)
      .field("startColor", &ParticleEmitter::startColor)
      .field("gravity", &ParticleEmitter::gravity)
      .field("maxParticles", &ParticleEmitter::maxParticles)
      .field("rateOverTime", &ParticleEmitter::rateOverTime)
      .field("rateOverTimeMultiplier", &ParticleEmitter::rateOverTimeMultiplier)
      .field("rateOverDistance", &ParticleEmitter::rateOverDistance)
      .field("rateOverDistanceMultiplier", &ParticleEmitter::rateOverDistanceMultiplier)
      .field("firstBurstCount", &ParticleEmitter::firstBurstCount)
      .field("shapeRadius", &ParticleEmitter::shapeRadius)
      .field("externalForcesMultiplier", &ParticleEmitter::externalForcesMultiplier)
      .field("externalForces", &ParticleEmitter::externalForces);
  part<ParticleForceField>("ParticleForceField")
      .field("startRange", &ParticleForceField::startRange)
      .field("endRange", &ParticleForceField::endRange)
      .field("gravity", &ParticleForceField::gravity);
  // The parameter's id is not a field here, so data cannot set it; the Animator's validate step
  // derives it from the name.
  record<Animator::Parameter>("AnimatorParameter")
      .field("name", &Animator::Parameter::name)
      .field("type", &Animator::Parameter::type)
      .field("float", &Animator::Parameter::floatValue)
      .field("int", &Animator::Parameter::intValue)
      .field("bool", &Animator::Parameter::boolValue);
  part<Animator>("Animator")
      .field("enabled", &Animator::enabled)
      .field("controller", &Animator::controller)
      .field("speed", &Animator::speed)
      .field("parameters", &Animator::parameters)
      .validate([](Animator& a, SceneObject&) {
        // Has to run after the names are read, or the ids would be hashes of the names from
        // before. Code that renames a parameter later must renew its id as well.
        for (Animator::Parameter& p : a.parameters) p.id = Animator::stringToHash(p.name);
      });
  // Records are looked up by C++ type, so this entry stands for every std::pair of a string and a
  // vec4 read as a record, not only for those of a Material.
  record<std::pair<std::string, glm::vec4>>("MaterialColor")
      .field("name", &std::pair<std::string, glm::vec4>::first)
      .field("color", &std::pair<std::string, glm::vec4>::second);
  part<Material>("Material").field("name", &Material::name).field("colors", &Material::colors);
  part<LineRenderer>("LineRenderer")
      .field("enabled", &LineRenderer::enabled)
      .field("points", &LineRenderer::points)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("width", &LineRenderer::width)
      .field("color", &LineRenderer::color);
  part<Visual>("Visual")
      .field("enabled", &Visual::enabled)
      .field("shape", &Visual::shape)
      .field("sprite", &Visual::sprite)
      .field("size", &Visual::size)
      .field("color", &Visual::color)
      .field("layer", &Visual::layer)
      .field("order", &Visual::order)
      .field("points", &Visual::points);
  part<Collider>("Collider")
      .field("enabled", &Collider::enabled)
      .field("shape", &Collider::shape)
      .field("size", &Collider::size)
      .field("radius", &Collider::radius)
      .field("offset", &Collider::offset)
      .field("points", &Collider::points)
      .field("layer", &Collider::layer)
      .field("layerName", &Collider::layerName)
      .field("tag", &Collider::tag)
      .field("isTrigger", &Collider::isTrigger)
      .field("body", &Collider::body)
      .field("velocity", &Collider::velocity);
  part<NavSurface>("NavSurface")
      .field("size", &NavSurface::size)
      .field("obstacleLayers", &NavSurface::obstacleLayers)
      .field("agentRadius", &NavSurface::agentRadius)
      .field("cellSize", &NavSurface::cellSize)
      .field("minIslandArea", &NavSurface::minIslandArea);
  part<CanvasPart>("Canvas")
      .field("referenceResolution", &CanvasPart::referenceResolution)
      .field("matchWidthOrHeight", &CanvasPart::matchWidthOrHeight)
      .field("portraitReferenceResolution", &CanvasPart::portraitReferenceResolution)
      .field("portraitMatchWidthOrHeight", &CanvasPart::portraitMatchWidthOrHeight)
      .field("sortOrder", &CanvasPart::sortOrder);
  part<WidgetPart>("Widget")
      .field("anchorMin", &WidgetPart::anchorMin)
      .field("anchorMax", &WidgetPart::anchorMax)
      .field("pivot", &WidgetPart::pivot)
      .field("anchoredPosition", &WidgetPart::anchoredPosition)
      .field("sizeDelta", &WidgetPart::sizeDelta)
      .field("kinds", &WidgetPart::kinds)
      .field("text", &WidgetPart::text)
      .field("fontSize", &WidgetPart::fontSize)
      .field("color", &WidgetPart::color)
      .field("sprite", &WidgetPart::sprite)
      .field("fill", &WidgetPart::fill)
      .field("fillBand", &WidgetPart::fillBand)
      .field("minValue", &WidgetPart::minValue)
      .field("maxValue", &WidgetPart::maxValue)
      .field("value", &WidgetPart::value)
      .field("isOn", &WidgetPart::isOn)
      .field("alpha", &WidgetPart::alpha)
      .field("active", &WidgetPart::active)
      .field("interactable", &WidgetPart::interactable)
      .field("raycastTarget", &WidgetPart::raycastTarget)
      .field("portrait", &WidgetPart::portrait);
  part<NavAgent>("NavAgent")
      .field("enabled", &NavAgent::enabled)
      .field("radius", &NavAgent::radius)
      .field("speed", &NavAgent::speed)
      .field("acceleration", &NavAgent::acceleration)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("stoppingDistance", &NavAgent::stoppingDistance);
}

}  // namespace dh

namespace dh::fields {

SceneObject* widgetOwner(const SceneGraph& graph, const ui::Widget* widget) {
  return graph.widgetOwner(widget);
}

// Compares exact types, so a class derived from one of these is not recognised as its base.
// Anything not listed comes out as "inputField", so a new widget kind needs its own line above the
// last return. The views refer to string literals and stay valid.
std::string_view widgetKindName(std::type_index type) {
  if (type == typeid(ui::Widget)) return "any";
  if (type == typeid(ui::Text)) return "text";
  if (type == typeid(ui::RichText)) return "richText";
  if (type == typeid(ui::Image)) return "image";
  if (type == typeid(ui::Slider)) return "slider";
  if (type == typeid(ui::Button)) return "button";
  if (type == typeid(ui::Toggle)) return "toggle";
  if (type == typeid(ui::CanvasGroup)) return "canvasGroup";
  if (type == typeid(ui::ScrollRect)) return "scrollRect";
  return "inputField";
}

}  // namespace dh::fields

namespace dh {

// Reads the portrait overrides by hand, key by key, not through a registered record. If a key
// fails, `value` has already been reset and holds whatever was read before the failure.
void FieldCodec<ui::PortraitLayout>::read(const nlohmann::json& j, ui::PortraitLayout& value, ReadContext& ctx) {
  if (!j.is_object()) fields::expected(ctx, "an object of portrait fields", j);
  // Clears what an earlier read left, so that a key missing from this object means its default and
  // not an old value. readRecord, by contrast, keeps the old values.
  value = {};
  for (const auto& [key, v] : j.items()) {
    ctx.pushField(key);
    // A new portrait field needs a branch here and its name in the message of the last branch,
    // which lists the permitted keys by hand.
    if (key == "anchorMin")
      value.anchorMin = fields::readVec<2>(v, ctx);
    else if (key == "anchorMax")
      value.anchorMax = fields::readVec<2>(v, ctx);
    else if (key == "pivot")
      value.pivot = fields::readVec<2>(v, ctx);
    else if (key == "anchoredPosition")
      value.anchoredPosition = fields::readVec<2>(v, ctx);
    else if (key == "sizeDelta")
      value.sizeDelta = fields::readVec<2>(v, ctx);
    else if (key == "fontSize") {
      const float f = fields::readFloat(v, ctx);
      // Refuses 0 and negative sizes, while 0.5 passes; infinite values were already turned away
      // by readFloat. The member is set only after the test.
      if (!(f > 0.0f)) ctx.fail("a font size above 0, not " + fields::describe(v));
      value.fontSize = f;
    } else
      ctx.fail("no portrait field \"" + key + "\" (anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, fontSize)");
    ctx.popField();
  }
}

}  // namespace dh
