#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "engine/ui/scroll_rect.hpp"

namespace dh::ui {
namespace {

// A phone layout: 1920 x 1080 units on a wide screen, 1080 x 1920 on a tall one.
CanvasScaler phoneScaler() {
  CanvasScaler s{true, {1920.0f, 1080.0f}, 0.0f, 1.0f};
  s.portraitReferenceResolution = {1080.0f, 1920.0f};
  s.portraitMatchWidthOrHeight = 0.0f;
  return s;
}

Widget& panel(Canvas& canvas) {
  Widget& w = canvas.root().addChild("panel");
  w.rect.sizeDelta = {1640.0f, 960.0f};
  w.addText().fontSize = 28.0f;
  PortraitLayout tall;
  tall.anchorMin = glm::vec2{0.0f, 0.0f};
  tall.anchorMax = glm::vec2{1.0f, 1.0f};
  tall.sizeDelta = glm::vec2{-20.0f, -20.0f};
  tall.fontSize = 34.0f;
  w.setPortraitLayout(tall);
  return w;
}

TEST(Orientation, TallScreensUseThePortraitReferenceAndLayout) {
  Canvas canvas({1280.0f, 720.0f}, phoneScaler());
  Widget& w = panel(canvas);
  EXPECT_FALSE(canvas.portrait());
  EXPECT_NEAR(canvas.scaleFactor(), 1280.0f / 1920.0f, 1e-5f);
  EXPECT_FALSE(w.showsPortraitLayout());
  EXPECT_FLOAT_EQ(w.text()->fontSize, 28.0f);
  EXPECT_NEAR(w.screenRect().size().x, 1640.0f * 1280.0f / 1920.0f, 0.01f);

  canvas.setScreenSize({720.0f, 1280.0f});
  EXPECT_TRUE(canvas.portrait());
  EXPECT_NEAR(canvas.scaleFactor(), 720.0f / 1080.0f, 1e-5f);
  EXPECT_TRUE(w.showsPortraitLayout());
  EXPECT_FLOAT_EQ(w.text()->fontSize, 34.0f);
  // Full screen less 10 units on each side.
  EXPECT_NEAR(w.screenRect().size().x, 720.0f - 20.0f * 720.0f / 1080.0f, 0.01f);
  EXPECT_NEAR(w.screenRect().size().y, 1280.0f - 20.0f * 720.0f / 1080.0f, 0.01f);

  // Turning back brings the wide placement back, whatever the number of turns.
  for (int i = 0; i < 3; ++i) {
    canvas.setScreenSize({1280.0f, 720.0f});
    canvas.setScreenSize({720.0f, 1280.0f});
  }
  canvas.setScreenSize({1280.0f, 720.0f});
  EXPECT_FALSE(w.showsPortraitLayout());
  EXPECT_EQ(w.rect.anchorMin, glm::vec2(0.5f));
  EXPECT_EQ(w.rect.anchorMax, glm::vec2(0.5f));
  EXPECT_EQ(w.rect.sizeDelta, glm::vec2(1640.0f, 960.0f));
  EXPECT_FLOAT_EQ(w.text()->fontSize, 28.0f);
}

// Fields the portrait layout does not name belong to whoever moves the widget (a list stacking
// rows): a move made in one orientation stays through the turns.
TEST(Orientation, FieldsNotNamedKeepWhatCodeWroteInEitherOrientation) {
  Canvas canvas({1280.0f, 720.0f}, phoneScaler());
  Widget& row = canvas.root().addChild("row");
  PortraitLayout tall;
  tall.sizeDelta = glm::vec2{-40.0f, 138.0f};
  row.setPortraitLayout(tall);
  row.rect.anchoredPosition.y -= 300.0f;
  canvas.setScreenSize({720.0f, 1280.0f});
  EXPECT_FLOAT_EQ(row.rect.anchoredPosition.y, -300.0f);
  row.rect.anchoredPosition.y -= 150.0f;
  canvas.setScreenSize({1280.0f, 720.0f});
  EXPECT_FLOAT_EQ(row.rect.anchoredPosition.y, -450.0f);
  EXPECT_EQ(row.rect.sizeDelta, glm::vec2(100.0f));
}

// A widget made while the screen is already tall (a row copied from a template) shows its
// portrait layout at once; a canvas without a portrait reference keeps its one scale.
TEST(Orientation, WidgetsMadeOnATallScreenStartInPortrait) {
  Canvas canvas({720.0f, 1280.0f}, phoneScaler());
  Widget& w = panel(canvas);
  EXPECT_TRUE(w.showsPortraitLayout());
  EXPECT_FLOAT_EQ(w.text()->fontSize, 34.0f);
  EXPECT_EQ(w.rect.anchorMax, glm::vec2(1.0f));

  Canvas plain({720.0f, 1280.0f}, CanvasScaler{true, {1920.0f, 1080.0f}, 0.0f, 1.0f});
  EXPECT_TRUE(plain.portrait());
  EXPECT_NEAR(plain.scaleFactor(), 720.0f / 1920.0f, 1e-5f);
}

// Replacing or removing the layout first puts the wide placement back.
TEST(Orientation, AnEmptyLayoutRestoresTheWidePlacement) {
  Canvas canvas({720.0f, 1280.0f}, phoneScaler());
  Widget& w = panel(canvas);
  w.setPortraitLayout({});
  EXPECT_FALSE(w.hasPortraitLayout());
  EXPECT_EQ(w.rect.sizeDelta, glm::vec2(1640.0f, 960.0f));
  EXPECT_FLOAT_EQ(w.text()->fontSize, 28.0f);
  canvas.setScreenSize({1280.0f, 720.0f});
  canvas.setScreenSize({720.0f, 1280.0f});
  EXPECT_EQ(w.rect.sizeDelta, glm::vec2(1640.0f, 960.0f));
}

// A tall view (a phone's list) may hold fewer rows than it shows: they stand at its top, wherever
// the view was scrolled; a list taller than its view scrolls from its top to its bottom.
TEST(ScrollView, ContentShorterThanItsViewStandsAtTheTop) {
  struct Case {
    glm::vec2 content;
    float position;  // vertical, normalised
    float offset;    // the content's bottom from the view's bottom
  };
  const Case cases[] = {
      {{100, 300}, 1.0f, 500.0f},    // four rows in a view of 800: raised by the 500 left over
      {{100, 300}, 0.0f, 500.0f},    // scrolling changes nothing
      {{100, 800}, 1.0f, 0.0f},      // exactly the view's height
      {{100, 1800}, 1.0f, -1000.0f}, // the top in view
      {{100, 1800}, 0.0f, 0.0f},     // the bottom in view
  };
  for (const Case& c : cases) {
    ScrollRect view;
    view.viewportSize = {100.0f, 800.0f};
    view.contentSize = c.content;
    view.setVerticalNormalizedPosition(c.position);
    EXPECT_FLOAT_EQ(view.contentOffset().y, c.offset) << c.content.y << " at " << c.position;
    EXPECT_FLOAT_EQ(view.contentOffset().x, 0.0f);
  }
}

}  // namespace
}  // namespace dh::ui
