/*
 * Carries the player's choices to what they affect: switches to their images and sound sources,
 * languages to buttons and texts, haptic requests to the rumble. A pressed switch publishes its
 * name, and SettingsSystem then flips the matching variable and redraws the window. The language
 * classes subscribe to Translator in start() and hold the subscription's id, with 0 meaning none.
 * Interface sounds go through one shared Audio instance, one-off clips through an object that
 * SoundManager looks up again on each call. Vibration runs from the event through VibrationSystem
 * to a replaceable output function.
 */
#include "game/framework/settings.hpp"

#include <array>
#include <stdexcept>

#include "ecs/system_registry.hpp"
#include "ecs/world.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/rumble.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/widget.hpp"
#include "game/framework/translator.hpp"
#include "game/state/currency_variable.hpp"

namespace dh::game {

// The press changes no state itself. It publishes the name, and SettingsSystem flips the variable
// when it next sees the event, so a switch without settingChange does nothing when pressed.
void Setting::start() {
  if (button != nullptr && settingChange != nullptr)
    button->onClick.addListener([this] { settingChange->publish(settingName); });
}

namespace {
// Walks the tree depth first, the object's own parts before its children.
void visitSources(Transform& t, bool enabled) {
  SceneObject& o = t.object();
  // Returning here skips the whole subtree: sources below an inactive object keep their flags,
  // even where a child's own flag is active.
  if (!o.isLive() || !o.activeSelf()) return;
  for (const auto& p : o.parts())
    if (auto* s = dynamic_cast<SoundSource*>(p.get())) s->enabled = enabled;
  for (Transform* c : t.children()) visitSources(*c, enabled);
}
}  // namespace

void enableSoundSources(SceneGraph& graph, bool enabled) {
  for (Transform* root : graph.roots()) visitSources(*root, enabled);
}

void SettingsSystem::Refresh(Setting& setting) {
  // A switch without a state variable counts as off, so the off image shows.
  const bool state = setting.currentState != nullptr && setting.currentState->value();
  if (setting.on != nullptr) setting.on->enabled = state;
  if (setting.off != nullptr) setting.off->enabled = !state;
  // This name is matched literally; a switch called anything else, such as "vibro", changes its
  // images here and nothing more.
  if (setting.settingName == "sound") enableSoundSources(setting.graph(), state);
}

void SettingsSystem::onAwake() {
  windows_ = world().filter().with<SettingsWindowComponent>().build();
}

void SettingsSystem::onUpdate(float /*deltaTime*/) {
  ecs::World& w = world();
  // Scene files that arrive later bring their windows up to date in their first frame.
  for (ecs::Entity e : windows_) {
    SettingsWindowComponent& window = w.get<SettingsWindowComponent>(e);
    // Until a window has been seen, images are drawn without a press, so that they match the
    // stored values from the start.
    bool refresh = !started_;
    if (window.settingChange != nullptr && window.settingChange->isPublished()) {
      // The last name published counts. With "sound" at true, a press sets it to false, and the
      // refresh further down reads that new value, so the flip has to come first.
      const std::string& name = window.settingChange->last();
      for (Setting* s : window.settings)
        if (s != nullptr && s->currentState != nullptr && s->settingName == name)
          s->currentState->setValue(!s->currentState->value());
      refresh = true;
    }
    if (refresh)
      for (Setting* s : window.settings)
        if (s != nullptr) Refresh(*s);
  }
  // Stays false while there are no windows, so the first update that finds one refreshes it. It
  // falls back to false once the windows are gone, and the next one to appear is drawn again.
  started_ = !windows_.empty();
}

namespace {
ui::Image* imageOf(ui::Button* button) {
  return button != nullptr && button->owner != nullptr ? button->owner->image() : nullptr;
}
}  // namespace

// onDestroy() sets the id to 0, so this unsubscribes just when onDestroy() has not done so.
// Without it the translator would keep a callback to a dead button.
LanguageButton::~LanguageButton() {
  if (subscription_ != 0) Translator::unsubscribeLanguageChange(subscription_);
}

void LanguageButton::start() {
  if (button == nullptr) return;
  // The own colour must be read before the first Refresh(), which may paint the image with
  // selectedColor; read later, that colour would be taken for the button's own.
  if (ui::Image* image = imageOf(button)) ownColor_ = image->color;
  button->onClick.addListener([this] { Translator::ChangeLanguage(language); });
  // The check keeps a repeated start() from adding a second subscription whose predecessor's id
  // would be lost.
  if (subscription_ == 0) subscription_ = Translator::subscribeLanguageChange([this] { Refresh(); });
  Refresh();
}

void LanguageButton::onDestroy() {
  if (subscription_ != 0) Translator::unsubscribeLanguageChange(subscription_);
  subscription_ = 0;
}

void LanguageButton::Refresh() {
  ui::Image* image = imageOf(button);
  if (image == nullptr) return;
  // The current language as the next translation will use it (the system's until someone chooses).
  const int current = Translator::langIndex >= 0 ? Translator::langIndex : Translator::systemLanguageIndex();
  // With langIndex at -1 and a system language of 2, the button whose language is 2 gets
  // selectedColor and a button for 0 goes back to its own colour.
  image->color = current == language ? selectedColor : ownColor_;
}

namespace {
// Publishes a variable's current value again; true when it is of a kind known here.
template <class T, class... Rest>
bool publishAgain(ecs::GlobalBase& g) {
  // Tries one type per step and recurses into the rest, so the variable is published by the first
  // type that fits. A global of a type outside the caller's list, such as a timer, ends in false
  // with nothing published.
  if (auto* v = dynamic_cast<ecs::GlobalVariable<T>*>(&g)) {
    v->publish();
    return true;
  }
  if constexpr (sizeof...(Rest) > 0) return publishAgain<Rest...>(g);
  return false;
}
}  // namespace

LanguageChangeNotifier::~LanguageChangeNotifier() {
  if (subscription_ != 0) Translator::unsubscribeLanguageChange(subscription_);
}

void LanguageChangeNotifier::start() {
  if (subscription_ == 0) subscription_ = Translator::subscribeLanguageChange([this] { notify(); });
}

void LanguageChangeNotifier::onDestroy() {
  if (subscription_ != 0) Translator::unsubscribeLanguageChange(subscription_);
  subscription_ = 0;
}

void LanguageChangeNotifier::notify() {
  // The signal needs no world and goes out first; the named variables are found through the world
  // and are skipped without one.
  if (languageChanged != nullptr) languageChanged->publish();
  ecs::World* w = graph().world();
  if (w == nullptr) return;
  for (const std::string& name : republish)
    if (ecs::GlobalBase* g = w->globals().findByName(name))
      static_cast<void>(publishAgain<float, int, bool, std::string, CurrencyDictionary>(*g));
}

void Audio::awake() {
  // Scene files fill just the two lists, so the dictionary has to be rebuilt before Play() can
  // find a clip.
  soundBank.OnAfterDeserialize();
  // The first player stays. A later one has its whole object destroyed, and returns before it
  // touches instance or its source.
  if (instance != nullptr && instance != this) {
    graph().destroy(object());
    return;
  }
  instance = this;
  if (audioSource == nullptr) audioSource = object().part<SoundSource>();
}

void Audio::onDestroy() {
  // The comparison matters for a duplicate: its destruction must not clear the pointer to the
  // player that stays.
  if (instance == this) instance = nullptr;
}

Audio::~Audio() {
  if (instance == this) instance = nullptr;
}

void Audio::Play(SoundsType type) {
  const std::string* clip = soundBank.find(type);
  if (clip == nullptr || audioSource == nullptr) return;
  // The one source is reused for every type, so loop is reset along with the clip.
  audioSource->clip = *clip;
  audioSource->loop = false;
  audioSource->play();
}

void Audio::PlayShared(SoundsType type) {
  if (instance != nullptr) instance->Play(type);
}

void SoundManager::PlaySound(SceneGraph& graph, const std::string& clip) {
  // An id means something just within its own graph, hence the comparison of graphs before the
  // lookup.
  SceneObject* live = graph_ == &graph ? graph.get(ObjectId{index_, generation_}) : nullptr;
  // The name and part checks guard against another object answering to the remembered id.
  // Whichever check fails, a new object is made and its id remembered.
  if (live == nullptr || !live->isLive() || live->destroyPending() || live->name() != "Sound" ||
      live->part<SoundSource>() == nullptr) {
    live = &graph.create("Sound");
    live->addPart<SoundSource>();
    graph_ = &graph;
    index_ = live->id().index;
    generation_ = live->id().generation;
  }
  soundGo = live;
  audio = live->part<SoundSource>();
  audio->clip = clip;
  audio->play();
}

namespace {
// The position is the enum's value: both lookups and the type registration cast between index and
// HapticTypes. A name inserted out of step with the enum would shift the kinds after it.
constexpr std::array<std::string_view, 10> kHapticNames = {
    "Selection",    "Success",     "Warning",     "Failure",    "LightImpact",
    "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact", "None"};
}

std::string_view hapticTypeName(HapticTypes type) {
  // A negative value turns into a huge index in this cast, so the one bound check rejects both
  // ends.
  const auto i = static_cast<std::size_t>(type);
  if (i >= kHapticNames.size()) throw std::invalid_argument("no haptic type " + std::to_string(i));
  return kHapticNames[i];
}

HapticTypes hapticTypeFromName(std::string_view name) {
  // Exact, case-sensitive match: "Failure" is found at index 3 and becomes HapticTypes::Failure,
  // while "failure" throws.
  for (std::size_t i = 0; i < kHapticNames.size(); ++i)
    if (kHapticNames[i] == name) return static_cast<HapticTypes>(i);
  throw std::invalid_argument("no haptic type \"" + std::string(name) + "\"");
}

Rumble rumbleOf(HapticTypes type) {
  // Short taps for interface feedback, longer and stronger for hits, as a phone's engine feels.
  switch (type) {
    case HapticTypes::Selection:
      // The order is low motor, high motor, milliseconds: a selection leaves low at 0, runs high
      // at 0.25 and lasts 30 ms.
      return {0.0f, 0.25f, 30};
    case HapticTypes::Success:
      return {0.2f, 0.5f, 120};
    case HapticTypes::Warning:
      return {0.4f, 0.4f, 180};
    case HapticTypes::Failure:
      return {0.7f, 0.5f, 300};
    case HapticTypes::LightImpact:
      return {0.15f, 0.3f, 50};
    case HapticTypes::MediumImpact:
      return {0.4f, 0.5f, 80};
    case HapticTypes::HeavyImpact:
      return {0.8f, 0.7f, 120};
    case HapticTypes::RigidImpact:
      return {0.3f, 0.9f, 40};
    case HapticTypes::SoftImpact:
      return {0.5f, 0.1f, 90};
    case HapticTypes::None:
      break;
  }
  // None and values outside the enum give 0 milliseconds, which vibrate() takes as nothing to do.
  return {};
}

// Returns a reference to the one static function, so assigning to the result redirects later
// vibrations. It is built on the first call.
HapticsOutput& hapticsOutput() {
  static HapticsOutput output = [](const Rumble& r) {
    return platform::rumble(r.low, r.high, r.milliseconds);
  };
  return output;
}

bool vibrate(HapticTypes type) {
  const Rumble r = rumbleOf(type);
  // An empty output function is allowed and switches vibration off; calling it unchecked would
  // throw std::bad_function_call.
  if (r.milliseconds <= 0 || !hapticsOutput()) return false;
  return hapticsOutput()(r);
}

void VibrationSystem::onAwake() {
  settings_ = world().filter().with<HapticsComponent>().build();
}

void VibrationSystem::onUpdate(float /*deltaTime*/) {
  // One settings entity serves the game: if there are several, just the first one's event and
  // switch are used.
  const ecs::Entity e = settings_.first();
  if (!e) return;
  const HapticsComponent& h = world().get<HapticsComponent>(e);
  if (h.hapticsEvent == nullptr || !h.hapticsEvent->isPublished()) return;
  // A missing switch counts as on; a present one has to be true.
  if (h.enableVibration != nullptr && !h.enableVibration->value()) return;
  vibrate(h.hapticsEvent->last());
}

void EnableWithDelay::start() {
  SceneObject* target = gameObject;
  if (target == nullptr) return;
  // The id is kept instead of the pointer because the object may be destroyed during the delay.
  // The callback looks it up again and does nothing if it is gone.
  const ObjectId id = target->id();
  SceneGraph* g = &graph();
  tween::tweens().delayedCall(
      static_cast<float>(delay),
      [g, id] {
        if (SceneObject* o = g->get(id)) o->setActive(true);
      },
      true);
}

void SlowmoToggler::Slowmo(bool flag) {
  // Sets the game's shared time scale outright: turning slow motion off gives 1, not the scale
  // that was there before.
  time().timeScale = flag ? 0.25f : 1.0f;
}

void registerSettingsTypes(SceneTypes& types) {
  types.behaviour<Setting>("Setting")
      .field("on", &Setting::on)
      .field("off", &Setting::off)
      .field("settingName", &Setting::settingName)
      .field("currentState", &Setting::currentState)
      .field("button", &Setting::button)
      .field("settingChange", &Setting::settingChange);
  types.provider<SettingsWindowComponent>("SettingsWindowProvider")
      .field("settings", &SettingsWindowComponent::settings)
      .field("settingChange", &SettingsWindowComponent::settingChange);
  types.behaviour<LanguageChangeNotifier>("LanguageChangeNotifier")
      .field("languageChanged", &LanguageChangeNotifier::languageChanged)
      .field("republish", &LanguageChangeNotifier::republish);
  types.behaviour<LanguageButton>("LanguageButton")
      .field("button", &LanguageButton::button)
      .field("language", &LanguageButton::language)
      .field("selectedColor", &LanguageButton::selectedColor);
  types.enumeration<Audio::SoundsType>("SoundsType", {{"Buy", Audio::SoundsType::Buy},
                                                      {"Button", Audio::SoundsType::Button},
                                                      {"Income", Audio::SoundsType::Income},
                                                      {"Background", Audio::SoundsType::Background}});
  // Just the two lists are fields here; the dictionary's entries are private and come from
  // OnAfterDeserialize().
  types.record<Audio::AudioTypeDictionary>("AudioTypeDictionary")
      .field("keyData", &Audio::AudioTypeDictionary::keyData)
      .field("valueData", &Audio::AudioTypeDictionary::valueData);
  types.behaviour<Audio>("Audio")
      .field("audioSource", &Audio::audioSource)
      .field("soundBank", &Audio::soundBank);
  std::vector<std::pair<std::string, HapticTypes>> haptics;
  // Built from the name table, so the names in scene files and those hapticTypeFromName() accepts
  // stay the same.
  for (std::size_t i = 0; i < kHapticNames.size(); ++i)
    haptics.emplace_back(std::string(kHapticNames[i]), static_cast<HapticTypes>(i));
  types.enumeration<HapticTypes>("HapticTypes", haptics);
  types.provider<HapticsComponent>("HapticsProvider")
      .field("hapticsEvent", &HapticsComponent::hapticsEvent)
      .field("enableVibration", &HapticsComponent::enableVibration);
  types.behaviour<EnableWithDelay>("EnableWithDelay")
      .field("gameObject", &EnableWithDelay::gameObject)
      .field("delay", &EnableWithDelay::delay);
  types.globalType("hapticsEvent", typeid(HapticsEvent),
                   [](const std::string& n, const std::string& id, const nlohmann::json* value, bool saved,
                      ReadContext& ctx) -> std::unique_ptr<ecs::GlobalBase> {
                     // Rejects a declaration that gives the event a value or marks it as saved, as
                     // there is nothing to restore.
                     if (value != nullptr || saved) ctx.fail("an event has no value and is not saved");
                     return std::make_unique<HapticsEvent>(n, id);
                   });
  ecs::SystemRegistry::add<SettingsSystem>("SettingsSystem");
  ecs::SystemRegistry::add<VibrationSystem>("VibrationSystem");
}

}  // namespace dh::game
