/*
 * Tells the scene loader and the system registry which analytics types exist, so that scene data
 * can name them and the systems can be found by name. Consent and onboarding types come from their
 * own files' functions, called from here.
 */
#include "game/analytics/analytics_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/analytics/ab_tests.hpp"
#include "game/analytics/analytics_data.hpp"
#include "game/analytics/consent_dialog.hpp"
#include "game/analytics/onboarding.hpp"
#include "game/analytics/play_time_system.hpp"
#include "game/analytics/redesigned_analytics_system.hpp"

namespace dh::game {

void registerAnalyticsTypes(SceneTypes& types) {
  types.provider<LevelComponent>("LevelProvider").field("oneSec", &LevelComponent::oneSec);
  types.enumeration<ABDisablerVariants>("ABDisablerVariants",
                                        {{"Bots", ABDisablerVariants::Bots}, {"Mines", ABDisablerVariants::Mines}});
  // The scene supplies switchObject and state; object is filled in by the validation step with the
  // address of the scene object that carries the component.
  types.provider<ABDisabler>("ABDisabler")
      .field("switchObject", &ABDisabler::switchObject)
      .field("state", &ABDisabler::state)
      .validate([](ABDisabler& d, SceneObject& self) { d.object = &self; });
  registerConsentTypes(types);
  registerOnboardingTypes(types);
  types.globalType("analyticsEvent", typeid(AnalyticsEvent),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     // An event is a signal with nothing to keep, so scene data that gives it a
                     // value or marks it saved is reported as an error.
                     if (value != nullptr || saved) ctx.fail("an event has no value and is not saved");
                     return std::make_unique<AnalyticsEvent>(n, id);
                   });
  ecs::SystemRegistry::add<ABTestingSystem>("ABTestingSystem");
  ecs::SystemRegistry::add<RedesignedAnalyticsSystem>("RedesignedAnalyticsSystem");
  ecs::SystemRegistry::add<PlayTimeSystem>("PlayTimeSystem");
  ecs::SystemRegistry::add<AnalyticsSystem>("AnalyticsSystem");
  ecs::SystemRegistry::add<AnalyticsReportSystem>("AnalyticsReportSystem");
}

}  // namespace dh::game
