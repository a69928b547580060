// Input scripts, and the frames they are asked for.
#include "engine/input/input_script.hpp"

#include <stdexcept>
#include <string_view>

#include "fuzz_targets.hpp"

namespace dh::fuzz {

void fuzzInputScript(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    input::InputScript script = input::InputScript::parse(text, "fuzz.txt");
    const std::int64_t last = script.lastFrame();
    // Frames are asked for in order from 0, and at most 1000 of them, so a script that names a
    // huge last frame cannot stall the run.
    for (std::int64_t frame = 0; frame <= last && frame < 1000; ++frame) (void)script.due(frame);
  } catch (const std::runtime_error&) {
  }
}

}  // namespace dh::fuzz
