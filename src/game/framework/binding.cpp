/*
 * Carries values from globals to the widgets bound to them, in two stages joined by records on the
 * global's entity. BinderSystem lists each new binder's widget in the record for its kind, and
 * copies every published value into the records with pending and UpdateMarker set. The
 * DefaultUpdateSystem instances then write pending records to their widgets, and the last one to
 * finish removes the marker. Binder::onDestroy takes a widget out of its record again. The end of
 * the code reads bind targets from scene data and registers the types.
 */
#include "game/framework/binding.hpp"

#include <algorithm>
#include <stdexcept>

#include "ecs/global_components.hpp"
#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/widget.hpp"

namespace dh::game {

// The order of the tests is the priority: a widget with both a text and an image binds as text. A
// widget with none of the four parts keeps its pointer but gets kind none, so the target tests
// false.
BindTarget firstBindable(ui::Widget* widget) {
  if (widget == nullptr) return {};
  if (widget->text() != nullptr) return {widget, BindKind::text};
  if (widget->richText() != nullptr) return {widget, BindKind::richText};
  if (widget->slider() != nullptr) return {widget, BindKind::slider};
  if (widget->image() != nullptr) return {widget, BindKind::image};
  return {widget, BindKind::none};
}

// A named kind never falls back to another part: "image" on a widget that has only a text gives
// kind none, and so does an unknown name.
BindTarget bindableOfKind(ui::Widget* widget, std::string_view kind) {
  if (kind.empty()) return firstBindable(widget);
  if (widget == nullptr) return {};
  if (kind == "text" && widget->text() != nullptr) return {widget, BindKind::text};
  if (kind == "richText" && widget->richText() != nullptr) return {widget, BindKind::richText};
  if (kind == "slider" && widget->slider() != nullptr) return {widget, BindKind::slider};
  if (kind == "image" && widget->image() != nullptr) return {widget, BindKind::image};
  return {widget, BindKind::none};
}

namespace {

// The source's type is known only at run time, so each supported variable type is tried in turn.
// An int 3 gives 3.0f and a string is parsed; a source of any other type, such as a sprite, ends
// in the throw.
float floatOf(const ecs::GlobalBase& source) {
  if (const auto* f = dynamic_cast<const ecs::GlobalVariable<float>*>(&source)) return f->value();
  if (const auto* i = dynamic_cast<const ecs::GlobalVariable<int>*>(&source))
    return static_cast<float>(i->value());
  if (const auto* s = dynamic_cast<const ecs::GlobalVariable<std::string>*>(&source))
    return ecs::TextForm<float>::read(s->value());
  throw std::out_of_range("bg");
}

// The member pointer picks the widget list, so one template serves every record type. The first
// widget creates the record and later ones join it. Duplicates are not filtered out;
// BinderInitializedMarker is what keeps a binder from being listed twice.
template <class Record, class W>
Record& recordFor(ecs::World& world, ecs::Entity e, W* widget, std::vector<W*> Record::*list) {
  if (Record* r = world.tryGet<Record>(e)) {
    (r->*list).push_back(widget);
    return *r;
  }
  Record r;
  (r.*list).push_back(widget);
  return world.add<Record>(e, std::move(r));
}

// Erasing a widget that is not listed changes nothing. A record whose list becomes empty stays on
// the entity, and later values are then written to no widget.
template <class Record, class W>
void dropFrom(ecs::World& world, ecs::Entity e, W* widget, std::vector<W*> Record::*list) {
  if (Record* r = world.tryGet<Record>(e)) std::erase(r->*list, widget);
}

bool anyPending(ecs::World& world, ecs::Entity e) {
  // A missing record counts as nothing waiting, since a global carries records only for the kinds
  // of widget bound to it.
  const auto pending = [&](auto* r) { return r != nullptr && r->pending; };
  return pending(world.tryGet<UpdateRichTextLabelComponent>(e)) ||
         pending(world.tryGet<UpdateTextComponent>(e)) || pending(world.tryGet<UpdateSliderComponent>(e)) ||
         pending(world.tryGet<UpdateImageFillAmountComponent>(e)) ||
         pending(world.tryGet<UpdateImageComponent>(e));
}

}  // namespace

// Needs a source and a widget that are not null; BinderSystem checks both before calling. A source
// that holds no value only gets its widget listed, and the widget keeps its present look until the
// first publish.
void registerBinding(ecs::World& world, const BinderComponent& binder) {
  ecs::GlobalBase& source = *binder.source;
  const ecs::Entity e = source.entity();
  ui::Widget* w = binder.target.widget;
  const bool holds = source.holdsValue();
  switch (binder.target.kind) {
    case BindKind::richText: {
      auto& r = recordFor(world, e, w->richText(), &UpdateRichTextLabelComponent::richTexts);
      if (holds) r.value = source.valueText(), r.pending = true;
      break;
    }
    case BindKind::text: {
      auto& r = recordFor(world, e, w->text(), &UpdateTextComponent::texts);
      if (holds) r.value = source.valueText(), r.pending = true;
      break;
    }
    case BindKind::slider: {
      auto& r = recordFor(world, e, w->slider(), &UpdateSliderComponent::sliders);
      if (holds) r.value = floatOf(source), r.pending = true;
      break;
    }
    case BindKind::image: {
      // The source's type decides what an image shows: a sprite variable sets its picture, any
      // other source its fill amount. The two use separate records.
      if (auto* picture = dynamic_cast<SpriteVariable*>(&source)) {
        auto& r = recordFor(world, e, w->image(), &UpdateImageComponent::images);
        r.value = picture->value();
        r.pending = true;
      } else {
        // Converted before the record is touched, so a source that cannot be read as a number
        // throws without leaving the image in a list.
        const float amount = holds ? floatOf(source) : 0.0f;
        auto& r = recordFor(world, e, w->image(), &UpdateImageFillAmountComponent::images);
        if (holds) r.value = amount, r.pending = true;
      }
      break;
    }
    case BindKind::none:
      throw std::out_of_range("target");
  }
  // Added after the record is filled, so the update systems find a pending value when they meet
  // the marker.
  if (holds) world.add<UpdateMarker>(e);
}

void unregisterBinding(ecs::World& world, const BinderComponent& binder) {
  if (binder.source == nullptr || binder.target.widget == nullptr) return;
  const ecs::Entity e = binder.source->entity();
  // The records live on the global's entity, so once that is gone there is no list to leave.
  if (!world.isAlive(e)) return;
  ui::Widget* w = binder.target.widget;
  switch (binder.target.kind) {
    case BindKind::richText:
      dropFrom(world, e, w->richText(), &UpdateRichTextLabelComponent::richTexts);
      break;
    case BindKind::text:
      dropFrom(world, e, w->text(), &UpdateTextComponent::texts);
      break;
    case BindKind::slider:
      dropFrom(world, e, w->slider(), &UpdateSliderComponent::sliders);
      break;
    case BindKind::image:
      // The binder does not remember which of the two records its image went into, so both are
      // tried; the one without it is left unchanged.
      dropFrom(world, e, w->image(), &UpdateImageComponent::images);
      dropFrom(world, e, w->image(), &UpdateImageFillAmountComponent::images);
      break;
    case BindKind::none:
      break;
  }
}

void Binder::onDestroy() {
  ecs::World* w = world();
  if (w == nullptr) return;
  const ecs::Entity e = entity();
  const BinderComponent& b = live();
  // Only a registered binder is in a record.
  if (w->isAlive(e) && !w->has<BinderInitializedMarker>(e)) return;
  // When the binder's own entity is already dead its marker cannot be checked, so the removal is
  // tried anyway; it does nothing if the widget was never listed.
  unregisterBinding(*w, b);
}

// Each of the five publish filters pairs the published marker with one record kind. A global bound
// to a text and a slider therefore matches two of them, and one with no widgets matches none.
void BinderSystem::onAwake() {
  ecs::World& w = world();
  binders_ = w.filter().with<BinderComponent>().without<BinderInitializedMarker>().build();
  richTexts_ = w.filter().with<ecs::GlobalPublishedMarker, UpdateRichTextLabelComponent>().build();
  texts_ = w.filter().with<ecs::GlobalPublishedMarker, UpdateTextComponent>().build();
  sliders_ = w.filter().with<ecs::GlobalPublishedMarker, UpdateSliderComponent>().build();
  fills_ = w.filter().with<ecs::GlobalPublishedMarker, UpdateImageFillAmountComponent>().build();
  images_ = w.filter().with<ecs::GlobalPublishedMarker, UpdateImageComponent>().build();
}

// New binders are registered before published values are copied. A binder that appears in the
// frame its global is published thus gets that value too, even from an event, which has no current
// value to read at registration.
void BinderSystem::onUpdate(float /*deltaTime*/) {
  ecs::World& w = world();
  for (ecs::Entity e : binders_) {
    const BinderComponent& b = w.get<BinderComponent>(e);
    // An incomplete binder gets no marker, so it is looked at again each frame until both its
    // source and its widget are set.
    if (b.source == nullptr || b.target.widget == nullptr) continue;
    registerBinding(w, b);
    // Takes the binder out of binders_ and tells Binder::onDestroy that there is a registration to
    // undo.
    w.add<BinderInitializedMarker>(e);
  }
  const auto lastText = [&](ecs::Entity e) { return w.get<ecs::GlobalLastToStringComponent>(e)(); };
  w.each<UpdateRichTextLabelComponent>(richTexts_, [&](ecs::Entity e, UpdateRichTextLabelComponent& r) {
    r.value = lastText(e);
    r.pending = true;
    w.add<UpdateMarker>(e);
  });
  w.each<UpdateTextComponent>(texts_, [&](ecs::Entity e, UpdateTextComponent& r) {
    r.value = lastText(e);
    r.pending = true;
    w.add<UpdateMarker>(e);
  });
  w.each<UpdateSliderComponent>(sliders_, [&](ecs::Entity e, UpdateSliderComponent& r) {
    // The number is parsed from the published text rather than read from a typed variable, so
    // events and variables take the same path.
    r.value = ecs::TextForm<float>::read(lastText(e));
    r.pending = true;
    w.add<UpdateMarker>(e);
  });
  w.each<UpdateImageFillAmountComponent>(fills_, [&](ecs::Entity e, UpdateImageFillAmountComponent& r) {
    r.value = ecs::TextForm<float>::read(lastText(e));
    r.pending = true;
    w.add<UpdateMarker>(e);
  });
  w.each<UpdateImageComponent>(images_, [&](ecs::Entity e, UpdateImageComponent& r) {
    const ecs::GlobalValueStackComponent& stack = w.get<ecs::GlobalValueStackComponent>(e);
    // Pictures come from the typed value stack instead of the text. If it holds several values
    // only the last is shown; back() needs at least one.
    r.value = stack.values<SpriteRef>().back();
    r.pending = true;
    w.add<UpdateMarker>(e);
  });
}

namespace {
// One overload per record type; DefaultUpdateSystem picks the right one by its Record parameter.
void write(UpdateRichTextLabelComponent& r) {
  for (ui::RichText* t : r.richTexts) t->setText(r.value);
}
void write(UpdateTextComponent& r) {
  for (ui::Text* t : r.texts) t->text = r.value;
}
void write(UpdateSliderComponent& r) {
  for (ui::Slider* s : r.sliders) s->setValue(r.value);
}
void write(UpdateImageFillAmountComponent& r) {
  for (ui::Image* i : r.images) i->setFillAmount(r.value);
}
void write(UpdateImageComponent& r) {
  for (ui::Image* i : r.images) i->sprite = r.value.name;
}
}  // namespace

template <class Record>
void DefaultUpdateSystem<Record>::onAwake() {
  filter_ = world().filter().template with<Record, UpdateMarker>().build();
}

template <class Record>
void DefaultUpdateSystem<Record>::onUpdate(float /*deltaTime*/) {
  ecs::World& w = world();
  w.each<Record>(filter_, [&](ecs::Entity e, Record& r) {
    // The marker is shared by all records of the global, so an entity can match here because of
    // another record while this one is already written.
    if (!r.pending) return;
    write(r);
    r.pending = false;
    // pending must be cleared first, or this record would itself keep the marker alive. For a
    // global bound to a text and a slider, the text system sees the slider's record still pending
    // and leaves the marker; the slider system then removes it.
    if (!anyPending(w, e)) w.remove<UpdateMarker>(e);
  });
}

// The template's bodies are in this .cpp, so each record type used elsewhere must be instantiated
// here. A new record type also needs a write overload and a line in anyPending.
template class DefaultUpdateSystem<UpdateRichTextLabelComponent>;
template class DefaultUpdateSystem<UpdateTextComponent>;
template class DefaultUpdateSystem<UpdateSliderComponent>;
template class DefaultUpdateSystem<UpdateImageFillAmountComponent>;
template class DefaultUpdateSystem<UpdateImageComponent>;

void registerBindingTypes(SceneTypes& types) {
  types.provider<Binder>("Binder")
      .field("target", &BinderComponent::target)
      .field("source", &BinderComponent::source)
      .validate([](BinderComponent& b, SceneObject& self) {
        // A target given in the scene data is kept. Otherwise the binder takes the first bindable
        // part of its own object's widget, and without a widget the target stays empty.
        if (b.target.widget != nullptr) return;
        if (auto* w = self.part<WidgetPart>(); w != nullptr && w->widget() != nullptr)
          b.target = firstBindable(w->widget());
      });
  types.globalType("sprite", typeid(SpriteVariable),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     SpriteRef initial;
                     if (value != nullptr) {
                       // The field name is pushed so that a read error can be reported against
                       // "value"; without a value the variable starts from a default SpriteRef.
                       ctx.pushField("value");
                       readValue(*value, initial.name, ctx);
                       ctx.popField();
                     }
                     return std::make_unique<SpriteVariable>(n, id, initial, saved);
                   });
  ecs::SystemRegistry::add<BinderSystem>("BinderSystem");
  ecs::SystemRegistry::add<DefaultUpdateRichTextLabelSystem>("DefaultUpdateRichTextLabelSystem");
  ecs::SystemRegistry::add<DefaultUpdateTextSystem>("DefaultUpdateTextSystem");
  ecs::SystemRegistry::add<DefaultUpdateSliderSystem>("DefaultUpdateSliderSystem");
  ecs::SystemRegistry::add<DefaultUpdateImageFillAmountSystem>("DefaultUpdateImageFillAmountSystem");
  ecs::SystemRegistry::add<DefaultUpdateImageSystem>("DefaultUpdateImageSystem");
}

}  // namespace dh::game

namespace dh {

// Null or an empty string means unbound and is accepted; a path that leads to no bindable widget
// is an error. For a widget with both a text and an image, a plain path picks the text, while the
// object form with kind "image" picks the image.
void FieldCodec<game::BindTarget>::read(const nlohmann::json& j, game::BindTarget& value, ReadContext& ctx) {
  if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
    value = {};
    return;
  }
  std::string kind;
  nlohmann::json path = j;
  if (j.is_object()) {
    if (!j.contains("path")) ctx.fail("expected {\"path\": ..., \"kind\": ...}");
    path = j.at("path");
    if (j.contains("kind")) {
      if (!j.at("kind").is_string()) fields::expected(ctx, "text, richText, slider or image", j.at("kind"));
      kind = j.at("kind").get<std::string>();
    }
  } else if (!j.is_string()) {
    fields::expected(ctx, "an object path", j);
  }
  SceneObject& o = fields::readObject(path, ctx);
  auto* part = o.part<WidgetPart>();
  ui::Widget* widget = part != nullptr ? part->widget() : nullptr;
  if (widget == nullptr) ctx.fail("object \"" + o.path() + "\" has no widget");
  value = game::bindableOfKind(widget, kind);
  if (value.kind == game::BindKind::none)
    ctx.fail("object \"" + o.path() + "\" has no " +
             (kind.empty() ? "text, rich text, slider or image" : kind) + " widget to bind");
}

// Only the pointer refers to another object. The kind names a part of the widget, so it stays as
// it is.
void FieldCodec<game::BindTarget>::remap(game::BindTarget& value, const RefMap& map) {
  remapValue(value.widget, map);
}

}  // namespace dh
