#pragma once
// Widgets bound to globals. A binder links one widget (a text, a rich text, a slider or an image) to
// one global variable or event; whenever the global is published, its value is written into every
// widget bound to it. The binder system puts an update record on the global's entity (one per kind of
// widget, listing the widgets) and marks it when a value is waiting; the default update systems
// write the waiting values. When they run after the binder system, a value published before the
// binder system reaches its widgets in the same frame.
#include <string>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"
#include "engine/scene/field_reader.hpp"
#include "engine/scene/provider.hpp"

namespace dh::ui {
class Widget;
struct Text;
class RichText;
class Slider;
class Image;
}  // namespace dh::ui

namespace dh {
class SceneTypes;
}

namespace dh::game {

// A picture as a global holds it: the sprite's name ("" for none).
struct SpriteRef {
  std::string name;
  friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
};
// An object-valued global: image binders show its picture rather than a fill amount.
using SpriteVariable = ecs::GlobalVariable<SpriteRef>;

enum class BindKind { none, text, richText, slider, image };

// The bound widget: a widget and which of its parts the binder writes. In a scene file either an
// object path (its text, else rich text, else slider, else image) or {"path": ..., "kind": "image"}.
struct BindTarget {
  ui::Widget* widget = nullptr;
  BindKind kind = BindKind::none;
  [[nodiscard]] explicit operator bool() const { return widget != nullptr && kind != BindKind::none; }
};

struct BinderComponent {
  BindTarget target;
  ecs::GlobalBase* source = nullptr;
};

struct BinderInitializedMarker {};

// Update records on a global's entity. `pending` says that `value` has not yet reached this record's
// widgets: several records of one global share one UpdateMarker, and each system clears only its
// own record, so a global bound to both a text and a bar updates both.
struct UpdateRichTextLabelComponent {
  std::string value;
  std::vector<ui::RichText*> richTexts;
  bool pending = false;
};
struct UpdateTextComponent {
  std::string value;
  std::vector<ui::Text*> texts;
  bool pending = false;
};
struct UpdateSliderComponent {
  float value = 0.0f;
  std::vector<ui::Slider*> sliders;
  bool pending = false;
};
struct UpdateImageFillAmountComponent {
  float value = 0.0f;  // 0 .. 1
  std::vector<ui::Image*> images;
  bool pending = false;
};
struct UpdateImageComponent {
  SpriteRef value;
  std::vector<ui::Image*> images;
  bool pending = false;
};

// The global's entity has a value that has not yet been written to all of its widgets.
struct UpdateMarker {};

// The binder's scene object: adds BinderComponent; when the object goes, its widget leaves the
// global's record, so nothing writes into a destroyed widget.
class Binder : public Provider<BinderComponent> {
 public:
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override { return std::make_unique<Binder>(*this); }
  void onDestroy() override;
};

// The widget part of the first kind found on `widget`: text, rich text, slider, image.
[[nodiscard]] BindTarget firstBindable(ui::Widget* widget);
// The part named by kind ("text", "richText", "slider", "image"); an empty kind picks the first.
[[nodiscard]] BindTarget bindableOfKind(ui::Widget* widget, std::string_view kind);

// Adds the target to the source's update record and writes the source's current value into it
// (variables only). Throws std::out_of_range naming "target" for a target of no bindable kind and
// naming "bg" for a source that cannot give the float or picture the widget needs.
void registerBinding(ecs::World& world, const BinderComponent& binder);
// Takes the widget out of the source's record.
void unregisterBinding(ecs::World& world, const BinderComponent& binder);

class BinderSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter binders_;
  ecs::Filter richTexts_;
  ecs::Filter texts_;
  ecs::Filter sliders_;
  ecs::Filter fills_;
  ecs::Filter images_;
};

template <class Record>
class DefaultUpdateSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter filter_;
};

using DefaultUpdateRichTextLabelSystem = DefaultUpdateSystem<UpdateRichTextLabelComponent>;
using DefaultUpdateTextSystem = DefaultUpdateSystem<UpdateTextComponent>;
using DefaultUpdateSliderSystem = DefaultUpdateSystem<UpdateSliderComponent>;
using DefaultUpdateImageFillAmountSystem = DefaultUpdateSystem<UpdateImageFillAmountComponent>;
using DefaultUpdateImageSystem = DefaultUpdateSystem<UpdateImageComponent>;

// Registers Binder, the binder and default update systems and the "sprite" global kind.
void registerBindingTypes(SceneTypes& types);

}  // namespace dh::game

namespace dh::ecs {
template <>
struct TextForm<game::SpriteRef> {
  static std::string write(const game::SpriteRef& value) { return value.name; }
  static game::SpriteRef read(std::string_view text) { return {std::string(text)}; }
};
}  // namespace dh::ecs

namespace dh {
template <>
struct FieldCodec<game::BindTarget> {
  static void read(const nlohmann::json& j, game::BindTarget& value, ReadContext& ctx);
  static void remap(game::BindTarget& value, const RefMap& map);
};
}  // namespace dh
