/*
 * Checks the widget tree without a window: layout, rich text, controls, event lists, hit testing,
 * pointer bubbling, camera projection and destruction notices. Most tests work through a Canvas,
 * whose root creates and destroys the widgets; a reference from addChild() is good only until that
 * widget or a parent is destroyed. Screen coordinates start at the bottom left with y upwards.
 * Layout fields are written straight into a widget's rect, and the getters called afterwards
 * reflect them.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"

namespace dh::ui {
namespace {

TEST(Canvas, AnchorsPivotsAndScaleGiveScreenRects) {
  // Reference 1080x1920 on a 540x960 screen, matching width: half a pixel per canvas unit.
  Canvas canvas({540.0f, 960.0f}, CanvasScaler{true, {1080.0f, 1920.0f}, 0.0f, 1.0f});
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5f);
  struct Case {
    RectTransform rect;
    Rect expected;
  };
  // At half a pixel per unit, the first case is 100 x 50 pixels around the screen centre (270,
  // 480), giving x 220 to 320 and y 455 to 505. In the stretched case a sizeDelta of -80 leaves
  // 1080 - 80 = 1000 units, or 500 pixels.
  const Case cases[] = {
      // centred, fixed size
      {{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 100.0f}, {1, 1, 1}},
       {{220, 455}, {320, 505}}},
      // bottom-left corner, pivot at its own corner, moved by (10, 20)
      {{{0, 0}, {0, 0}, {0, 0}, {10.0f, 20.0f}, {100.0f, 100.0f}, {1, 1, 1}}, {{5, 10}, {55, 60}}},
      // stretched over the full width, 40 units in from each side, 100 high at the top
      {{{0, 1}, {1, 1}, {0.5f, 1.0f}, {0, 0}, {-80.0f, 100.0f}, {1, 1, 1}}, {{20, 910}, {520, 960}}},
      // scaled to half around a centred pivot
      {{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200.0f, 200.0f}, {0.5f, 0.5f, 1}},
       {{245, 455}, {295, 505}}},
  };
  for (const auto& c : cases) {
    Widget& w = canvas.root().addChild("w");
    w.rect = c.rect;
    const Rect r = w.screenRect();
    EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f);
    canvas.root().destroyChild(w);
  }
  // Matching height on a wide screen, and the log blend half way.
  canvas.setScaler({true, {1080.0f, 1920.0f}, 1.0f, 1.0f});
  canvas.setScreenSize({1920.0f, 960.0f});
  // Matching height uses 960 / 1920 = 0.5; the width ratio of about 1.78 plays no part.
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5f);
  canvas.setScaler({true, {1000.0f, 1000.0f}, 0.5f, 1.0f});
  canvas.setScreenSize({2000.0f, 500.0f});
  // The ratios are 2 for width and 0.5 for height. Their logarithms cancel at the half-way blend,
  // giving 1, where a plain average would give 1.25.
  EXPECT_NEAR(canvas.scaleFactor(), 1.0f, 1e-6f);
}

TEST(Canvas, ScreenPositionRoundTripsThroughScaledParents) {
  Canvas canvas({1080.0f, 1920.0f});
  Widget& panel = canvas.root().addChild("panel");
  panel.rect.localScale = {2.0f, 2.0f, 1.0f};
  Widget& coin = panel.addChild("coin");
  // The setter has to divide out the panel's scale of 2, or the coin's offset would be doubled
  // when read back.
  coin.setScreenPosition({700.0f, 300.0f});
  EXPECT_NEAR(coin.screenPosition().x, 700.0f, 1e-3f);
  EXPECT_NEAR(coin.screenPosition().y, 300.0f, 1e-3f);
}

TEST(RichText, ParsesColoursBoldNestingAndLeavesTheRestAsText) {
  const Color red{1, 0, 0, 1};
  // Eight hex digits carry alpha in the last pair: 80 is 128 of 255. With six digits alpha is 1.
  const Color halfGreen{0, 1, 0, 128.0f / 255.0f};
  struct Case {
    const char* markup;
    std::vector<TextRun> runs;
  };
  // A run holds its text, whether a colour tag covers it, the colour and the bold flag. Closing a
  // nested colour returns to the outer one, and a tag left open lasts to the end. Unknown tags and
  // bad hex digits stay in the text as written.
  const Case cases[] = {
      {"plain", {{"plain", false, Color{1.0f}, false}}},
      {"a<color=#FF0000>b</color>c",
       {{"a", false, Color{1.0f}, false}, {"b", true, red, false}, {"c", false, Color{1.0f}, false}}},
      {"<color=#00FF0080><b>x</b>y</color>", {{"x", true, halfGreen, true}, {"y", true, halfGreen, false}}},
      {"<color=#ff0000>a<color=#00FF0080>b</color>c",
       {{"a", true, red, false}, {"b", true, halfGreen, false}, {"c", true, red, false}}},
      {"<b>open to the end", {{"open to the end", false, Color{1.0f}, true}}},
      {"<color=#GG0000>x", {{"<color=#GG0000>x", false, Color{1.0f}, false}}},
      {"<i>x</i> 2 < 3", {{"<i>x</i> 2 < 3", false, Color{1.0f}, false}}},
      {"<color=\"#FF0000\">q", {{"q", true, red, false}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(parseRichText(c.markup), c.runs);
  }
  EXPECT_EQ(stripRichText("<b>+5</b> <color=#FFFFFF>coins</color>"), "+5 coins");
  RichText label;
  label.setText("<b>a</b>");
  EXPECT_EQ(label.runs().size(), 1u);
  label.text = "a<b>b";  // written directly, as a binder does
  // The field was changed without setText(), so runs() has to notice the new text by itself: a
  // plain "a" and a bold "b" instead of the single run from before.
  EXPECT_EQ(label.runs().size(), 2u);
}

TEST(Widgets, SliderFillAndControlsClamp) {
  Slider s;
  s.setRange(10.0f, 20.0f);
  int changes = 0;
  s.onValueChanged.addListener([&](float) { ++changes; });
  s.setValue(25.0f);
  EXPECT_EQ(s.value(), 20.0f);
  EXPECT_EQ(s.normalizedValue(), 1.0f);
  s.setValue(-3.0f);
  EXPECT_EQ(s.value(), 10.0f);
  s.setValue(10.0f);  // no change, no event
  // Clamping 25 to 20 and -3 to 10 makes two events; setting 10 again makes none.
  EXPECT_EQ(changes, 2);
  s.setNormalizedValue(0.25f);
  EXPECT_EQ(s.value(), 12.5f);

  Image bar;
  bar.setFillAmount(1.7f);
  EXPECT_EQ(bar.fillAmount(), 1.0f);
  bar.setFillAmount(-0.2f);
  EXPECT_EQ(bar.fillAmount(), 0.0f);

  ScrollRect view;
  view.contentSize = {100.0f, 1000.0f};
  view.viewportSize = {100.0f, 200.0f};
  view.setVerticalNormalizedPosition(1.0f);
  // The content is 1000 - 200 = 800 taller than the view, so dragging 400 moves the position from
  // 1 to 0.5. The next drag goes far beyond the rest and stops at 0.
  view.drag({0.0f, 400.0f});  // pull the content up by half its extra height
  EXPECT_NEAR(view.verticalNormalizedPosition(), 0.5f, 1e-6f);
  view.drag({0.0f, 4000.0f});
  EXPECT_EQ(view.verticalNormalizedPosition(), 0.0f);

  InputField name;
  name.characterLimit = 4;
  std::string ended;
  name.onEndEdit.addListener([&](const std::string& t) { ended = t; });
  // An insert over the limit is cut, not refused. The four characters kept take five bytes, since
  // the accented one needs two.
  name.insert("h\xC3\xA9llo");  // "héllo": the limit counts characters, not bytes
  EXPECT_EQ(name.text(), "h\xC3\xA9ll");
  name.backspace();
  name.backspace();
  EXPECT_EQ(name.text(), "h\xC3\xA9");
  // This backspace has to remove both bytes of the accented letter; taking one would leave broken
  // UTF-8.
  name.backspace();
  EXPECT_EQ(name.text(), "h");
  name.endEdit();
  EXPECT_EQ(ended, "h");
}

TEST(Widgets, ButtonListenersAddReplaceRemove) {
  Button b;
  std::string log;
  b.onClick.addListener([&] { log += "a"; });
  b.onClick.addListener([&] { log += "b"; });
  b.onClick.invoke();
  // Assigning a function replaces the listeners added so far, so the next invoke adds just "c".
  b.onClick = [&] { log += "c"; };
  b.onClick.invoke();
  b.onClick.removeAllListeners();
  b.onClick.invoke();
  EXPECT_EQ(log, "abc");
  // A listener that clears the list mid-call does not cut the current call short.
  b.onClick.addListener([&] {
    // The lambda still uses its captures after this line, so invoke() must keep the running
    // function alive as well as the rest of the list. The second invoke then finds nothing to
    // call.
    b.onClick.removeAllListeners();
    log += "x";
  });
  b.onClick.addListener([&] { log += "y"; });
  b.onClick.invoke();
  b.onClick.invoke();
  EXPECT_EQ(log, "abcxy");
}

// Three widgets cover the whole canvas, with the button inside the panel and the panel over the
// background. A point in the middle lies in each of them, so the hit depends on order and flags
// alone. The canvas must stay declared first, because the references are initialised from it.
struct HitFixture : ::testing::Test {
  Canvas canvas{{1000.0f, 1000.0f}, CanvasScaler{false, {}, 0.0f, 1.0f}};
  Widget& background = full(canvas.root().addChild("background"));
  Widget& panel = full(canvas.root().addChild("panel"));
  Widget& button = full(panel.addChild("button"));
  int clicks = 0;

  static Widget& full(Widget& w) {
    w.rect.anchorMin = {0, 0};
    w.rect.anchorMax = {1, 1};
    w.rect.sizeDelta = {0, 0};
    // The image is what makes the widget a raycast target; a test clears its flag to let hits
    // through.
    w.addImage();
    return w;
  }
  void SetUp() override {
    panel.addCanvasGroup();
    button.addButton().onClick.addListener([this] { ++clicks; });
  }
};

TEST_F(HitFixture, TopmostActiveTargetIsHitAndGroupsLetRaycastsThrough) {
  EXPECT_EQ(canvas.raycast({500, 500}), &button);
  button.image()->raycastTarget = false;
  EXPECT_EQ(canvas.raycast({500, 500}), &panel);
  // The group is switched off while its widgets stay active: its alpha drops to 0 and raycasts
  // pass through the panel and the button to the background.
  CanvasGroupExtension::SetActive(*panel.canvasGroup(), false);
  EXPECT_EQ(canvas.raycast({500, 500}), &background);
  EXPECT_EQ(button.groupAlpha(), 0.0f);
  CanvasGroupExtension::SetActive(*panel.canvasGroup(), true);
  EXPECT_EQ(panel.groupAlpha(), 1.0f);
  // Deactivating the widget itself takes the whole subtree out of hit testing, even though the
  // button's own flag was not touched.
  panel.setActive(false);
  EXPECT_EQ(canvas.raycast({500, 500}), &background);
  EXPECT_FALSE(button.activeInHierarchy());
  EXPECT_EQ(canvas.raycast({1500, 500}), nullptr);
}

TEST_F(HitFixture, ClicksHonourInteractableAndGroupAlphaMultiplies) {
  EXPECT_EQ(canvas.click({500, 500}), &button);
  button.button()->interactable = false;
  EXPECT_EQ(canvas.click({500, 500}), nullptr);
  button.button()->interactable = true;
  // A group above the button blocks it just as its own flag does, so `clicks` still counts only
  // the first click.
  panel.canvasGroup()->interactable = false;
  EXPECT_EQ(canvas.click({500, 500}), nullptr);
  EXPECT_EQ(clicks, 1);

  panel.canvasGroup()->alpha = 0.5f;
  button.addCanvasGroup().alpha = 0.5f;
  // Group alphas multiply down the tree: 0.5 * 0.5 = 0.25. Ignoring parent groups leaves the
  // button's own 0.5.
  EXPECT_EQ(button.groupAlpha(), 0.25f);
  button.canvasGroup()->ignoreParentGroups = true;
  EXPECT_EQ(button.groupAlpha(), 0.5f);
  EXPECT_TRUE(button.groupsInteractable());  // the panel's group no longer counts
  // Starts outside the alpha range, so the check also fails if the button is not visited at all.
  float drawnAlpha = -1.0f;
  canvas.forEachInDrawOrder([&](const DrawItem& item) {
    if (item.widget == &button) drawnAlpha = item.alpha;
  });
  EXPECT_EQ(drawnAlpha, 0.5f);
}

// Closing a popup from a pointer listener is the usual thing to do; the events still bubbling up
// must not touch the widgets that went with it, and the destroyed button takes no click.
TEST_F(HitFixture, APointerListenerMayDestroyTheWidgetsTheEventBubblesThrough) {
  int rootUps = 0;
  int rootDowns = 0;
  canvas.root().onPointerDown.addListener([&] { ++rootDowns; });
  canvas.root().onPointerUp.addListener([&] { ++rootUps; });

  // After this listener runs, `panel` and `button` refer to destroyed widgets, so the checks that
  // follow go through the canvas and its root only.
  button.onPointerDown.addListener([&] { canvas.root().destroyChild(panel); });
  EXPECT_EQ(canvas.pointerDown({500, 500}), nullptr) << "the widget pressed is gone";
  EXPECT_EQ(rootDowns, 1) << "the root, still alive, still hears of the press";
  EXPECT_EQ(canvas.pointerUp({500, 500}), nullptr);
  EXPECT_EQ(canvas.raycast({500, 500}), &background);
  EXPECT_EQ(clicks, 0);

  Widget& popup = full(canvas.root().addChild("popup"));
  Widget& close = full(popup.addChild("close"));
  int closeClicks = 0;
  close.addButton().onClick.addListener([&] { ++closeClicks; });
  // Here the press succeeds and the widget goes during the release. The event still reaches the
  // root, which accounts for the single count in rootUps.
  close.onPointerUp.addListener([&] { canvas.root().destroyChild(popup); });
  EXPECT_EQ(canvas.pointerDown({500, 500}), &close);
  EXPECT_EQ(canvas.pointerUp({500, 500}), nullptr) << "a button destroyed on the way up is not clicked";
  EXPECT_EQ(closeClicks, 0);
  EXPECT_EQ(rootUps, 1) << "a press whose widget went before the release is not released";
  EXPECT_EQ(canvas.root().childCount(), 1u);
}

TEST(Camera, WorldToScreenAndBack) {
  Camera cam;
  cam.viewportSize = {800.0f, 600.0f};
  // An unrotated camera at the origin looks along +z, so this point projects to the middle of the
  // 800 x 600 viewport with a depth of 10.
  const ScreenPoint centre = worldToScreenPoint(cam, {0.0f, 0.0f, 10.0f});
  EXPECT_TRUE(centre.inFront());
  EXPECT_NEAR(centre.position.x, 400.0f, 1e-3f);
  EXPECT_NEAR(centre.position.y, 300.0f, 1e-3f);
  EXPECT_NEAR(centre.depth, 10.0f, 1e-5f);
  // At 60 degrees vertical field of view, a point tan(30) * d up sits on the top edge.
  const ScreenPoint top = worldToScreenPoint(cam, {0.0f, std::tan(glm::radians(30.0f)) * 10.0f, 10.0f});
  EXPECT_NEAR(top.position.y, 600.0f, 1e-2f);
  EXPECT_FALSE(worldToScreenPoint(cam, {0.0f, 0.0f, -5.0f}).inFront());

  // Looking straight down from above the sea: world +x is screen right.
  Camera down;
  down.viewportSize = {800.0f, 600.0f};
  down.position = {0.0f, 20.0f, 0.0f};
  // Turning 90 degrees about x swings the view direction from +z to -y.
  down.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
  const ScreenPoint below = worldToScreenPoint(down, {3.0f, 0.0f, 0.0f});
  EXPECT_NEAR(below.depth, 20.0f, 1e-4f);
  EXPECT_GT(below.position.x, 400.0f);

  const Ray ray = screenPointToRay(down, below.position);
  // Solves origin.y + t * direction.y = 0 for the sea plane at y = 0. It needs a ray that is not
  // level, which a camera looking down provides here.
  const float t = (0.0f - ray.origin.y) / ray.direction.y;
  const glm::vec3 ground = ray.at(t);
  EXPECT_NEAR(ground.x, 3.0f, 1e-3f);
  EXPECT_NEAR(ground.z, 0.0f, 1e-3f);
}

// Records destruction notices in the order they arrive. Names are copied, because the widgets are
// gone by the time the events are compared.
struct Heard final : CanvasListener {
  std::vector<std::string> events;
  void widgetDestroyed(const Widget& w) override { events.push_back(w.name); }
  void canvasDestroyed(const Canvas&) override { events.emplace_back("<canvas>"); }
};

TEST(Canvas, ListenersHearEachWidgetDestroyedChildrenFirstAndTheCanvasLast) {
  auto canvas = std::make_unique<Canvas>();
  Heard heard;
  Heard gone;
  canvas->addListener(heard);
  canvas->addListener(heard);  // once only
  canvas->addListener(gone);
  Widget& popup = canvas->root().addChild("popup");
  popup.addChild("title").addChild("icon");
  popup.addChild("close");
  Widget& bar = canvas->root().addChild("bar");
  canvas->root().destroyChild(popup);
  // Children come before their parent, and siblings in the order they were added. Each name
  // appears once although `heard` was added twice.
  EXPECT_EQ(heard.events, (std::vector<std::string>{"icon", "title", "close", "popup"}));
  canvas->removeListener(gone);
  canvas->root().destroyChild(bar);
  // Locals are destroyed in reverse order, so `heard` would go before the canvas at the end of the
  // test. The explicit reset ends the canvas while its listener still exists; the root, named
  // "Canvas", is reported just before the canvas itself.
  canvas.reset();
  EXPECT_EQ(heard.events, (std::vector<std::string>{"icon", "title", "close", "popup", "bar", "Canvas", "<canvas>"}));
  EXPECT_EQ(gone.events.size(), 4u) << "a removed listener hears nothing more";
}

}  // namespace
}  // namespace dh::ui
