#pragma once
// Reading component fields from scene JSON by their C++ type, with type checks and references, and
// redirecting references when a template is copied.
//
// Supported field types: bool, integers, float, double, std::string, glm::vec2/3/4, glm::quat (Euler
// degrees [x, y, z], turned about z, then x, then y), Color-like glm::vec4 ([r, g, b, a] or "#rrggbb[aa]"),
// enumerations registered with SceneTypes::enumeration, SceneObject*, Transform*, pointers to engine parts
// and behaviours (the first of that type on the referenced object), Template, std::vector of any of these,
// records registered with SceneTypes::record. Other modules add types by specialising FieldCodec<T>.
#include <algorithm>
#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "ecs/global.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"

namespace dh {

class SceneTypes;
class SceneGraph;
struct RecordType;

// A reference to a template (prefab): a subtree that code copies with SceneGraph::instantiate.
struct Template {
  SceneObject* root = nullptr;
  [[nodiscard]] explicit operator bool() const { return root != nullptr; }
  friend bool operator==(const Template&, const Template&) = default;
};

// Old object -> its copy, while a template is copied.
class RefMap {
 public:
  void add(const SceneObject* from, SceneObject* to) { pairs_.emplace_back(from, to); }
  // The copy of `from`, or `from` itself when it lies outside the copied subtree.
  [[nodiscard]] SceneObject* map(SceneObject* from) const {
    for (const auto& [a, b] : pairs_)
      if (a == from) return b;
    return from;
  }
  void clear() { pairs_.clear(); }
  void reserve(std::size_t n) { pairs_.reserve(n); }
  // Where nested records find their fields, and widgets their objects.
  const SceneTypes* types = nullptr;
  const SceneGraph* graph = nullptr;

 private:
  std::vector<std::pair<const SceneObject*, SceneObject*>> pairs_;
};

// What a field reader needs from the loader: where it is (for messages) and how to resolve names.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Throws SceneLoadError naming the file, the object and the current field.
  [[noreturn]] virtual void fail(std::string_view what) const = 0;
  // "./child" or "." is relative to the component's own object; anything else is a path from the
  // file's roots (inside a template, from the template's root), then from scenes already loaded.
  [[nodiscard]] virtual SceneObject* resolveObject(std::string_view path) const = 0;
  [[nodiscard]] virtual SceneObject* resolveTemplate(std::string_view name) const = 0;
  // By 32-hex identifier, else by name: the file's own globals, then the world's.
  [[nodiscard]] virtual ecs::GlobalBase* resolveGlobal(std::string_view nameOrId) const = 0;
  [[nodiscard]] virtual const SceneTypes& types() const = 0;
  // Field path for messages: "sceneSetup[1].scenePath".
  virtual void pushField(std::string name) = 0;
  virtual void popField() = 0;
};

template <class T>
struct FieldCodec;  // specialise: static void read(const nlohmann::json&, T&, ReadContext&);
                    //             static void remap(T&, const RefMap&);  (optional)

// {"anchorMin": [x, y], "anchorMax", "pivot", "anchoredPosition", "sizeDelta", "fontSize": n}, each
// optional; any other key fails the load.
template <>
struct FieldCodec<ui::PortraitLayout> {
  static void read(const nlohmann::json& j, ui::PortraitLayout& value, ReadContext& ctx);
};

namespace fields {

template <class W>
concept WidgetRef = std::is_same_v<W, ui::Widget> || std::is_same_v<W, ui::Text> ||
    std::is_same_v<W, ui::RichText> || std::is_same_v<W, ui::Image> || std::is_same_v<W, ui::Slider> ||
    std::is_same_v<W, ui::Button> || std::is_same_v<W, ui::Toggle> || std::is_same_v<W, ui::CanvasGroup> ||
    std::is_same_v<W, ui::ScrollRect> || std::is_same_v<W, ui::InputField>;

// The widget part of kind W on a widget (the widget itself for ui::Widget).
template <WidgetRef W>
W* widgetPart(ui::Widget& w) {
  if constexpr (std::is_same_v<W, ui::Widget>)
    return &w;
  else if constexpr (std::is_same_v<W, ui::Text>)
    return w.text();
  else if constexpr (std::is_same_v<W, ui::RichText>)
    return w.richText();
  else if constexpr (std::is_same_v<W, ui::Image>)
    return w.image();
  else if constexpr (std::is_same_v<W, ui::Slider>)
    return w.slider();
  else if constexpr (std::is_same_v<W, ui::Button>)
    return w.button();
  else if constexpr (std::is_same_v<W, ui::Toggle>)
    return w.toggle();
  else if constexpr (std::is_same_v<W, ui::CanvasGroup>)
    return w.canvasGroup();
  else if constexpr (std::is_same_v<W, ui::ScrollRect>)
    return w.scrollRect();
  else
    return w.inputField();
}
template <WidgetRef W>
const ui::Widget* widgetOf(const W* part) {
  if constexpr (std::is_same_v<W, ui::Widget>)
    return part;
  else
    return part->owner;
}
SceneObject* widgetOwner(const SceneGraph& graph, const ui::Widget* widget);
[[nodiscard]] std::string_view widgetKindName(std::type_index type);

[[nodiscard]] std::string describe(const nlohmann::json& value);
[[noreturn]] void expected(const ReadContext& ctx, std::string_view what, const nlohmann::json& found);
float readFloat(const nlohmann::json& j, ReadContext& ctx);
glm::vec4 readColor(const nlohmann::json& j, ReadContext& ctx);
template <int N>
glm::vec<N, float> readVec(const nlohmann::json& j, ReadContext& ctx) {
  if (!j.is_array() || j.size() != N ||
      !std::all_of(j.begin(), j.end(), [](auto& e) { return e.is_number(); }))
    expected(ctx, N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]", j);
  glm::vec<N, float> v;
  for (int i = 0; i < N; ++i) v[i] = readFloat(j[static_cast<std::size_t>(i)], ctx);
  return v;
}
SceneObject& readObject(const nlohmann::json& j, ReadContext& ctx);
int readEnum(const nlohmann::json& j, std::type_index type, ReadContext& ctx);
void readRecord(const nlohmann::json& j, void* target, std::type_index type, ReadContext& ctx);
void remapRecord(void* target, std::type_index type, const RefMap& map);
// Engine parts and behaviours name themselves in messages by their registered name.
std::string typeLabel(const SceneTypes& types, std::type_index type);

template <class T>
concept HasCodec = requires(const nlohmann::json& j, T& v, ReadContext& c) {
  FieldCodec<T>::read(j, v, c);
};
template <class T>
concept HasCodecRemap = requires(T& v, const RefMap& m) {
  FieldCodec<T>::remap(v, m);
};

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

}  // namespace fields

// Reads `j` into `value` as the field's type demands; fails through ctx on a wrong type.
template <class T>
void readValue(const nlohmann::json& j, T& value, ReadContext& ctx) {
  using namespace fields;
  if constexpr (HasCodec<T>) {
    FieldCodec<T>::read(j, value, ctx);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) expected(ctx, "true or false", j);
    value = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!j.is_number_integer()) expected(ctx, "a whole number", j);
    auto n = j.get<std::int64_t>();
    if (j.is_number_unsigned()) n = static_cast<std::int64_t>(j.get<std::uint64_t>());
    if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
      ctx.fail("the number " + j.dump() + " is out of range");
    value = static_cast<T>(n);
  } else if constexpr (std::is_floating_point_v<T>) {
    value = static_cast<T>(readFloat(j, ctx));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) expected(ctx, "a text", j);
    value = j.get<std::string>();
  } else if constexpr (std::is_same_v<T, glm::vec2>) {
    value = readVec<2>(j, ctx);
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    value = readVec<3>(j, ctx);
  } else if constexpr (std::is_same_v<T, glm::vec4>) {
    value = readColor(j, ctx);
  } else if constexpr (std::is_same_v<T, glm::quat>) {
    value = eulerRotation(readVec<3>(j, ctx));
  } else if constexpr (std::is_enum_v<T>) {
    value = static_cast<T>(readEnum(j, typeid(T), ctx));
  } else if constexpr (std::is_same_v<T, Template>) {
    if (j.is_null()) {
      value = {};
      return;
    }
    if (!j.is_string()) expected(ctx, "a template name", j);
    value.root = ctx.resolveTemplate(j.get<std::string>());
    if (value.root == nullptr) ctx.fail("no template named \"" + j.get<std::string>() + "\"");
  } else if constexpr (std::is_pointer_v<T>) {
    using P = std::remove_const_t<std::remove_pointer_t<T>>;
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      value = nullptr;
      return;
    }
    if constexpr (std::is_base_of_v<ecs::GlobalBase, P>) {
      if (!j.is_string()) expected(ctx, "a global's name or 32-hex identifier", j);
      ecs::GlobalBase* g = ctx.resolveGlobal(j.get_ref<const std::string&>());
      if (g == nullptr) ctx.fail("no global \"" + j.get<std::string>() + "\"");
      if constexpr (std::is_same_v<P, ecs::GlobalBase>) {
        value = g;
      } else {
        value = dynamic_cast<P*>(g);
        if (value == nullptr) ctx.fail("global \"" + g->name() + "\" is not of this field's kind");
      }
      return;
    } else {
      SceneObject& o = readObject(j, ctx);
      if constexpr (std::is_same_v<P, SceneObject>) {
        value = &o;
      } else if constexpr (std::is_same_v<P, Transform>) {
        value = &o.transform();
      } else if constexpr (std::is_base_of_v<Part, P>) {
        value = o.part<P>();
        if (value == nullptr)
          ctx.fail("object \"" + o.path() + "\" has no " + typeLabel(ctx.types(), typeid(P)));
      } else if constexpr (std::is_base_of_v<Behaviour, P>) {
        value = o.behaviour<P>();
        if (value == nullptr)
          ctx.fail("object \"" + o.path() + "\" has no " + typeLabel(ctx.types(), typeid(P)));
      } else if constexpr (WidgetRef<P>) {
        WidgetPart* w = o.part<WidgetPart>();
        value = w != nullptr && w->widget() != nullptr ? widgetPart<P>(*w->widget()) : nullptr;
        if (value == nullptr)
          ctx.fail("object \"" + o.path() + "\" has no " + std::string(widgetKindName(typeid(P))) +
                   " widget");
      } else {
        static_assert(sizeof(P) == 0, "no scene reader for this pointer type; specialise FieldCodec");
      }
    }
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) expected(ctx, "a list", j);
    value.clear();
    value.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.pushField("[" + std::to_string(i) + "]");
      readValue(j[i], value[i], ctx);
      ctx.popField();
    }
  } else if constexpr (IsArray<T>::value) {
    if (!j.is_array() || j.size() != value.size())
      expected(ctx, "a list of " + std::to_string(value.size()), j);
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.pushField("[" + std::to_string(i) + "]");
      readValue(j[i], value[i], ctx);
      ctx.popField();
    }
  } else if constexpr (std::is_class_v<T>) {
    readRecord(j, &value, typeid(T), ctx);
  } else {
    static_assert(sizeof(T) == 0, "no scene reader for this field type");
  }
}

// Points references into a copied subtree at the copies.
template <class T>
void remapValue(T& value, const RefMap& map) {
  using namespace fields;
  if constexpr (HasCodecRemap<T>) {
    FieldCodec<T>::remap(value, map);
  } else if constexpr (HasCodec<T>) {
    // a codec without references
  } else if constexpr (std::is_same_v<T, Template>) {
    value.root = map.map(value.root);
  } else if constexpr (std::is_pointer_v<T>) {
    using P = std::remove_const_t<std::remove_pointer_t<T>>;
    if (value == nullptr) return;
    if constexpr (WidgetRef<P>) {
      if (map.graph == nullptr) return;
      SceneObject* from = widgetOwner(*map.graph, widgetOf<P>(value));
      SceneObject* to = from != nullptr ? map.map(from) : nullptr;
      if (to == nullptr || to == from) return;
      WidgetPart* w = to->part<WidgetPart>();
      if (w != nullptr && w->widget() != nullptr) value = widgetPart<P>(*w->widget());
    } else if constexpr (std::is_same_v<P, SceneObject>) {
      value = map.map(value);
    } else if constexpr (std::is_same_v<P, Transform>) {
      value = &map.map(&value->object())->transform();
    } else if constexpr (std::is_base_of_v<Part, P> || std::is_base_of_v<Behaviour, P>) {
      SceneObject* from = &value->object();
      SceneObject* to = map.map(from);
      if (to == from) return;
      // Same position among the parts (behaviours) of that type on the copy.
      const auto& src = [&]() -> const auto& {
        if constexpr (std::is_base_of_v<Part, P>)
          return from->parts();
        else
          return from->behaviours();
      }
      ();
      const auto& dst = [&]() -> const auto& {
        if constexpr (std::is_base_of_v<Part, P>)
          return to->parts();
        else
          return to->behaviours();
      }
      ();
      for (std::size_t i = 0; i < src.size() && i < dst.size(); ++i)
        if (src[i].get() == value) {
          value = dynamic_cast<P*>(dst[i].get());
          return;
        }
    }
  } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
    for (auto& e : value) remapValue(e, map);
  } else if constexpr (std::is_class_v<T> && !std::is_same_v<T, std::string> &&
                       !std::is_same_v<T, glm::vec2> && !std::is_same_v<T, glm::vec3> &&
                       !std::is_same_v<T, glm::vec4> && !std::is_same_v<T, glm::quat>) {
    remapRecord(&value, typeid(T), map);
  }
}

}  // namespace dh
