// Widgets bound to globals: registration, the frame in which a published value arrives, each widget
// written once per publication, the text form, late sources and the scene errors.
#include "game/framework/binding.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ecs/global_components.hpp"
#include "ecs/global_event.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"
#include "engine/scene/scene_error.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/framework/framework_fixture.hpp"

namespace dh::game {
namespace {

using test::FrameworkScene;

// Runs a callback in its frame update, at the place in the frame where the system was added.
class Hook : public ecs::System {
 public:
  explicit Hook(std::function<void()> fn) : fn_(std::move(fn)) {}
  void onUpdate(float) override {
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (fn_) fn_();
  }

 private:
  std::function<void()> fn_;
};

// One source feeds several widgets and several kinds: "money" drives two texts and a rich text,
// "ratio" is a text that drives two fills. "title" is an event and has no starting value. "Both"
// carries a text and an image part, so its binder has to name the kind it wants. BinderSystem is
// listed ahead of the update systems, which lets a binding be registered and written in one frame.
constexpr const char* kScene = R"({
  "scene": "ui",
  "globals": [
    {"name": "money", "id": "0a000000000000000000000000000001", "type": "float", "value": 2.5},
    {"name": "count", "id": "0a000000000000000000000000000002", "type": "int", "value": 3},
    {"name": "ratio", "id": "0a000000000000000000000000000003", "type": "text", "value": "0.25"},
    {"name": "title", "id": "0a000000000000000000000000000004", "type": "textEvent"},
    {"name": "face", "id": "0a000000000000000000000000000005", "type": "sprite", "value": "boat"}
  ],
  "systems": ["BinderSystem", "DefaultUpdateRichTextLabelSystem", "DefaultUpdateTextSystem",
              "DefaultUpdateSliderSystem", "DefaultUpdateImageFillAmountSystem", "DefaultUpdateImageSystem"],
  "objects": [
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "MoneyA", "components": [{"type": "Widget", "kinds": ["text"]}, {"type": "Binder", "source": "money"}]},
      {"name": "MoneyB", "components": [{"type": "Widget", "kinds": ["text"]}, {"type": "Binder", "source": "money"}]},
      {"name": "MoneyRich", "components": [{"type": "Widget", "kinds": ["richText"]}, {"type": "Binder", "source": "money"}]},
      {"name": "CountBar", "components": [{"type": "Widget", "kinds": ["slider"], "maxValue": 10},
                                          {"type": "Binder", "source": "count"}]},
      {"name": "RatioFill", "components": [{"type": "Widget", "kinds": ["image"]}, {"type": "Binder", "source": "ratio"}]},
      {"name": "Title", "components": [{"type": "Widget", "kinds": ["text"], "text": "none"},
                                       {"type": "Binder", "source": "title"}]},
      {"name": "Face", "components": [{"type": "Widget", "kinds": ["image"]}, {"type": "Binder", "source": "face"}]},
      {"name": "Both", "components": [{"type": "Widget", "kinds": ["text", "image"]},
                                      {"type": "Binder", "source": "ratio", "target": {"path": ".", "kind": "image"}}]}
    ]}
  ]
})";

// Wraps the scene's systems between two hooks, so a test can publish on either side of them within
// one frame. The tests set a callback, run a frame and usually clear it again, because a callback
// left in place would publish in every later frame.
struct Binding : ::testing::Test {
  FrameworkScene s;
  std::function<void()> early;  // runs before the binder system
  std::function<void()> late;   // runs after the default update systems

  void SetUp() override {
    // Systems run in the order they were added, so this hook has to go in before load() adds the
    // scene's own systems, and the other one after. The lambda reads the member in every frame,
    // which lets a test swap the callback at any time.
    s.world().addSystem<Hook>([this] {
      if (early) early();
    });
    s.load(kScene);
    s.world().addSystem<Hook>([this] {
      if (late) late();
    });
  }
  std::string text(std::string_view path) { return s.widget(path).text()->text; }
};

TEST_F(Binding, RegistrationWritesEachVariablesCurrentValueInTheFirstFrame) {
  // Nothing has been published yet; the values below come from registration, which takes place in
  // this frame and not during the load.
  s.frame();
  EXPECT_EQ(text("Ui/MoneyA"), "2.5");
  EXPECT_EQ(text("Ui/MoneyB"), "2.5");
  EXPECT_EQ(s.widget("Ui/MoneyRich").richText()->text, "2.5");
  // An int source reaches the slider as a float, and the text "0.25" is parsed into a fill amount.
  EXPECT_FLOAT_EQ(s.widget("Ui/CountBar").slider()->value(), 3.0f);
  EXPECT_FLOAT_EQ(s.widget("Ui/RatioFill").image()->fillAmount(), 0.25f);
  EXPECT_EQ(s.widget("Ui/Face").image()->sprite, "boat");
  EXPECT_FLOAT_EQ(s.widget("Ui/Both").image()->fillAmount(), 0.25f);
  EXPECT_EQ(text("Ui/Both"), "") << "the binder names the image part; the text stays unbound";
  // An event holds no value: its widget keeps its own text until the event is published.
  EXPECT_EQ(text("Ui/Title"), "none");
}

TEST_F(Binding, AValuePublishedBeforeTheBinderArrivesInTheSameFrameAndOneAfterItInTheNext) {
  s.frame();
  // Valid for the whole test: the callbacks capture this reference and run only inside the frame()
  // calls below.
  auto& money = s.global<ecs::GlobalVariable<float>>("money");
  early = [&] { money.setValue(7.0f); };
  s.frame();
  early = nullptr;
  EXPECT_EQ(text("Ui/MoneyA"), "7");
  EXPECT_EQ(text("Ui/MoneyB"), "7");
  EXPECT_EQ(s.widget("Ui/MoneyRich").richText()->text, "7");

  // Published for the next frame by a system after the update systems: visible from the start of the
  // next frame, so it arrives then.
  late = [&] { money.setValueNextFrame(9.0f); };
  s.frame();
  late = nullptr;
  // The new value is set for the next frame, so this frame's widgets still show 7.
  EXPECT_EQ(text("Ui/MoneyA"), "7");
  s.frame();
  EXPECT_EQ(text("Ui/MoneyA"), "9");

  // Published "now" after the binder system: only this frame sees it published, so its widgets miss
  // it. Scenes list the binder after the systems that publish at once.
  late = [&] { money.setValue(11.0f); };
  s.frame();
  late = nullptr;
  s.frame();
  EXPECT_EQ(text("Ui/MoneyA"), "9");
}

TEST_F(Binding, EachPublicationIsWrittenOnceAndTheLastValueOfTheFrameWins) {
  s.frame();
  auto& title = s.global<ecs::GlobalEvent<std::string>>("title");
  // Both publications fall before the update systems run, so the widget is written once, with the
  // later text.
  early = [&] {
    title.publish("first");
    title.publish("second");
  };
  s.frame();
  early = nullptr;
  EXPECT_EQ(text("Ui/Title"), "second");
  // Once written, the widget is left alone until the next publication.
  s.widget("Ui/Title").text()->text = "edited";
  // The hand-made edit serves as a probe: any repeated write of "second" would overwrite it.
  s.frames(2);
  EXPECT_EQ(text("Ui/Title"), "edited");
  // The marker sits on the global's entity, not on the widget's, and is gone once the pending
  // value has been written.
  EXPECT_FALSE(s.world().has<UpdateMarker>(title.entity())) << "nothing waits once every record is written";
  early = [&] { title.publish("third"); };
  s.frame();
  // Clearing the marker does not end the binding; the next publication reaches the same widget.
  EXPECT_EQ(text("Ui/Title"), "third");
}

TEST_F(Binding, SlidersFillsAndPicturesFollowTheirGlobals) {
  s.frame();
  // One publication per global, all in the same frame. The single change of "ratio" has to reach
  // both RatioFill and the image part of Both.
  early = [&] {
    s.global<ecs::GlobalVariable<int>>("count").setValue(8);
    s.global<ecs::GlobalVariable<std::string>>("ratio").setValue("0.75");
    s.global<SpriteVariable>("face").setValue(SpriteRef{"fish"});
  };
  s.frame();
  EXPECT_FLOAT_EQ(s.widget("Ui/CountBar").slider()->value(), 8.0f);
  EXPECT_FLOAT_EQ(s.widget("Ui/RatioFill").image()->fillAmount(), 0.75f);
  EXPECT_FLOAT_EQ(s.widget("Ui/Both").image()->fillAmount(), 0.75f);
  EXPECT_EQ(s.widget("Ui/Face").image()->sprite, "fish");
}

TEST_F(Binding, AFloatShowsItsRawTextFormWithoutNumberFormatting) {
  s.frame();
  early = [&] { s.global<ecs::GlobalVariable<float>>("money").setValue(1234567.5f); };
  s.frame();
  // The expected text comes from the same conversion, so the test does not fix the digits itself.
  // 1234567.5 is exactly representable as a float, and the comma check below rules out thousands
  // separators.
  EXPECT_EQ(text("Ui/MoneyA"), ecs::TextForm<float>::write(1234567.5f));
  EXPECT_EQ(text("Ui/MoneyA").find(','), std::string::npos);
}

TEST_F(Binding, ABarBoundToATextThatIsNoNumberFailsWhenPublished) {
  s.frame();
  early = [&] { s.global<ecs::GlobalVariable<std::string>>("ratio").setValue("lots"); };
  // The exception leaves frame() itself. Its type is left open here, unlike in the registration
  // tests below.
  EXPECT_ANY_THROW(s.frame());
}

TEST_F(Binding, ARemovedBinderTakesItsWidgetOutOfTheRecord) {
  s.frame();
  auto& money = s.global<ecs::GlobalVariable<float>>("money");
  const auto& record = s.world().get<UpdateTextComponent>(money.entity());
  // The record lives on the global's entity and lists plain texts only: MoneyA and MoneyB, but not
  // MoneyRich, although it shares the source.
  ASSERT_EQ(record.texts.size(), 2u);
  s.runtime->graph().destroy(s.object("Ui/MoneyB"));
  s.frame();
  // Fetched anew, so the count does not depend on a reference taken before the object was
  // destroyed.
  EXPECT_EQ(s.world().get<UpdateTextComponent>(money.entity()).texts.size(), 1u);
  // Publishing after the removal shows that the remaining entry still works and that the destroyed
  // widget is not written.
  early = [&] { money.setValue(4.0f); };
  s.frame();
  EXPECT_EQ(text("Ui/MoneyA"), "4");
}

// A source assigned late registers in the first frame in which both ends are set.
TEST(BindingLate, ABinderWithoutASourceWaitsAndRegistersOnceItHasOne) {
  FrameworkScene s;
  // The binder has no "source" field, so it loads without one. A missing source is allowed, while
  // a source that names an unknown global fails the load.
  s.load(R"({"scene": "late",
    "globals": [{"name": "fuel", "id": "0b000000000000000000000000000001", "type": "float", "value": 0.5}],
    "systems": ["BinderSystem", "DefaultUpdateTextSystem"],
    "objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Fuel", "components": [{"type": "Widget", "kinds": ["text"], "text": "-"}, {"type": "Binder"}]}]}]})");
  s.frames(3);
  EXPECT_EQ(s.widget("Ui/Fuel").text()->text, "-");
  auto& fuel = s.global<ecs::GlobalVariable<float>>("fuel");
  BinderComponent& b = s.world().get<BinderComponent>(s.object("Ui/Fuel").entity());
  // The marker tells a waiting binder from a registered one; after three frames without a source
  // it must still be absent.
  EXPECT_FALSE(s.world().has<BinderInitializedMarker>(s.object("Ui/Fuel").entity()));
  b.source = &fuel;
  // One frame is enough: BinderSystem registers the binding and DefaultUpdateTextSystem, listed
  // after it, writes the current 0.5.
  s.frame();
  EXPECT_EQ(s.widget("Ui/Fuel").text()->text, "0.5");
  EXPECT_TRUE(s.world().has<BinderInitializedMarker>(s.object("Ui/Fuel").entity()));
}

TEST(BindingErrors, ATargetOfNoBindableKindAndASourceWithoutAFloatFailRegistration) {
  FrameworkScene s;
  // The scene lists no systems and no binders, so the only registrations are the direct calls
  // below, whose exceptions can be caught here.
  s.load(R"({"scene": "bad",
    "globals": [{"name": "flag", "id": "0c000000000000000000000000000001", "type": "bool", "value": true},
                {"name": "amount", "id": "0c000000000000000000000000000002", "type": "float", "value": 1}],
    "objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [{"type": "Widget", "kinds": ["slider"]}]},
      {"name": "Button", "components": [{"type": "Widget", "kinds": ["button"]}]}]}]})");
  ecs::World& w = s.world();
  // The slider is a valid target, which leaves the bool source as the only reason to fail.
  BinderComponent bar{firstBindable(&s.widget("Ui/Bar")), &s.global<ecs::GlobalBase>("flag")};
  try {
    registerBinding(w, bar);
    // Reached only when nothing was thrown. It ends the test, so the button half does not run
    // after this failure.
    FAIL() << "a bool gives no float";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "bg");
  }
  BinderComponent button{firstBindable(&s.widget("Ui/Button")), &s.global<ecs::GlobalBase>("amount")};
  // firstBindable reports an unsuitable widget through the kind "none" instead of throwing; it is
  // registerBinding that rejects it. The source is a float this time, so only the target is at
  // fault.
  EXPECT_EQ(button.target.kind, BindKind::none);
  try {
    registerBinding(w, button);
    FAIL() << "a button is no bindable widget";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "target");
  }
}

// A binder naming a global that no file declares is a load error naming the file, object and field.
TEST(BindingErrors, ABinderToAMissingGlobalFailsTheLoadNamingFileObjectAndField) {
  // The binder's JSON and a piece of the message it must cause.
  struct Case {
    const char* binder;
    const char* expected;
  };
  // The cases cover a source given by name, a source given by id, a target path that leads
  // nowhere, and a target object that exists but lacks the requested kind.
  const Case cases[] = {
      {R"({"type": "Binder", "source": "noSuchGlobal"})", R"(field "source": no global "noSuchGlobal")"},
      {R"({"type": "Binder", "source": "ffffffffffffffffffffffffffffffff"})",
       R"(field "source": no global "ffffffffffffffffffffffffffffffff")"},
      {R"({"type": "Binder", "source": "money", "target": "Ui/Nowhere"})", R"(field "target")"},
      {R"({"type": "Binder", "source": "money", "target": {"path": ".", "kind": "slider"}})",
       R"(has no slider widget to bind)"},
  };
  for (const Case& c : cases) {
    // A new scene per case, so a failed load cannot influence the next one.
    FrameworkScene s;
    // The literal stops inside Money's component list. The binder is inserted there, and the
    // closing part ends, from the inside out, Money, Ui and the scene.
    const std::string scene = std::string(R"({"scene": "hud",
      "globals": [{"name": "money", "id": "0d000000000000000000000000000001", "type": "float"}],
      "objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Money", "components": [{"type": "Widget", "kinds": ["text"]}, )") +
                              c.binder + "]}]}]}";
    try {
      // The second argument is the file name that the error message has to repeat.
      s.load(scene, "content/hud.json");
      // Non-fatal, so the remaining cases still run after one that loads.
      ADD_FAILURE() << "loaded: " << c.binder;
    } catch (const SceneLoadError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("content/hud.json"), std::string::npos) << message;
      EXPECT_NE(message.find("Ui/Money"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace dh::game
