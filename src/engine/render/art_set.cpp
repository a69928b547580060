/*
 * Turns a JSON table of sprites and a JSON icon set into one SVG text per sprite. readArtTable()
 * is strict: a field it cannot use throws ArtError with the row's number. IconSet::parse() throws
 * for an icon without a body or size, but replaces odd numbers with defaults and skips malformed
 * aliases. svgOf() takes one table row, finds its drawing through resolve(), and folds the turns
 * and mirrors of icon and row into a single transform.
 */
#include "engine/render/art_set.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/json.hpp"

namespace dh::render {

namespace {

using Json = nlohmann::json;

// `dash` picks the one separator allowed besides a-z and 0-9: '-' when true, '_' when false, never
// both.
bool nameOf(const std::string& s, bool dash) {
  if (s.empty() || s.size() > 80) return false;
  return std::all_of(s.begin(), s.end(), [dash](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (dash ? c == '-' : c == '_');
  });
}

// Being noreturn, it lets callers use their iterator right after the check. Rows count from 1 in
// the message.
[[noreturn]] void refuse(std::string_view what, std::size_t row, std::string_view field, const std::string& why) {
  throw ArtError(fmt::format("{}: row {}: {} {}", what, row + 1, field, why));
}

// An absent field gives `fallback` without a range check; a present one must be a finite number
// from lo to hi, both included. An explicit null counts as present and is refused.
double numberField(const Json& r, std::string_view what, std::size_t row, const char* field, double fallback,
                   double lo, double hi) {
  const auto it = r.find(field);
  if (it == r.end()) return fallback;
  if (!it->is_number()) refuse(what, row, field, "must be a number, not " + dh::json::describe(*it));
  const double v = it->get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) refuse(what, row, field, fmt::format("must be from {} to {}, not {}", lo, hi, v));
  return v;
}

std::string textField(const Json& r, std::string_view what, std::size_t row, const char* field, bool dash) {
  const auto it = r.find(field);
  if (it == r.end() || !it->is_string()) refuse(what, row, field, "is missing or not a text");
  const std::string s = it->get<std::string>();
  if (!nameOf(s, dash))
    refuse(what, row, field,
           fmt::format("must be 1 to 80 of a-z, 0-9 and '{}', not {}", dash ? '-' : '_', dh::json::describe(*it)));
  return s;
}

float iconNumber(const Json& j, const char* key, float fallback) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  return std::isfinite(v) && std::abs(v) < 1e6 ? static_cast<float>(v) : fallback;
}

// C++ keeps the sign of a remainder, so 4 is added before the second modulo: -1 becomes 3 and 5
// becomes 1. Anything but an integer means no turn.
int quarterTurns(const Json& j) {
  const auto it = j.find("rotate");
  if (it == j.end() || !it->is_number_integer()) return 0;
  return static_cast<int>(((it->get<long long>() % 4) + 4) % 4);
}

bool flag(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

ArtTable readArtTable(std::string_view text, std::string_view what) {
  Json doc;
  try {
    doc = dh::json::parse(text, what);
  } catch (const dh::json::ParseError& e) {
    throw ArtError(e.what());
  }
  if (!doc.is_object()) throw ArtError(fmt::format("{}: must be an object with \"set\" and \"sprites\"", what));
  ArtTable table;
  const auto set = doc.find("set");
  if (set == doc.end() || !set->is_string() || !nameOf(set->get<std::string>(), true))
    throw ArtError(fmt::format("{}: \"set\" must name the icon set (a-z, 0-9, '-')", what));
  table.set = set->get<std::string>();
  const auto rows = doc.find("sprites");
  if (rows == doc.end() || !rows->is_array()) throw ArtError(fmt::format("{}: \"sprites\" must be a list", what));
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const Json& r = (*rows)[i];
    if (!r.is_object()) refuse(what, i, "the row", "must be an object, not " + dh::json::describe(r));
    ArtRow row;
    row.sprite = textField(r, what, i, "sprite", false);
    row.icon = textField(r, what, i, "icon", true);
    row.size = static_cast<int>(numberField(r, what, i, "size", 64, 8, 1024));
    const double turn = numberField(r, what, i, "turn", 0, 0, 270);
    // svgOf() divides the turn by 90, so only exact quarters may pass; 45 is within the range
    // above but refused here.
    if (turn != 0 && turn != 90 && turn != 180 && turn != 270) refuse(what, i, "turn", "must be 0, 90, 180 or 270");
    row.turn = static_cast<int>(turn);
    if (const auto f = r.find("flip"); f != r.end()) {
      if (!f->is_boolean()) refuse(what, i, "flip", "must be true or false");
      row.flip = f->get<bool>();
    }
    row.hue = static_cast<float>(numberField(r, what, i, "hue", 0, -360, 360));
    row.saturation = static_cast<float>(numberField(r, what, i, "saturation", 1, 0, 4));
    if (const auto c = r.find("crop"); c != r.end()) {
      if (!c->is_array() || c->size() != 4 || !std::all_of(c->begin(), c->end(), [](const Json& v) {
            return v.is_number() && std::isfinite(v.get<double>()) && std::abs(v.get<double>()) < 1e5;
          }))
        refuse(what, i, "crop", "must be [x, y, width, height]");
      glm::vec4 box{(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(), (*c)[3].get<float>()};
      // Tested after narrowing to float, where a tiny positive double can become 0; svgOf()
      // divides by the longer side.
      if (!(box.z > 0.0f) || !(box.w > 0.0f)) refuse(what, i, "crop", "needs a width and a height above 0");
      row.crop = box;
    }
    // insert() reports false for a name already seen, so a repeated sprite refuses the whole
    // table.
    if (!seen.insert(row.sprite).second) refuse(what, i, "sprite", "\"" + row.sprite + "\" has a row already");
    table.rows.push_back(std::move(row));
  }
  return table;
}

IconSet IconSet::parse(std::string_view text, std::string_view what) {
  Json doc;
  try {
    doc = dh::json::parse(text, what);
  } catch (const dh::json::ParseError& e) {
    throw ArtError(e.what());
  }
  if (!doc.is_object() || !doc.contains("icons") || !doc["icons"].is_object())
    throw ArtError(fmt::format("{}: not an icon set (no \"icons\" object)", what));
  IconSet set;
  if (const auto p = doc.find("prefix"); p != doc.end() && p->is_string()) set.prefix_ = p->get<std::string>();
  // Set-wide numbers stand in for those an icon lacks: with a set width of 24, an icon without
  // "width" is 24 wide; with neither it is 16.
  const float left = iconNumber(doc, "left", 0.0f), top = iconNumber(doc, "top", 0.0f);
  const float width = iconNumber(doc, "width", 16.0f), height = iconNumber(doc, "height", 16.0f);
  for (const auto& [name, entry] : doc["icons"].items()) {
    if (!entry.is_object() || !entry.contains("body") || !entry["body"].is_string())
      throw ArtError(fmt::format("{}: icon \"{}\" has no text body", what, name));
    Icon icon;
    icon.body = entry["body"].get<std::string>();
    icon.left = iconNumber(entry, "left", left);
    icon.top = iconNumber(entry, "top", top);
    icon.width = iconNumber(entry, "width", width);
    icon.height = iconNumber(entry, "height", height);
    if (!(icon.width > 0.0f) || !(icon.height > 0.0f))
      throw ArtError(fmt::format("{}: icon \"{}\" has no size", what, name));
    // A vertical mirror is a horizontal one turned half round.
    icon.rotate = quarterTurns(entry);
    icon.hFlip = flag(entry, "hFlip");
    // Both flips together cancel the mirror and leave a half turn: with rotate 1 they give hFlip
    // false and rotate 3.
    if (flag(entry, "vFlip")) {
      icon.hFlip = !icon.hFlip;
      icon.rotate = (icon.rotate + 2) % 4;
    }
    set.icons_.emplace(name, std::move(icon));
  }
  if (const auto a = doc.find("aliases"); a != doc.end() && a->is_object()) {
    for (const auto& [name, entry] : a->items()) {
      // A malformed alias is skipped, not refused; its name then resolves to nothing unless an
      // icon has it too.
      if (!entry.is_object() || !entry.contains("parent") || !entry["parent"].is_string()) continue;
      Alias alias;
      alias.parent = entry["parent"].get<std::string>();
      alias.rotate = quarterTurns(entry);
      alias.hFlip = flag(entry, "hFlip");
      if (flag(entry, "vFlip")) {
        alias.hFlip = !alias.hFlip;
        alias.rotate = (alias.rotate + 2) % 4;
      }
      set.aliases_.emplace(name, std::move(alias));
    }
  }
  return set;
}

std::optional<IconSet::Icon> IconSet::resolve(const std::string& name) const {
  // Turns and mirrors of an alias chain add up (an Iconify rule); a chain longer than the set's
  // names is a loop.
  int rotate = 0;
  bool hFlip = false;
  const std::string* at = &name;
  // One pass more than there are aliases, since a chain through all of them needs a last pass to
  // find the icon. An icon wins over an alias of the same name.
  for (std::size_t hops = 0; hops <= aliases_.size(); ++hops) {
    if (const auto it = icons_.find(*at); it != icons_.end()) {
      Icon icon = it->second;
      icon.rotate = (icon.rotate + rotate) % 4;
      icon.hFlip = icon.hFlip != hFlip;
      return icon;
    }
    const auto a = aliases_.find(*at);
    if (a == aliases_.end()) return std::nullopt;
    rotate = (rotate + a->second.rotate) % 4;
    hFlip = hFlip != a->second.hFlip;
    at = &a->second.parent;
  }
  return std::nullopt;
}

bool IconSet::has(const std::string& name) const { return resolve(name).has_value(); }

std::string IconSet::svgOf(const ArtRow& row) const {
  const std::optional<Icon> icon = resolve(row.icon);
  if (!icon) throw ArtError(fmt::format("sprite \"{}\": the set {} has no icon \"{}\"", row.sprite, prefix_, row.icon));
  // The set's own turn is drawn as the set draws it (mirror after turning); ours mirrors first and
  // turns after. Both as one "mirror, then turn q quarters": F R(q) = R(-q) F.
  int q = icon->hFlip ? -icon->rotate : icon->rotate;
  bool mirror = icon->hFlip;
  const int ours = row.turn / 90;
  // An icon with rotate 1 and hFlip comes here with q = -1 and a mirror; a row with turn 90 and
  // flip makes q = 1 - (-1) = 2, and the two mirrors cancel.
  q = row.flip ? ours - q : ours + q;
  mirror = mirror != row.flip;
  q = ((q % 4) + 4) % 4;

  // The crop is in the icon's own coordinates, before any turn. An odd q swaps the sides of the
  // view around the same centre: crop 0 0 16 8 with q = 1 and size 64 gives the viewBox 4 -4 8 16,
  // drawn 32 by 64 pixels.
  glm::vec4 box = row.crop.value_or(glm::vec4{icon->left, icon->top, icon->width, icon->height});
  const float cx = box.x + box.z * 0.5f, cy = box.y + box.w * 0.5f;
  const float vw = (q % 2 == 1) ? box.w : box.z;
  const float vh = (q % 2 == 1) ? box.z : box.w;
  const float longer = std::max(vw, vh);
  // row.size is the longer side; the shorter follows the proportions but stays at least 1, as a
  // very thin box would round to 0.
  const int pw = std::max(1, static_cast<int>(std::lround(row.size * vw / longer)));
  const int ph = std::max(1, static_cast<int>(std::lround(row.size * vh / longer)));

  std::string out = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"{}\" height=\"{}\" viewBox=\"{} {} {} {}\">",
      pw, ph, cx - vw * 0.5f, cy - vh * 0.5f, vw, vh);
  // Hue 0 and saturation 1 are the table's defaults and change no colour, so the filter is left
  // out then.
  const bool tone = row.hue != 0.0f || row.saturation != 1.0f;
  if (tone)
    out += fmt::format(
        "<defs><filter id=\"dhArtTone\" color-interpolation-filters=\"sRGB\">"
        "<feColorMatrix type=\"hueRotate\" values=\"{}\"/><feColorMatrix type=\"saturate\" values=\"{}\"/>"
        "</filter></defs><g filter=\"url(#dhArtTone)\">",
        row.hue, row.saturation);
  // SVG applies this list from right to left: centre to the origin, mirror, turn, then back, so
  // the turned box fills the view computed above.
  out += fmt::format("<g transform=\"translate({} {}) rotate({}) scale({} 1) translate({} {})\">", cx, cy, q * 90,
                     mirror ? -1 : 1, -cx, -cy);
  out += icon->body;
  out += "</g>";
  if (tone) out += "</g>";
  out += "</svg>\n";
  return out;
}

}  // namespace dh::render
