/*
 * Gathers the framework's scene type registrations behind one call. registerFrameworkTypes
 * registers the translator types defined here, then hands the same SceneTypes to the register
 * functions for bindings, windows, widgets, settings, timers and the lose window. A new group of
 * framework types needs its call added there.
 */
#include "game/framework/framework_types.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/widget.hpp"
#include "game/framework/binding.hpp"
#include "game/framework/lose_window.hpp"
#include "game/framework/settings.hpp"
#include "game/framework/timers.hpp"
#include "game/framework/translator.hpp"
#include "game/framework/widget_behaviours.hpp"
#include "game/framework/windows.hpp"

namespace dh::game {

namespace {
void registerTranslatorTypes(SceneTypes& types) {
  types.behaviour<Translator>("Translator")
      .field("localizationFile", &Translator::localizationFile)
      .field("fetchStringsToFile", &Translator::fetchStringsToFile)
      .field("showDebugMessages", &Translator::showDebugMessages);
  types.behaviour<LocalizedText>("LocalizedText")
      .field("text", &LocalizedText::text)
      .field("richText", &LocalizedText::richText)
      .validate([](LocalizedText& t, SceneObject& self) {
        // One field set in the scene data is enough to stop the automatic choice, so a chosen text
        // is not joined by the widget's rich text.
        if (t.text != nullptr || t.richText != nullptr) return;
        auto* w = self.part<WidgetPart>();
        if (w == nullptr || w->widget() == nullptr) return;
        // Both parts are taken as the widget reports them, so either may still be null afterwards.
        t.text = w->widget()->text();
        t.richText = w->widget()->richText();
      });
  types.behaviour<StringsFinder>("StringsFinder")
      .field("fetchStringsToFile", &StringsFinder::fetchStringsToFile)
      .field("stringsInGame", &StringsFinder::stringsInGame);
}
}  // namespace

void registerFrameworkTypes(SceneTypes& types) {
  registerTranslatorTypes(types);
  registerBindingTypes(types);
  registerWindowTypes(types);
  registerWidgetTypes(types);
  registerSettingsTypes(types);
  registerTimerTypes(types);
  registerLoseWindowTypes(types);
}

}  // namespace dh::game
