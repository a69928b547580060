// The structures' floating buttons on a small sea: a boat (a kinematic collider tagged "Player")
// sails into and out of the structures' trigger areas.
#include <gtest/gtest.h>

#include <memory>

#include "app/content_types.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/widget.hpp"

namespace dh::game {
namespace {

// Drives the floating buttons from trigger area to screen: each test moves the boat between the
// two trigger circles at x = 50 and x = -50, steps the runtime, and reads the canvas group or
// position of a button's widget. A site and its button are tied by the shared "structure" text,
// not by their place in the scene tree. The fixture starts with the bank's button alone; the later
// scene adds the camera and the medal shop's button. The store is installed before the runtime
// exists and cleared after it is gone.
constexpr const char* kScene = R"({
  "scene": "structures",
  "systems": ["StructureDisplayButtonSystem"],
  "objects": [
    {"name": "Hud", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
      {"name": "BankButton", "components": [
        {"type": "Widget", "sizeDelta": [200, 80], "kinds": ["image", "button", "canvasGroup"]},
        {"type": "CanvasGroupProvider", "canvasGroup": "."},
        {"type": "FloatingButtonProvider", "structure": "Bank", "offset": [0, 120, 0], "speed": 10}]}]},
    {"name": "BankSite", "position": [50, 0, 0], "components": [
      {"type": "Collider", "shape": "circle", "radius": 8, "isTrigger": true},
      {"type": "ColliderTagProvider", "allowedTag": "Player"},
      {"type": "FloatingButtonTargetProvider", "structure": "Bank"}]},
    {"name": "MedalSite", "position": [-50, 0, 0], "components": [
      {"type": "Collider", "shape": "circle", "radius": 8, "isTrigger": true},
      {"type": "ColliderTagProvider", "allowedTag": "Player"},
      {"type": "FloatingButtonTargetProvider", "structure": "MedalShop"}]},
    {"name": "Boat", "tag": "Player", "components": [{"type": "Collider", "shape": "circle", "radius": 1, "body": "kinematic"}]}
  ]
})";

struct StructureButtons : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;
  void SetUp() override {
    setStore(&store);
    // Comes before the load, because the scene text names its components and systems by their type
    // strings.
    app::registerContentTypes();
    runtime = std::make_unique<Runtime>();
    static_cast<void>(runtime->scenes().loadSceneFromText("structures.json", kScene));
    frames(2);
  }
  // The tweens are reached through a global accessor, so they are killed here, while the runtime
  // still exists, and none carries over into the next test.
  void TearDown() override {
    runtime->quit();
    tween::tweens().killAll();
    runtime.reset();
    setStore(nullptr);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime->step();
  }
  // Sets the position in one jump, so nothing between the two places is touched. The boat's radius
  // 1 and a site's radius 8 overlap within 9 of the site's centre: x = 41 to 59 is at the bank, x
  // = 0 is at neither. The three frames give the trigger and the button time to react.
  void sailTo(float x) {
    runtime->graph().find("Boat")->transform().setPosition({x, 0.0f, 0.0f});
    frames(3);
  }
  ui::CanvasGroup& bankButton() {
    return *runtime->graph().find("Hud/BankButton")->part<WidgetPart>()->widget()->canvasGroup();
  }
};

TEST_F(StructureButtons, AButtonShowsWhileTheBoatIsAtItsStructureAndAStructureWithoutOneIgnoresIt) {
  EXPECT_EQ(bankButton().alpha, 0.0f) << "every button starts hidden";
  EXPECT_FALSE(bankButton().interactable);
  // The medal shop has no button here: entering and leaving it shows and hides nothing.
  sailTo(-50.0f);
  EXPECT_EQ(bankButton().alpha, 0.0f);
  sailTo(0.0f);
  EXPECT_EQ(bankButton().alpha, 0.0f);
  sailTo(50.0f);
  // An exact comparison: the button must be fully shown within the three frames of sailTo, so a
  // longer fade would fail here.
  EXPECT_EQ(bankButton().alpha, 1.0f);
  EXPECT_TRUE(bankButton().interactable);
  EXPECT_TRUE(bankButton().blocksRaycasts);
  sailTo(0.0f);
  EXPECT_EQ(bankButton().alpha, 0.0f);
  EXPECT_FALSE(bankButton().interactable);
  EXPECT_FALSE(bankButton().blocksRaycasts);
}

// The shop's and the boss's buttons come with scenes loaded after the sea: each takes its
// structure's state as it arrives, and each follows its own structure only.
constexpr const char* kLaterScene = R"({
  "scene": "later",
  "objects": [
    {"name": "MainCamera", "position": [0, 100, -28], "rotation": [60, 0, 0], "tag": "MainCamera", "components": [
      {"type": "Camera", "fieldOfView": 40}, {"type": "CameraProvider"}, {"type": "MainCameraMarkerProvider"}]},
    {"name": "LaterHud", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}], "children": [
      {"name": "MedalButton", "components": [
        {"type": "Widget", "sizeDelta": [200, 80], "kinds": ["image", "button", "canvasGroup"]},
        {"type": "CanvasGroupProvider", "canvasGroup": "."},
        {"type": "FloatingButtonProvider", "structure": "MedalShop", "offset": [0, 0, 0], "speed": 1000}]}]}
  ]
})";

TEST_F(StructureButtons, AButtonLoadedLaterStartsHiddenAndEachFollowsItsOwnStructure) {
  static_cast<void>(runtime->scenes().loadSceneFromText("later.json", kLaterScene));
  frames(2);
  // The same size as the canvas's reference resolution, so 960 below is half the screen's width.
  runtime->graph().find("LaterHud")->part<CanvasPart>()->canvas().setScreenSize({1920.0f, 1080.0f});
  auto& medal = *runtime->graph().find("LaterHud/MedalButton")->part<WidgetPart>()->widget();
  EXPECT_EQ(medal.canvasGroup()->alpha, 0.0f) << "the boat is not at the medal shop";
  EXPECT_FALSE(medal.canvasGroup()->interactable);

  ui::Widget& bank = *bankButton().owner;
  const glm::vec2 bankAt = bank.rect.anchoredPosition;
  // 5 from the medal shop's centre, so inside its area, and 95 from the bank.
  sailTo(-45.0f);
  EXPECT_EQ(medal.canvasGroup()->alpha, 1.0f);
  EXPECT_EQ(bankButton().alpha, 0.0f);
  EXPECT_EQ(bank.rect.anchoredPosition, bankAt) << "the bank's button stays where it was";
  const glm::vec2 atMedals = medal.rect.anchoredPosition;
  // It followed the medal shop, which lies left of the camera's middle.
  EXPECT_GT(atMedals.x, 0.0f);
  EXPECT_LT(atMedals.x, 960.0f);
  // One jump from structure to structure: the medal shop is left and the bank entered with no stop
  // on open sea, so hiding one button and showing the other must not disturb each other.
  sailTo(50.0f);
  EXPECT_EQ(bankButton().alpha, 1.0f);
  EXPECT_EQ(medal.canvasGroup()->alpha, 0.0f);
  EXPECT_EQ(medal.rect.anchoredPosition, atMedals) << "the medal shop's button stays where it was";
}

// A button whose scene loads while the boat already stays at its structure shows at once.
TEST_F(StructureButtons, AButtonLoadedWhileTheBoatStaysAtItsStructureShows) {
  // The boat arrives before the button exists, so the button can't rely on seeing it enter; it has
  // to take up the state the structure already has.
  sailTo(-50.0f);
  static_cast<void>(runtime->scenes().loadSceneFromText("later.json", kLaterScene));
  frames(2);
  auto& medal = *runtime->graph().find("LaterHud/MedalButton")->part<WidgetPart>()->widget();
  EXPECT_EQ(medal.canvasGroup()->alpha, 1.0f);
  EXPECT_TRUE(medal.canvasGroup()->interactable);
}

}  // namespace
}  // namespace dh::game
