// The settings switches (images, sound sources, saved across a restart), the sound player's bank,
// vibration behind its switch, and the dictionary stored as two lists.
#include "game/framework/settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/key_value_store.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/sound_source.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/framework/framework_fixture.hpp"
#include "game/framework/serialized_dictionary.hpp"

namespace dh::game {
namespace {

using test::FrameworkScene;

// The three switches differ on purpose. Sound has a button and its own name, Vibration has a name
// but no button, and Nameless shows the vibro variable without a settingName. Both variables are
// saved and start as true, and the sound bank lists Buy twice with different clips.
constexpr const char* kSettingsScene = R"({
  "scene": "settings",
  "globals": [
    {"name": "settingChange", "id": "3a000000000000000000000000000001", "type": "textEvent"},
    {"name": "sound", "id": "3a000000000000000000000000000002", "type": "bool", "value": true, "saved": true},
    {"name": "vibro", "id": "3a000000000000000000000000000003", "type": "bool", "value": true, "saved": true},
    {"name": "hapticsEvent", "id": "3a000000000000000000000000000004", "type": "hapticsEvent"}
  ],
  "systems": ["SettingsSystem", "VibrationSystem"],
  "objects": [
    {"name": "Music", "components": [{"type": "SoundSource", "clip": "engine_hum", "loop": true}]},
    {"name": "Audio", "components": [{"type": "SoundSource"},
      {"type": "Audio", "soundBank": {"keyData": ["Buy", "Button", "Buy"], "valueData": ["coins", "button", "buy"]}}]},
    {"name": "Haptics", "components": [{"type": "HapticsProvider", "hapticsEvent": "hapticsEvent", "enableVibration": "vibro"}]},
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Window", "components": [{"type": "Widget", "kinds": []},
        {"type": "SettingsWindowProvider", "settings": ["./Sound", "./Vibration", "./Nameless"], "settingChange": "settingChange"}],
       "children": [
        {"name": "Sound", "components": [{"type": "Widget", "kinds": []},
          {"type": "Setting", "on": "./On", "off": "./Off", "settingName": "sound", "currentState": "sound",
           "button": "./Switch", "settingChange": "settingChange"}], "children": [
          {"name": "Switch", "components": [{"type": "Widget", "kinds": ["image", "button"]}]},
          {"name": "On", "components": [{"type": "Widget", "kinds": ["image"]}]},
          {"name": "Off", "components": [{"type": "Widget", "kinds": ["image"]}]}]},
        {"name": "Vibration", "components": [{"type": "Widget", "kinds": []},
          {"type": "Setting", "on": "./On", "off": "./Off", "settingName": "vibro", "currentState": "vibro"}], "children": [
          {"name": "On", "components": [{"type": "Widget", "kinds": ["image"]}]},
          {"name": "Off", "components": [{"type": "Widget", "kinds": ["image"]}]}]},
        {"name": "Nameless", "components": [{"type": "Widget", "kinds": []},
          {"type": "Setting", "on": "./On", "off": "./Off", "currentState": "vibro"}], "children": [
          {"name": "On", "components": [{"type": "Widget", "kinds": ["image"]}]},
          {"name": "Off", "components": [{"type": "Widget", "kinds": ["image"]}]}]}
      ]}
    ]}
  ]
})";

// Runs the settings scene against a store in memory and records rumbles instead of sending them to
// a device. The store belongs to the fixture and not to the scene, so start() can be called again
// within a test to act as a restart with the saved values still there.
struct Settings : ::testing::Test {
  // Declared before the scene, so it is destroyed after it.
  MemoryStore store;
  std::unique_ptr<FrameworkScene> s;
  std::vector<Rumble> rumbles;
  // The haptics output is shared by the whole process; the one found in SetUp is put back in
  // TearDown.
  HapticsOutput before;

  void SetUp() override {
    // Must come before start(), so that the scene's saved variables are loaded with this store in
    // place.
    setStore(&store);
    before = hapticsOutput();
    // The recorder captures the fixture by pointer and must therefore be replaced before the
    // fixture goes away.
    hapticsOutput() = [this](const Rumble& r) {
      rumbles.push_back(r);
      return true;
    };
    start();
  }
  void TearDown() override {
    // The scene goes first, while the store and the haptics output it was running with are still
    // in place.
    s.reset();
    hapticsOutput() = before;
    setStore(nullptr);
  }
  void start() {
    // The old scene has to be gone before the new one is built. Assigning directly would construct
    // the new one first, and the old one's destructor would then reset the translator under it.
    s.reset();
    s = std::make_unique<FrameworkScene>();
    s->load(kSettingsScene);
    // One frame lets the systems bring images and sound sources into their starting state.
    s->frame();
  }
  bool image(const std::string& path) { return s->widget(path).image()->enabled; }
  bool state(const char* name) { return s->global<BoolVariable>(name).value(); }
  // The object must carry a SoundSource: a wrong path throws, but a missing part is not checked.
  SoundSource& source(const char* path) { return *s->object(path).part<SoundSource>(); }
  // Sends a switch's name the way a button does, but by event, so it also works for switches
  // without a button and for names that match none. The event is queued for the next frame, hence
  // the two frames.
  void press(const std::string& name) {
    s->global<TextEvent>("settingChange").nextFrame(name);
    s->frames(2);
  }
};

TEST_F(Settings, AtStartEachSwitchShowsExactlyOneOfItsImages) {
  // Nameless shows its On image too, because it follows vibro, which starts as true.
  for (const char* sw : {"Ui/Window/Sound", "Ui/Window/Vibration", "Ui/Window/Nameless"}) {
    EXPECT_TRUE(image(std::string(sw) + "/On")) << sw;
    EXPECT_FALSE(image(std::string(sw) + "/Off")) << sw;
  }
  EXPECT_TRUE(source("Music").enabled);
}

TEST_F(Settings, TheSoundSwitchTurnsEverySoundSourceOffAndOnAgain) {
  press("sound");
  EXPECT_FALSE(state("sound"));
  EXPECT_FALSE(image("Ui/Window/Sound/On"));
  EXPECT_TRUE(image("Ui/Window/Sound/Off"));
  EXPECT_FALSE(source("Music").enabled) << "the background music too";
  EXPECT_FALSE(source("Audio").enabled);
  EXPECT_TRUE(state("vibro")) << "one switch flips, the other stays";
  // A source made after the change keeps its own setting until the next change.
  SoundManager::PlaySound(s->runtime->graph(), "button");
  // Stops here if no source was made, as the next line dereferences it.
  ASSERT_NE(SoundManager::audio, nullptr);
  EXPECT_TRUE(SoundManager::audio->enabled);
  // The second press reaches the source made in between as well, not only those the scene loaded
  // with.
  press("sound");
  EXPECT_TRUE(state("sound"));
  EXPECT_TRUE(source("Music").enabled);
  EXPECT_TRUE(SoundManager::audio->enabled);
}

TEST_F(Settings, TheSwitchesButtonPublishesItsName) {
  // Invokes the click handler directly, without pointer input. The handler publishes the
  // settingName "sound", which then takes the same path as press().
  s->widget("Ui/Window/Sound/Switch").button()->onClick.invoke();
  s->frame();
  EXPECT_FALSE(state("sound"));
  EXPECT_TRUE(image("Ui/Window/Sound/Off"));
}

TEST_F(Settings, ANameMatchingNoSwitchFlipsNothingButRefreshesEveryImage) {
  // Someone else changed the variable: the images catch up on the next press of any name.
  s->global<BoolVariable>("vibro").setValue(false);
  // Changing the variable does not redraw the switch; even after a full frame the old image
  // stands.
  s->frame();
  EXPECT_TRUE(image("Ui/Window/Vibration/On")) << "no press yet";
  press("volume");
  EXPECT_FALSE(state("vibro"));
  EXPECT_TRUE(state("sound"));
  EXPECT_FALSE(image("Ui/Window/Vibration/On"));
  EXPECT_TRUE(image("Ui/Window/Vibration/Off"));
  EXPECT_TRUE(image("Ui/Window/Nameless/Off")) << "a switch without a name only follows its variable";
}

TEST_F(Settings, TheSwitchesSurviveARestart) {
  press("sound");
  press("vibro");
  // Without the flip the checks after the restart would prove nothing.
  ASSERT_FALSE(state("sound"));
  // The scene text still says true for both variables, so a false after this can only come from
  // the store.
  start();
  EXPECT_FALSE(state("sound"));
  EXPECT_FALSE(state("vibro"));
  EXPECT_TRUE(image("Ui/Window/Sound/Off"));
  EXPECT_FALSE(source("Music").enabled) << "a restart with the sound off starts silent";
}

TEST_F(Settings, VibrationRumblesOncePerFrameAndOnlyWhileItsSwitchIsOn) {
  auto& haptics = s->global<HapticsEvent>("hapticsEvent");
  // Two requests fall into one frame: the later, heavier one replaces the first, and a single
  // rumble comes out.
  haptics.nextFrame(HapticTypes::LightImpact);
  haptics.nextFrame(HapticTypes::HeavyImpact);
  s->frames(2);
  ASSERT_EQ(rumbles.size(), 1u) << "the frame's last request";
  EXPECT_EQ(rumbles[0].milliseconds, rumbleOf(HapticTypes::HeavyImpact).milliseconds);
  haptics.nextFrame(HapticTypes::None);
  s->frames(2);
  EXPECT_EQ(rumbles.size(), 1u) << "None is no vibration";
  press("vibro");
  // Requests through the event's own helper are held back by the switch just like those made with
  // nextFrame.
  haptics.VibrationSuccess();
  s->frames(2);
  haptics.nextFrame(HapticTypes::Failure);
  s->frames(2);
  EXPECT_EQ(rumbles.size(), 1u) << "switched off: nothing";
  press("vibro");
  haptics.nextFrame(HapticTypes::Failure);
  s->frames(2);
  // The count goes from 1 to 2, not further: requests made while the switch was off were dropped,
  // not kept for later.
  EXPECT_EQ(rumbles.size(), 2u);
}

TEST_F(Settings, TheBankPlaysItsClipThroughThePlayersSourceAndTheLaterOfTwoKeysWins) {
  ASSERT_EQ(Audio::instance, s->object("Audio").behaviour<Audio>());
  // The bank's keys are Buy, Button, Buy with the clips coins, button, buy; the second Buy
  // replaces coins.
  Audio::instance->Play(Audio::SoundsType::Buy);
  EXPECT_EQ(source("Audio").clip, "buy");
  EXPECT_EQ(source("Audio").playRequests, 1);
  // The clip is emptied so that a wrongly played Income would leave a visible trace.
  source("Audio").clip = "";
  Audio::instance->Play(Audio::SoundsType::Income);
  EXPECT_EQ(source("Audio").clip, "") << "no clip for Income: nothing plays";
  EXPECT_EQ(hapticTypeName(HapticTypes::RigidImpact), "RigidImpact");
  EXPECT_EQ(hapticTypeFromName("SoftImpact"), HapticTypes::SoftImpact);
  // An unknown name is an error for the caller to handle, not a silent None.
  EXPECT_THROW(static_cast<void>(hapticTypeFromName("Buzz")), std::invalid_argument);
}

TEST(SerializedDictionaries, PairsLoadUpToTheShorterListAndStoreInTheirOrder) {
  SerializedDictionary<int, std::string> d;
  // Four keys meet three values, giving the pairs 3-a, 1-b and 3-c. The second 3 overwrites a with
  // c, which leaves two entries, and 7 has no partner.
  d.keyData = {3, 1, 3, 7};
  d.valueData = {"a", "b", "c"};
  d.OnAfterDeserialize();
  EXPECT_EQ(d.size(), 2u);
  ASSERT_NE(d.find(3), nullptr);
  EXPECT_EQ(*d.find(3), "c") << "a repeated key keeps the later value";
  EXPECT_EQ(d.find(7), nullptr) << "past the shorter list";
  // The lists are filled with other content first, to show that storing replaces them instead of
  // adding to them.
  d.keyData = {9};
  d.valueData = {};
  d.OnBeforeSerialize();
  // The order is that of first insertion, not sorted: 3 keeps its place although its value came
  // later.
  EXPECT_EQ(d.keyData, (std::vector<int>{3, 1}));
  EXPECT_EQ(d.valueData, (std::vector<std::string>{"c", "b"}));
}

}  // namespace
}  // namespace dh::game

namespace dh::game {
namespace {

TEST(LanguageButtons, AButtonChangesTheLanguageAndTheCurrentOneStandsOut) {
  test::FrameworkScene s;
  // Loaded after the fixture is constructed, because its constructor resets the translator. The
  // first line is the header; the second holds one phrase in five languages, and the language
  // index picks the column, so 3 gives the Korean text.
  Translator::InitializeFromText("h~h~h~h~h\nClose~Fermer~閉じる~닫기~Schließen\n");
  Translator::ChangeLanguage(0);
  s.load(
      R"({"scene": "languages", "objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "English", "components": [{"type": "Widget", "kinds": ["image", "button"], "color": "#2e6f9eff"},
                                       {"type": "LanguageButton", "button": ".", "language": 0}]},
    {"name": "Korean", "components": [{"type": "Widget", "kinds": ["image", "button"], "color": "#2e6f9eff"},
                                      {"type": "LanguageButton", "button": ".", "language": 3, "selectedColor": "#ff0000ff"}]},
    {"name": "Close", "components": [{"type": "Widget", "kinds": ["text"], "text": "Close"}, {"type": "LocalizedText"}]}]}]})");
  s.frame();
  const auto colour = [&](const char* path) { return s.widget(path).image()->color; };
  // Both buttons are given the same colour, so the unselected Korean one supplies the value that
  // English must return to.
  const glm::vec4 own = colour("Ui/Korean");
  EXPECT_NE(colour("Ui/English"), own) << "English is the current language";
  s.widget("Ui/Korean").button()->onClick.invoke();
  // No frame is stepped after the click: language, label and both colours must have changed within
  // the handler itself.
  EXPECT_EQ(Translator::langIndex, 3);
  EXPECT_EQ(s.widget("Ui/Close").text()->text, "닫기");
  EXPECT_EQ(colour("Ui/Korean"), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(colour("Ui/English"), own) << "back to its own colour";
}

}  // namespace
}  // namespace dh::game
