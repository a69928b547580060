#pragma once
// The player's settings (the sound and vibration switches, the language), the game's sound player
// with its bank of interface sounds, and haptics. Vibration is a gamepad's rumble when one is
// connected (nothing otherwise), always behind the vibration switch.
#include <cstdint>
#include <functional>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"
#include "engine/scene/behaviour.hpp"
#include "game/framework/haptics_event.hpp"
#include "game/framework/serialized_dictionary.hpp"

namespace dh {
class SceneTypes;
class SceneGraph;
class SceneObject;
class SoundSource;
namespace ui {
class Image;
class Button;
}  // namespace ui
}  // namespace dh

namespace dh::game {

using BoolVariable = ecs::GlobalVariable<bool>;
using TextEvent = ecs::GlobalEvent<std::string>;

// One switch of the settings window ("sound" or "vibro").
class Setting : public BehaviourOf<Setting> {
 public:
  ui::Image* on = nullptr;   // shown while the switch is on
  ui::Image* off = nullptr;  // shown while it is off
  std::string settingName;
  BoolVariable* currentState = nullptr;
  // The switch's button publishes settingName on settingChange when pressed.
  ui::Button* button = nullptr;
  TextEvent* settingChange = nullptr;

  void start() override;
};

struct SettingsWindowComponent {
  std::vector<Setting*> settings;
  TextEvent* settingChange = nullptr;  // the name of the switch that was pressed
};

class SettingsSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // Both images follow the state; the sound switch turns every sound source on an active object on
  // or off (sources made later are left as they are until the next change).
  static void Refresh(Setting& setting);

 private:
  ecs::Filter windows_;
  bool started_ = false;
};

// Sets the enabled flag of every sound source on an active scene object.
void enableSoundSources(SceneGraph& graph, bool enabled);

// A language button of the settings window: changes the language of every text on screen. The
// button of the current language shows `selectedColor`, the others their own colour.
class LanguageButton : public BehaviourOf<LanguageButton> {
 public:
  ui::Button* button = nullptr;
  int language = 0;  // the phrase table's column
  glm::vec4 selectedColor{0.96f, 0.66f, 0.23f, 1.0f};

  LanguageButton() = default;
  LanguageButton(const LanguageButton& other)
      : BehaviourOf<LanguageButton>(other),
        button(other.button),
        language(other.language),
        selectedColor(other.selectedColor) {}
  LanguageButton& operator=(const LanguageButton&) = delete;
  ~LanguageButton() override;

  void start() override;
  void onDestroy() override;
  void Refresh();

 private:
  std::size_t subscription_ = 0;
  glm::vec4 ownColor_{1.0f};
};

// Tells the screens that the language changed: publishes `languageChanged` and publishes the
// variables named in `republish` again (same values) so that texts built from them in code are built
// anew; a name no scene declares is passed over (a screen scene may load beside any main scene).
// Texts with LocalizedText follow by themselves.
class LanguageChangeNotifier : public BehaviourOf<LanguageChangeNotifier> {
 public:
  ecs::GlobalSignal* languageChanged = nullptr;
  std::vector<std::string> republish;

  LanguageChangeNotifier() = default;
  LanguageChangeNotifier(const LanguageChangeNotifier& other)
      : BehaviourOf<LanguageChangeNotifier>(other),
        languageChanged(other.languageChanged),
        republish(other.republish) {}
  LanguageChangeNotifier& operator=(const LanguageChangeNotifier&) = delete;
  ~LanguageChangeNotifier() override;

  void start() override;
  void onDestroy() override;
  void notify();

 private:
  std::size_t subscription_ = 0;
};

class Audio : public BehaviourOf<Audio> {
 public:
  enum class SoundsType { Buy = 0, Button = 1, Income = 2, Background = 3 };
  // Clip names in content/sounds.
  using AudioTypeDictionary = SerializedDictionary<SoundsType, std::string>;

  static inline Audio* instance = nullptr;
  SoundSource* audioSource = nullptr;  // its own object's when empty
  AudioTypeDictionary soundBank;

  Audio() = default;
  Audio(const Audio&) = default;
  ~Audio() override;
  void awake() override;
  void onDestroy() override;
  // Plays the bank's clip for `type` once; nothing when the bank has none.
  void Play(SoundsType type);
  // Through the active player, if there is one.
  static void PlayShared(SoundsType type);
};

// A shared "Sound" object for one-off clips, made on first use and again after its scene went.
struct SoundManager {
  static inline SceneObject* soundGo = nullptr;
  static inline SoundSource* audio = nullptr;
  static void PlaySound(SceneGraph& graph, const std::string& clip);

 private:
  // Looked up by id each time: the object may be gone with its scene (or its graph) since.
  static inline SceneGraph* graph_ = nullptr;
  static inline std::uint32_t index_ = 0xffffffffu;
  static inline std::uint32_t generation_ = 0;
};

// How strong and how long each kind of feedback rumbles (0 .. 1, milliseconds).
struct Rumble {
  float low = 0.0f;
  float high = 0.0f;
  int milliseconds = 0;
};
[[nodiscard]] Rumble rumbleOf(HapticTypes type);

// Where vibration goes: the gamepads' rumble unless a test puts something else here. Returns
// whether a device rumbled.
using HapticsOutput = std::function<bool(const Rumble&)>;
HapticsOutput& hapticsOutput();
// Vibrates once (None does nothing). The caller checks the vibration switch.
bool vibrate(HapticTypes type);

// The scene's haptics settings: the event that asks for feedback and the vibration switch.
struct HapticsComponent {
  HapticsEvent* hapticsEvent = nullptr;
  BoolVariable* enableVibration = nullptr;
};

// Plays the last haptics event of the frame while the vibration switch is on.
class VibrationSystem : public ecs::System {
 public:
  static constexpr bool PluginNotExist = false;  // the gamepad's rumble serves
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter settings_;
};

// Activates an object after `delay` seconds of real time.
class EnableWithDelay : public BehaviourOf<EnableWithDelay> {
 public:
  SceneObject* gameObject = nullptr;
  int delay = 0;
  void start() override;
};

struct SlowmoToggler {
  static void Slowmo(bool flag);
};

// Registers the settings, sound and haptics types and systems, and the "haptics" global kind.
void registerSettingsTypes(SceneTypes& types);

}  // namespace dh::game
