#pragma once
// Scripted input for tests and demos: a small text format, one command per line, run by frame.
//
//   # a comment; blank lines are ignored
//   at 10 click Shop/BuyButton       click the centre of a widget (names from the canvas root, '/')
//   at 12 click 640 360              click a screen point (pixels from the top-left, as screenshots)
//   at 20 axes 1 0                   steer with joystick axes (-1 .. 1) from this frame on
//   at 80 axes off                   give the joystick back to the player
//   at 30 down 640 600               press, move and release the pointer (drags, the touch stick)
//   at 31 move 700 600
//   at 32 up 700 600
//   at 40 key space                  press and release a key (w a s d up down left right space
//                                    enter backspace escape f11 f12)
//   at 50 type "hello"               type text into the focused field
//   at 60 screenshot shot.png        save the frame as a PNG
//   at 70 publish openShop           publish a global event of the scene (a signal, or a text
//   at 71 publish openShopPage stats  event with the rest of the line), as a button would
//   at 90 quit                       stop the run
//
// `at N` is a frame number (scripted runs use a fixed 1/60 s step); `at 1.5s` is seconds.
#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <span>
#include <string>
#include <vector>

#include "engine/input/input_state.hpp"

namespace dh::input {

struct ScriptAction {
  enum class Kind {
    ClickWidget,
    ClickPoint,
    Axes,
    AxesOff,
    Down,
    Move,
    Up,
    KeyPress,
    Type,
    Screenshot,
    Publish,
    Quit
  };
  std::int64_t frame = 0;
  Kind kind = Kind::Quit;
  glm::vec2 point{0.0f};  // pixels, y down (as written); axes for Axes
  std::string text;       // widget path, typed text, file name or event name
  std::string payload;    // what a published text event carries ("" for a signal)
  Key key = Key::Space;
  int line = 0;  // line in the script, for messages
};

class InputScript {
 public:
  // Throws std::runtime_error "file:line: what" on a line it cannot read.
  static InputScript parse(std::string_view text, const std::string& fileName = "script");
  static InputScript load(const std::filesystem::path& path);

  [[nodiscard]] std::span<const ScriptAction> actions() const { return actions_; }
  // Actions of one frame, in the order written.
  [[nodiscard]] std::span<const ScriptAction> due(std::int64_t frame);
  [[nodiscard]] bool finished() const { return next_ >= actions_.size(); }
  [[nodiscard]] std::int64_t lastFrame() const { return actions_.empty() ? 0 : actions_.back().frame; }

 private:
  std::vector<ScriptAction> actions_;
  std::size_t next_ = 0;
};

}  // namespace dh::input
