#include "engine/input/input_script.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace dh::input {

namespace {

// Far beyond any run (about six months at 60 frames a second), far from the integer's end.
constexpr std::int64_t maxFrame = 1'000'000'000;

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

// A byte a terminal would not show (a NUL, an escape) as \xNN, so that a message about a line
// shows what is in it and nothing that could upset the terminal.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "90" or "1.5": digits with at most one point, nothing else (no sign, no exponent, no "0x").
bool plainSeconds(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return allDigits(text);
  const std::string_view whole = text.substr(0, point), part = text.substr(point + 1);
  return (!whole.empty() || !part.empty()) && (whole.empty() || allDigits(whole)) &&
         (part.empty() || allDigits(part));
}

void trim(std::string& s) {
  s.erase(0, s.find_first_not_of(" \t\r"));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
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
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    const auto fail = [&](const std::string& why) {
      throw std::runtime_error(fileName + ":" + std::to_string(number) + ": " + shown(why));
    };
    stripComment(line);
    std::istringstream words(line);
    std::string at, when, command;
    if (!(words >> at)) continue;
    if (at != "at" || !(words >> when >> command)) fail("expected `at <frame> <command> ...`");
    ScriptAction a;
    a.line = number;
    try {
      // Plain decimal only: "+5", "0x10" and "1e3s" are typing mistakes, as they would be on a frame.
      std::size_t used = 0;
      if (!when.empty() && when.back() == 's') {
        const std::string number = when.substr(0, when.size() - 1);
        if (!plainSeconds(number)) fail("bad time '" + when + "'");
        const double seconds = std::stod(number, &used);
        if (used != number.size() || !std::isfinite(seconds) || seconds < 0 ||
            seconds * 60.0 > static_cast<double>(maxFrame))
          fail("bad time '" + when + "'");
        a.frame = static_cast<std::int64_t>(std::llround(seconds * 60.0));
      } else {
        if (!allDigits(when)) fail("bad frame '" + when + "'");
        a.frame = std::stoll(when, &used);
        if (used != when.size() || a.frame < 0 || a.frame > maxFrame) fail("bad frame '" + when + "'");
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
    // What follows the command: one word, or a quoted text (spaces and '#' allowed) that must be
    // closed; nothing may follow either. `spaced` lets an unquoted text hold spaces (widget paths).
    auto text = [&](bool spaced) {
      std::string r;
      std::getline(words, r);
      trim(r);
      if (!r.empty() && r.front() == '"') {
        const std::size_t close = r.find('"', 1);
        if (close == std::string::npos) fail("the quoted text after `" + command + "` is not closed");
        std::string after = r.substr(close + 1);
        trim(after);
        if (!after.empty()) fail("unexpected '" + after + "' after `" + command + "`");
        return r.substr(1, close - 1);
      }
      if (r.find('"') != std::string::npos)
        fail("a quote inside the text after `" + command + "` (put the whole text in quotes)");
      if (const std::size_t space = r.find_first_of(" \t"); !spaced && space != std::string::npos) {
        std::string after = r.substr(space);
        trim(after);
        fail("unexpected '" + after + "' after `" + command + "` (put a text with spaces in quotes)");
      }
      return r;
    };
    if (command == "click") {
      const std::string target = text(true);
      if (target.empty()) fail("`click` needs a widget path or x y");
      std::istringstream xy(target);
      std::string xs, ys, extra;
      float x = 0.0f, y = 0.0f;
      if (xy >> xs >> ys && !(xy >> extra) && finiteNumber(xs, x) && finiteNumber(ys, y)) {
        a.kind = ScriptAction::Kind::ClickPoint;
        a.point = {x, y};
      } else {
        // A path names a widget at every step: "////" or "Shop//Buy" would silently click the
        // root or the wrong widget.
        std::size_t start = 0;
        while (true) {
          const std::size_t slash = target.find('/', start);
          const std::size_t length = (slash == std::string::npos ? target.size() : slash) - start;
          if (length == 0) fail("a widget path has a name between each '/' (as in Shop/BuyButton)");
          if (slash == std::string::npos) break;
          start = slash + 1;
        }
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
      a.text = text(false);
    } else if (command == "screenshot") {
      a.kind = ScriptAction::Kind::Screenshot;
      a.text = text(false);
      if (a.text.empty()) fail("`screenshot` needs a file name");
    } else if (command == "publish") {
      a.kind = ScriptAction::Kind::Publish;
      if (!(words >> a.text)) fail("`publish` needs an event name");
      std::string rest;
      std::getline(words, rest);
      const std::size_t from = rest.find_first_not_of(' ');
      a.payload = from == std::string::npos ? std::string() : rest.substr(from);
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
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw std::runtime_error(path.string() + ": is a folder, not an input script");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(path.string() + ": cannot open the input script");
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    // The library's own text ("basic_filebuf::underflow error") names neither the file nor the fault.
    throw std::runtime_error(path.string() + ": cannot read the input script");
  }
  if (file.bad()) throw std::runtime_error(path.string() + ": cannot read the input script");
  return parse(text, path.string());
}

std::span<const ScriptAction> InputScript::due(std::int64_t frame) {
  while (next_ < actions_.size() && actions_[next_].frame < frame) ++next_;
  const std::size_t first = next_;
  while (next_ < actions_.size() && actions_[next_].frame == frame) ++next_;
  return {actions_.data() + first, next_ - first};
}

}  // namespace dh::input
