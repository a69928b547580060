#include "engine/input/input_script.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace dh::input {

namespace {

bool keyByName(const std::string& name, Key& key) {
  static constexpr std::pair<const char*, Key> names[] = {{"w", Key::W},
                                                          {"a", Key::A},
                                                          {"s", Key::S},
                                                          {"d", Key::D},
                                                          {"up", Key::Up},
                                                          {"down", Key::Down},
                                                          {"left", Key::Left},
                                                          {"right", Key::Right},
                                                          {"space", Key::Space},
                                                          {"enter", Key::Enter},
                                                          {"backspace", Key::Backspace},
                                                          {"escape", Key::Escape},
                                                          {"f11", Key::F11},
                                                          {"f12", Key::F12}};
  for (const auto& [n, k] : names)
    if (name == n) {
      key = k;
      return true;
    }
  return false;
}

// A whole word as a finite number: "0.5x", "nan" and "inf" are typing mistakes, not values (a NaN
// axis would steer the boat off the map).
bool finiteNumber(const std::string& word, float& value) {
  try {
    std::size_t used = 0;
    const float v = std::stof(word, &used);
    if (used != word.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
  } catch (const std::logic_error&) {
    return false;
  }
}

// Cuts a `#` comment that is not inside a quoted text.
void stripComment(std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else if (line[i] == '#' && !quoted) {
      line.erase(i);
      return;
    }
  }
}

}  // namespace

InputScript InputScript::parse(std::string_view text, const std::string& fileName) {
  InputScript script;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const auto fail = [&](const std::string& why) {
      throw std::runtime_error(fileName + ":" + std::to_string(number) + ": " + why);
    };
    stripComment(line);
    std::istringstream words(line);
    std::string at, when, command;
    if (!(words >> at)) continue;
    if (at != "at" || !(words >> when >> command)) fail("expected `at <frame> <command> ...`");
    ScriptAction a;
    a.line = number;
    try {
      std::size_t used = 0;
      if (!when.empty() && when.back() == 's') {
        const double seconds = std::stod(when.substr(0, when.size() - 1), &used);
        if (used + 1 != when.size() || !std::isfinite(seconds) || seconds < 0)
          fail("bad time '" + when + "'");
        a.frame = static_cast<std::int64_t>(std::llround(seconds * 60.0));
      } else {
        a.frame = std::stoll(when, &used);
        if (used != when.size() || a.frame < 0) fail("bad frame '" + when + "'");
      }
    } catch (const std::logic_error&) {
      fail("bad frame '" + when + "'");
    }
    auto readPoint = [&] {
      std::string x, y;
      if (!(words >> x >> y) || !finiteNumber(x, a.point.x) || !finiteNumber(y, a.point.y))
        fail("`" + command + "` needs x y");
    };
    // Nothing may follow a command's arguments: a stray word is a mistake worth hearing about.
    auto end = [&] {
      std::string extra;
      if (words >> extra) fail("unexpected '" + extra + "' after `" + command + "`");
    };
    auto rest = [&] {
      std::string r;
      std::getline(words, r);
      r.erase(0, r.find_first_not_of(" \t"));
      while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r')) r.pop_back();
      if (r.size() >= 2 && r.front() == '"' && r.back() == '"') r = r.substr(1, r.size() - 2);
      return r;
    };
    if (command == "click") {
      const std::string target = rest();
      if (target.empty()) fail("`click` needs a widget path or x y");
      std::istringstream xy(target);
      std::string xs, ys, extra;
      float x = 0.0f, y = 0.0f;
      if (xy >> xs >> ys && !(xy >> extra) && finiteNumber(xs, x) && finiteNumber(ys, y)) {
        a.kind = ScriptAction::Kind::ClickPoint;
        a.point = {x, y};
      } else {
        a.kind = ScriptAction::Kind::ClickWidget;
        a.text = target;
      }
    } else if (command == "axes") {
      std::string first;
      if (!(words >> first)) fail("`axes` needs x y or off");
      if (first == "off") {
        a.kind = ScriptAction::Kind::AxesOff;
      } else {
        a.kind = ScriptAction::Kind::Axes;
        std::string second;
        if (!finiteNumber(first, a.point.x) || !(words >> second) || !finiteNumber(second, a.point.y))
          fail("`axes` needs x y or off");
        if (std::abs(a.point.x) > 1.0f || std::abs(a.point.y) > 1.0f) fail("axes run from -1 to 1");
      }
      end();
    } else if (command == "down" || command == "move" || command == "up") {
      a.kind = command == "down"   ? ScriptAction::Kind::Down
               : command == "move" ? ScriptAction::Kind::Move
                                   : ScriptAction::Kind::Up;
      readPoint();
      end();
    } else if (command == "key") {
      std::string name;
      if (!(words >> name) || !keyByName(name, a.key)) fail("unknown key '" + name + "'");
      a.kind = ScriptAction::Kind::KeyPress;
      end();
    } else if (command == "type") {
      a.kind = ScriptAction::Kind::Type;
      a.text = rest();
    } else if (command == "screenshot") {
      a.kind = ScriptAction::Kind::Screenshot;
      a.text = rest();
      if (a.text.empty()) fail("`screenshot` needs a file name");
    } else if (command == "quit") {
      a.kind = ScriptAction::Kind::Quit;
      end();
    } else {
      fail("unknown command '" + command + "'");
    }
    script.actions_.push_back(std::move(a));
  }
  std::stable_sort(script.actions_.begin(), script.actions_.end(),
                   [](const ScriptAction& x, const ScriptAction& y) { return x.frame < y.frame; });
  return script;
}

InputScript InputScript::load(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error(path.string() + ": cannot open the input script");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return parse(text, path.string());
}

std::span<const ScriptAction> InputScript::due(std::int64_t frame) {
  while (next_ < actions_.size() && actions_[next_].frame < frame) ++next_;
  const std::size_t first = next_;
  while (next_ < actions_.size() && actions_[next_].frame == frame) ++next_;
  return {actions_.data() + first, next_ - first};
}

}  // namespace dh::input
