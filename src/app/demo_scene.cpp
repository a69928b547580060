/*
 * Builds a self-contained sea scene in code, with islands, fish, a boat, particles and a full set
 * of sample widgets, and turns it into draw data. The constructor sets up the screen first, then
 * the obstacles, the fish and the two emitters. After that, update() moves everything by one time
 * step, while camera() and fill() read the resulting positions for the view and the frame. The
 * boat's position and yaw tie the parts together: the spray, the camera, the ring and the fishing
 * lines all follow them. Shapes and fish draw from one random generator, so the order of those
 * calls decides how the scene looks.
 */
#include "app/demo_scene.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/renderer.hpp"

namespace dh::app {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
// Half the side length: x runs from -160 to 160, while update() ends z at 120, short of the shore.
constexpr float seaHalf = 160.0f;  // the playable square

// Splits 0xRRGGBB into parts from 0 to 1: 0xffb627 gives about (1, 0.71, 0.15). Alpha is passed
// separately.
ui::Color rgb(std::uint32_t hex, float a = 1.0f) {
  return {static_cast<float>((hex >> 16) & 255) / 255.0f, static_cast<float>((hex >> 8) & 255) / 255.0f,
          static_cast<float>(hex & 255) / 255.0f, a};
}

// The anchor also serves as the pivot, so `pos` is the gap between matching corners or edges:
// anchor {1, 0} with {-40, 40} puts the panel's bottom right corner 40 units in from both sides of
// the parent.
ui::Widget& panel(ui::Widget& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                  ui::Color colour, const std::string& sprite = "panel") {
  ui::Widget& w = parent.addChild(name);
  w.rect.anchorMin = w.rect.anchorMax = anchor;
  w.rect.pivot = anchor;
  w.rect.anchoredPosition = pos;
  w.rect.sizeDelta = size;
  ui::Image& img = w.addImage();
  img.color = colour;
  img.sprite = sprite;
  img.type = ui::ImageType::Sliced;
  return w;
}

// The text stretches with its parent and stays 24 units narrower. It is no raycast target, so a
// press on a button's caption reaches the button.
ui::Text& label(ui::Widget& parent, const std::string& name, const std::string& text, float size,
                ui::TextAlignment align = ui::TextAlignment::MiddleCenter) {
  ui::Widget& w = parent.addChild(name);
  w.rect.anchorMin = {0.0f, 0.0f};
  w.rect.anchorMax = {1.0f, 1.0f};
  w.rect.sizeDelta = {-24.0f, 0.0f};
  ui::Text& t = w.addText();
  t.text = text;
  t.fontSize = size;
  t.alignment = align;
  t.raycastTarget = false;
  return t;
}

// Walks once round the centre at even angles and varies just the radius, so the outline cannot
// cross itself while roughness stays below 1. Radius 16 with roughness 0.18 gives distances from
// 13.12 to 18.88. Each point takes one random number, so changing `points` also changes every
// shape and fish made later.
std::vector<glm::vec2> blob(Random& r, glm::vec2 centre, float radius, int points, float roughness) {
  std::vector<glm::vec2> out;
  for (int i = 0; i < points; ++i) {
    const float a = 2.0f * pi * static_cast<float>(i) / static_cast<float>(points);
    const float rr = radius * (1.0f + r.range(-roughness, roughness));
    out.push_back(centre + rr * glm::vec2(std::cos(a), std::sin(a)));
  }
  return out;
}

}  // namespace

// The reference size follows the screen's orientation, so the layout is scaled from 1920x1080 or
// 1080x1920; a square screen counts as landscape.
DemoScene::DemoScene(glm::vec2 screenSize)
    : canvas(screenSize, ui::CanvasScaler{true, screenSize.x >= screenSize.y ? glm::vec2(1920, 1080)
                                                                             : glm::vec2(1080, 1920),
                                          0.5f, 1.0f}) {
  buildScreen();
  // Islands with beaches, rocks, and the shore along the north edge.
  auto add = [this](std::vector<glm::vec2> outline, render::Rgba colour, render::Rgba rim) {
    Obstacle o{std::move(outline), {}, colour, rim};
    // Reads o.outline, not the parameter, which has been moved from by now. The triangles are
    // worked out once here and reused each frame.
    o.triangles = render::triangulate(o.outline);
    obstacles_.push_back(std::move(o));
  };
  add(blob(random_, {-45.0f, 55.0f}, 16.0f, 18, 0.18f), render::Rgba::hex(0x5f9e4a), render::Rgba::hex(0xf0dfa8));
  add(blob(random_, {60.0f, 20.0f}, 11.0f, 14, 0.2f), render::Rgba::hex(0x6aa84f), render::Rgba::hex(0xf0dfa8));
  add(blob(random_, {25.0f, 90.0f}, 5.0f, 9, 0.3f), render::Rgba::hex(0x8d8d86), render::Rgba::hex(0xdfeef5));
  add(blob(random_, {-20.0f, -30.0f}, 4.0f, 8, 0.3f), render::Rgba::hex(0x7d7d78), render::Rgba::hex(0xdfeef5));
  add(blob(random_, {35.0f, -55.0f}, 6.0f, 9, 0.3f), render::Rgba::hex(0x86867f), render::Rgba::hex(0xdfeef5));
  std::vector<glm::vec2> shore;
  // Seventeen points, 20 units apart from x = -160 to 160, with z waving between 124 and 136.
  for (int i = 0; i <= 16; ++i)
    shore.push_back({-seaHalf + 2 * seaHalf * static_cast<float>(i) / 16.0f,
                     130.0f + 6.0f * std::sin(static_cast<float>(i) * 1.3f)});
  // Two far corners, right then left, close the wavy edge into an area; the order keeps the
  // outline from crossing itself.
  shore.push_back({seaHalf, 220.0f});
  shore.push_back({-seaHalf, 220.0f});
  add(shore, render::Rgba::hex(0x4f8a3c), render::Rgba::hex(0xf3e3b0));

  const render::Rgba colours[] = {render::Rgba::hex(0xff8a3d), render::Rgba::hex(0xffd23f),
                                  render::Rgba::hex(0xc86bfa), render::Rgba::hex(0x7ee081)};
  // Values in a braced list are evaluated left to right, so each fish draws x, z, yaw, speed and
  // turn in that fixed order. The four colours repeat along the list.
  for (int i = 0; i < 24; ++i)
    fish_.push_back({{random_.range(-90.0f, 90.0f), 0.0f, random_.range(-80.0f, 110.0f)},
                     random_.range(0.0f, 2.0f * pi), random_.range(2.0f, 6.0f), random_.range(-0.6f, 0.6f),
                     colours[i % 4]});

  render::ParticleSettings spray;
  spray.rate = 40.0f;
  spray.lifetime = 0.7f;
  spray.speed = 5.0f;
  spray.spread = 0.5f;
  spray.gravity = 10.0f;
  spray.startSize = 1.1f;
  spray.endSize = 0.3f;
  spray.startColor = {235, 248, 255, 200};
  // Same colour as the start with alpha 0, so the spray fades out without changing its tint.
  spray.endColor = {235, 248, 255, 0};
  spray_ = std::make_unique<render::ParticleEmitter>(spray, 3);
  // A copy of the spray settings: spread, gravity and sizes carry over, so changing them above
  // changes the splash too. With a rate of 0 it gives off particles just when the button's
  // emit(40) asks for them.
  render::ParticleSettings splash = spray;
  splash.rate = 0.0f;
  splash.speed = 9.0f;
  splash.lifetime = 0.9f;
  splash.startColor = render::Rgba::hex(0xffe066, 230);
  splash.endColor = {255, 224, 102, 0};
  splash_ = std::make_unique<render::ParticleEmitter>(splash, 5);
}

void DemoScene::buildScreen() {
  ui::Widget& root = canvas.root();
  // Top bar: the cargo and the level, as the game's screen will show them.
  ui::Widget& top = panel(root, "TopBar", {0.5f, 1.0f}, {0.0f, -20.0f}, {900.0f, 110.0f}, rgb(0x10263d, 0.85f));
  ui::Widget& bar = top.addChild("CargoBar");
  bar.rect.anchorMin = bar.rect.anchorMax = bar.rect.pivot = {0.0f, 0.5f};
  bar.rect.anchoredPosition = {30.0f, -12.0f};
  bar.rect.sizeDelta = {520.0f, 34.0f};
  // Kept as a member because both update() and the counter button set the bar later.
  cargoBar = &bar.addSlider();
  cargoBar->setRange(0.0f, 20.0f);
  cargoBar->setValue(7.25f);
  // The player cannot drag the bar; its value comes from code alone.
  cargoBar->interactable = false;
  ui::Widget& fill = bar.addChild("Fill");
  fill.addImage().color = rgb(0xffb627);
  ui::Widget& cargoLabel = top.addChild("CargoLabel");
  cargoLabel.rect.anchorMin = cargoLabel.rect.anchorMax = cargoLabel.rect.pivot = {0.0f, 1.0f};
  cargoLabel.rect.anchoredPosition = {30.0f, -8.0f};
  cargoLabel.rect.sizeDelta = {520.0f, 40.0f};
  ui::RichText& cargoText = cargoLabel.addRichText();
  cargoText.setText("loot <color=#FFD23F>(7.2/20)</color>");
  cargoText.fontSize = 28.0f;
  cargoText.alignment = ui::TextAlignment::MiddleLeft;
  cargoText.raycastTarget = false;
  ui::Widget& level = panel(top, "Level", {1.0f, 0.5f}, {-30.0f, 0.0f}, {280.0f, 76.0f}, rgb(0x2e6f9e));
  ui::Text& levelText = label(level, "Text", "Level 3", 34.0f);
  levelText.bold = true;
  levelText.outline = {true, rgb(0x0b1a29), 2.0f};

  // The counter button (bottom right) and its panel that changes colour with the count.
  ui::Widget& counter = panel(root, "Counter", {1.0f, 0.0f}, {-40.0f, 40.0f}, {360.0f, 200.0f}, rgb(0x1b3b5a, 0.9f));
  counterText = &label(counter, "Count", "Clicked 0 times", 30.0f, ui::TextAlignment::UpperCenter);
  counterText->bold = true;
  ui::Widget& button = panel(counter, "Button", {0.5f, 0.0f}, {0.0f, 24.0f}, {300.0f, 90.0f}, rgb(0x34c759),
                             "button");
  ui::Text& buttonText = label(button, "Text", "Sell catch", 34.0f);
  buttonText.bold = true;
  buttonText.outline = {true, rgb(0x145a2a), 2.0f};
  counterButton = &button;
  // `counter` is a local reference, but the capture binds to the widget itself and stays good
  // after this function returns. splash_ does not exist yet at this point; the constructor creates
  // it before any click can arrive.
  button.addButton().onClick = [this, &counter] {
    ++clicks;
    counterText->text = "Clicked " + std::to_string(clicks) + (clicks == 1 ? " time" : " times");
    counter.image()->color = rgb(0x8e3bd1, 0.95f);
    cargoBar->setValue(0.0f);
    splash_->position = boatPosition + glm::vec3(0, 1, 0);
    splash_->emit(40);
  };

  // A scrolling list of catches (left).
  ui::Widget& list = panel(root, "Catches", {0.0f, 0.5f}, {30.0f, -40.0f}, {380.0f, 520.0f}, rgb(0x10263d, 0.8f));
  ui::Widget& view = list.addChild("View");
  view.rect.anchorMin = {0.0f, 0.0f};
  view.rect.anchorMax = {1.0f, 1.0f};
  // Leaves the view 24 narrower and 90 shorter than the list, 356 by 430, and the shift down by 33
  // keeps the title's strip free at the top.
  view.rect.sizeDelta = {-24.0f, -90.0f};
  view.rect.anchoredPosition = {0.0f, -33.0f};
  view.addImage().color = rgb(0x000000, 0.15f);
  ui::ScrollRect& scroll = view.addScrollRect();
  scroll.horizontal = false;
  ui::Widget& content = view.addChild("Content");
  const char* names[] = {"Sardine", "Mackerel", "Tuna", "Salmon", "Cod", "Snapper", "Swordfish", "Octopus",
                         "Marlin", "Grouper", "Halibut", "Eel"};
  const int rows = 12;
  // Twelve rows of 64 make 768 units, more than the view's 430, so there is something to scroll.
  // `rows` must not exceed the number of names, or the loop reads past the array.
  scroll.contentSize = {356.0f, rows * 64.0f};
  for (int i = 0; i < rows; ++i) {
    ui::Widget& row = content.addChild("Row" + std::to_string(i));
    row.rect.anchorMin = row.rect.anchorMax = row.rect.pivot = {0.0f, 1.0f};
    // Rows hang from the top at a pitch of 64 and are 56 high, which leaves gaps of 8. The last
    // one starts at -710 and ends at -766, just inside the content height.
    row.rect.anchoredPosition = {6.0f, -6.0f - 64.0f * i};
    row.rect.sizeDelta = {344.0f, 56.0f};
    ui::Image& bg = row.addImage();
    bg.sprite = "panel";
    bg.type = ui::ImageType::Sliced;
    bg.color = i % 2 == 0 ? rgb(0x24527a) : rgb(0x1d4466);
    ui::Widget& icon = row.addChild("Icon");
    icon.rect.anchorMin = icon.rect.anchorMax = icon.rect.pivot = {0.0f, 0.5f};
    icon.rect.anchoredPosition = {8.0f, 0.0f};
    icon.rect.sizeDelta = {44.0f, 44.0f};
    ui::Image& iconImage = icon.addImage();
    iconImage.sprite = "currency_Money";
    iconImage.raycastTarget = false;
    ui::Widget& text = row.addChild("Text");
    text.rect.anchorMin = {0.0f, 0.0f};
    text.rect.anchorMax = {1.0f, 1.0f};
    text.rect.sizeDelta = {-70.0f, 0.0f};
    text.rect.anchoredPosition = {30.0f, 0.0f};
    ui::RichText& rt = text.addRichText();
    // The amount grows by 12 per row, from +12 for Sardine to +144 for Eel.
    rt.setText(std::string(names[i]) + "  <color=#7EE081>+" + std::to_string(12 * (i + 1)) + "</color>");
    rt.fontSize = 26.0f;
    rt.alignment = ui::TextAlignment::MiddleLeft;
    rt.raycastTarget = false;
  }
  ui::Text& title = label(list, "Title", "Catches", 30.0f, ui::TextAlignment::UpperCenter);
  title.bold = true;
  // label() stretches the text over the whole list, so moving its widget down by 14 sets the title
  // a little below the top edge.
  title.owner->rect.anchoredPosition = {0.0f, -14.0f};

  // Settings: a sound toggle and a name field (top left).
  ui::Widget& settings = panel(root, "Settings", {0.0f, 1.0f}, {30.0f, -20.0f}, {380.0f, 110.0f}, rgb(0x10263d, 0.85f));
  ui::Widget& toggle = settings.addChild("Sound");
  toggle.rect.anchorMin = toggle.rect.anchorMax = toggle.rect.pivot = {0.0f, 0.5f};
  toggle.rect.anchoredPosition = {20.0f, 0.0f};
  toggle.rect.sizeDelta = {90.0f, 48.0f};
  // Sets the starting state without raising a change event, as nobody has touched the toggle.
  toggle.addToggle().setIsOnWithoutNotify(true);
  ui::Widget& field = panel(settings, "Name", {1.0f, 0.5f}, {-20.0f, 0.0f}, {230.0f, 60.0f}, rgb(0xf4f7fb), "panel");
  field.addInputField().characterLimit = 14;
  ui::Text& hint = field.addText();
  hint.text = "Captain";
  hint.fontSize = 28.0f;
  hint.color = rgb(0x1b2a3a);
}

void DemoScene::update(float dt, glm::vec2 steering) {
  time_ += dt;
  const float maxSpeed = 22.0f;
  const glm::vec3 desired = glm::vec3(steering.x, 0.0f, steering.y) * maxSpeed;
  boatSpeed = glm::length(desired);
  boatPosition += desired * dt;
  boatPosition.x = std::clamp(boatPosition.x, -seaHalf, seaHalf);
  // The shore's lowest point is z = 124, so stopping at 120 keeps the boat's centre off the land.
  boatPosition.z = std::clamp(boatPosition.z, -seaHalf, 120.0f);
  if (boatSpeed > 0.1f) {
    const float target = std::atan2(desired.x, desired.z);
    float d = target - boatYaw;
    while (d > pi) d -= 2 * pi;
    while (d < -pi) d += 2 * pi;
    // Eases towards the heading by the wrapped difference. boatYaw itself is not wrapped and may
    // pass pi, which does no harm, since the loops above bring the difference back into range.
    boatYaw += d * std::clamp(8.0f * dt, 0.0f, 1.0f);
  }
  for (Fish& f : fish_) {
    // The sine makes each fish swing left and right in turn; adding its own speed as a phase keeps
    // the shoal from turning in step.
    f.yaw += f.turn * dt * std::sin(time_ * 0.3f + f.speed);
    f.position += glm::vec3(std::sin(f.yaw), 0.0f, std::cos(f.yaw)) * f.speed * dt;
    // Outside its area a fish is not stopped but turned by an extra half circle per second, so it
    // can drift a little further before it heads back.
    if (std::abs(f.position.x) > 100.0f || f.position.z < -90.0f || f.position.z > 115.0f) f.yaw += pi * dt;
  }
  // Yaw 0 faces +z, so subtracting 4 units along the heading lands near the back of the boat,
  // which fill() draws 9 long.
  const glm::vec3 stern = boatPosition - glm::vec3(std::sin(boatYaw), 0.0f, std::cos(boatYaw)) * 4.0f;
  spray_->position = stern + glm::vec3(0.0f, 0.3f, 0.0f);
  spray_->playing = boatSpeed > 1.0f;
  spray_->update(dt);
  splash_->update(dt);
  splashTimer_ += dt;
  // Fills 0.4 per second and wraps at 20, so an emptied bar needs 50 seconds. The wrap keeps the
  // remainder: 20.1 becomes 0.1.
  cargoBar->setValue(std::fmod(cargoBar->value() + dt * 0.4f, 20.0f));
}

ui::Camera DemoScene::camera(glm::vec2 viewport) const {
  ui::Camera c;
  c.viewportSize = viewport;
  c.fieldOfView = 50.0f;
  // The offset is fixed in world axes, so the view moves with the boat but does not turn with it.
  // 55 up and 48 back gives a downward look of about 49 degrees.
  c.position = boatPosition + glm::vec3(0.0f, 55.0f, -48.0f);
  // quatLookAtLH needs a unit direction, hence the normalize, and uses the left-handed convention,
  // with +z forward.
  c.rotation = glm::quatLookAtLH(glm::normalize(boatPosition - c.position), glm::vec3(0, 1, 0));
  return c;
}

void DemoScene::fill(render::WorldFrame& frame) {
  frame.clear();
  for (const Obstacle& o : obstacles_) frame.obstacles.push_back({o.outline, o.triangles, o.color, o.rim});
  // Shared by the ring and the line test below, so the circle on the water shows exactly how far
  // the lines reach.
  const float radius = 14.0f;
  frame.rings.push_back({boatPosition, radius, 0.35f, {255, 255, 255, 150}, {255, 255, 255, 22}});
  for (const Fish& f : fish_) frame.visuals.push_back({f.position, f.yaw, {2.4f, 4.2f}, render::Shape::Fish, f.color});
  frame.visuals.push_back({boatPosition, boatYaw, {4.5f, 9.0f}, render::Shape::Boat, render::Rgba::hex(0xd64545)});
  // Fishing lines from the boat's rod tips to the fish inside the radius.
  int lines = 0;
  for (const Fish& f : fish_) {
    // Takes the first three fish in list order, not the nearest three; a fish at exactly 14 units
    // still counts.
    if (glm::length(f.position - boatPosition) > radius || lines >= 3) continue;
    frame.lines.push_back({boatPosition + glm::vec3(0, 2.5f, 0), f.position, 0.12f, {245, 245, 235, 230}});
    ++lines;
  }
  // The frame gets plain pointers to emitters that this scene owns, so it must not be drawn after
  // the scene is destroyed.
  frame.particles.push_back(spray_.get());
  frame.particles.push_back(splash_.get());
}

}  // namespace dh::app
