#pragma once
// The registry of what a scene file may name: engine parts, behaviours and providers (each with its
// fields by name), enumerations (values by name) and records (nested field groups).
//
//   types.provider<FishSpawnerComponent>("FishSpawnerProvider")
//       .field("fishNormalCount", &FishSpawnerComponent::fishNormalCount)
//       .field("fishPrefab", &FishSpawnerComponent::fishPrefab)
//       .validate([](FishSpawnerComponent& c, SceneObject& self) { ... });
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/field_reader.hpp"
#include "engine/scene/provider.hpp"

namespace dh {

struct FieldInfo {
  std::string name;
  std::function<void(void* target, const nlohmann::json&, ReadContext&)> read;
  std::function<void(void* target, const RefMap&)> remap;  // empty: the field holds no reference
  // Read into the registered object itself rather than its target (a provider's own settings).
  bool onOwner = false;
};

struct SceneType {
  enum class Kind { part, behaviour };
  std::string name;
  Kind kind = Kind::behaviour;
  std::type_index type = typeid(void);
  std::vector<FieldInfo> fields;
  std::function<std::unique_ptr<Part>()> makePart;
  std::function<std::unique_ptr<Behaviour>()> makeBehaviour;
  std::function<std::unique_ptr<Behaviour>(const Behaviour&)> copyBehaviour;
  // The struct the fields live in: the part, the behaviour, or a provider's component.
  std::function<void*(void* object)> target;
  // "When validated, fills X from its own object": runs on load, after every field is read.
  std::function<void(void* object, SceneObject& self)> validate;
  bool remapsReferences = false;

  [[nodiscard]] const FieldInfo* field(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
      if (f.name == fieldName) return &f;
    return nullptr;
  }
};

struct RecordType {
  std::string name;
  std::vector<FieldInfo> fields;
  bool remapsReferences = false;
};

// Whether a field of type T can hold references that a template copy must redirect.
template <class T>
constexpr bool holdsReferences() {
  if constexpr (std::is_pointer_v<T> || std::is_same_v<T, Template> || fields::HasCodecRemap<T>)
    return true;
  else if constexpr (fields::IsVector<T>::value || fields::IsArray<T>::value)
    return holdsReferences<typename T::value_type>();
  else if constexpr (fields::HasCodec<T> || !std::is_class_v<T> || std::is_same_v<T, std::string>)
    return false;
  else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                     std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::quat>)
    return false;
  else
    return true;  // a record: may hold references; its own table knows
}

// One field of the struct Target, read by name and redirected in copies.
template <class Target, class T, class Base>
void addField(std::vector<FieldInfo>& fields, bool& remapsReferences, std::string name, T Base::*member) {
  static_assert(std::is_base_of_v<Base, Target>);
  FieldInfo f;
  f.name = std::move(name);
  f.read = [member](void* target, const nlohmann::json& j, ReadContext& ctx) {
    readValue(j, static_cast<Target*>(target)->*member, ctx);
  };
  if constexpr (holdsReferences<T>()) {
    f.remap = [member](void* target, const RefMap& map) {
      remapValue(static_cast<Target*>(target)->*member, map);
    };
    remapsReferences = true;
  }
  fields.push_back(std::move(f));
}

// Adds fields to a registered type. Owner is the registered C++ type, Target the struct holding the
// fields (the same, or a provider's component).
template <class Owner, class Target>
class TypeBuilder {
 public:
  explicit TypeBuilder(SceneType& type) : type_(&type) {}

  template <class T, class Base>
  TypeBuilder& field(std::string name, T Base::*member) {
    addField<Target>(type_->fields, type_->remapsReferences, std::move(name), member);
    return *this;
  }

  // A field of the registered type itself where the fields live in a provider's component: settings
  // that only the provider reads (generation inputs, say) and that its entity does not carry.
  template <class T, class Base>
  requires std::is_base_of_v<Behaviour, Owner> TypeBuilder& ownField(std::string name, T Base::*member) {
    static_assert(std::is_base_of_v<Base, Owner>);
    // The loader hands over the behaviour itself (as a Behaviour*) for these fields.
    auto self = [](void* object) { return static_cast<Owner*>(static_cast<Behaviour*>(object)); };
    FieldInfo f;
    f.name = std::move(name);
    f.onOwner = true;
    f.read = [member, self](void* object, const nlohmann::json& j, ReadContext& ctx) {
      readValue(j, self(object)->*member, ctx);
    };
    if constexpr (holdsReferences<T>()) {
      f.remap = [member, self](void* object, const RefMap& map) { remapValue(self(object)->*member, map); };
      type_->remapsReferences = true;
    }
    type_->fields.push_back(std::move(f));
    return *this;
  }

  // fn(Target&, SceneObject& self): fills empty references from the object's own parts.
  template <class Fn>
  TypeBuilder& validate(Fn fn) {
    auto previous = type_->validate;
    type_->validate = [fn, previous, target = type_->target](void* object, SceneObject& self) {
      if (previous) previous(object, self);
      fn(*static_cast<Target*>(target(object)), self);
    };
    return *this;
  }

 private:
  SceneType* type_;
};

template <class R>
class RecordBuilder {
 public:
  explicit RecordBuilder(RecordType& type) : type_(&type) {}
  template <class T, class Base>
  RecordBuilder& field(std::string name, T Base::*member) {
    addField<R>(type_->fields, type_->remapsReferences, std::move(name), member);
    return *this;
  }

 private:
  RecordType* type_;
};

template <class T>
using ProviderFor = std::conditional_t<std::is_base_of_v<Behaviour, T>, T, Provider<T>>;

class SceneTypes {
 public:
  SceneTypes();  // knows the engine parts

  template <class T>
  TypeBuilder<T, T> part(std::string name) {
    SceneType& t = add(std::move(name), typeid(T), SceneType::Kind::part);
    t.makePart = [] { return std::make_unique<T>(); };
    t.target = [](void* object) -> void* { return static_cast<T*>(static_cast<Part*>(object)); };
    return TypeBuilder<T, T>(t);
  }

  template <class B>
  TypeBuilder<B, B> behaviour(std::string name) {
    SceneType& t = add(std::move(name), typeid(B), SceneType::Kind::behaviour);
    t.makeBehaviour = [] { return std::make_unique<B>(); };
    t.copyBehaviour = [](const Behaviour& b) { return std::make_unique<B>(static_cast<const B&>(b)); };
    t.target = [](void* object) -> void* { return static_cast<B*>(static_cast<Behaviour*>(object)); };
    return TypeBuilder<B, B>(t);
  }

  // A provider: `P` is a provider class (derived from Provider<C>), or a component type C (then the
  // provider is a plain Provider<C>); its fields are those of the component.
  template <class T>
  auto provider(std::string name) {
    using P = ProviderFor<T>;
    using C = typename P::Component;
    SceneType& t = add(std::move(name), typeid(P), SceneType::Kind::behaviour);
    t.makeBehaviour = [] { return std::make_unique<P>(); };
    t.copyBehaviour = [](const Behaviour& b) { return std::make_unique<P>(static_cast<const P&>(b)); };
    t.target = [](void* object) -> void* {
      return &static_cast<P*>(static_cast<Behaviour*>(object))->component;
    };
    return TypeBuilder<P, C>(t);
  }

  template <class E>
  void enumeration(std::string name, std::vector<std::pair<std::string, E>> values) {
    auto& e = enums_[std::type_index(typeid(E))];
    e.name = std::move(name);
    e.values.clear();
    for (auto& [n, v] : values) e.values.emplace_back(std::move(n), static_cast<int>(v));
  }

  template <class R>
  RecordBuilder<R> record(std::string name) {
    RecordType& r = records_[std::type_index(typeid(R))];
    r.name = std::move(name);
    r.fields.clear();
    return RecordBuilder<R>(r);
  }

  // A kind of global a scene file may declare ("int", "event", ...): makes it from the declaration's
  // name, identifier, initial value (may be null) and saved flag; reads the value through ctx.
  using GlobalFactory = std::function<std::unique_ptr<ecs::GlobalBase>(
      const std::string& name, const std::string& id, const nlohmann::json* value, bool saved,
      ReadContext& ctx)>;
  void globalType(std::string name, std::type_index type, GlobalFactory factory);
  struct GlobalType {
    std::type_index type = typeid(void);
    GlobalFactory make;
  };
  [[nodiscard]] const GlobalType* globalType(std::string_view name) const;

  [[nodiscard]] const SceneType* find(std::string_view name) const;
  [[nodiscard]] const SceneType* find(std::type_index type) const;
  [[nodiscard]] const RecordType* record(std::type_index type) const;
  struct EnumType {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
  };
  [[nodiscard]] const EnumType* enumeration(std::type_index type) const;

  // Reads every field of `j` (an object of field names) into the part or behaviour.
  void readFields(const SceneType& type, void* object, const nlohmann::json& j, ReadContext& ctx,
                  std::string_view skipKey = "type") const;
  // After copying: points the copy's references into the copied subtree.
  void remap(const SceneType& type, void* object, const RefMap& map) const;

  // The registry scene files are read with, unless a loader is given another.
  static SceneTypes& shared();

 private:
  SceneType& add(std::string name, std::type_index type, SceneType::Kind kind);

  std::map<std::string, std::unique_ptr<SceneType>, std::less<>> byName_;
  std::map<std::type_index, SceneType*> byType_;
  std::map<std::type_index, RecordType> records_;
  std::map<std::type_index, EnumType> enums_;
  std::map<std::string, GlobalType, std::less<>> globalTypes_;
};

}  // namespace dh
