#pragma once
// A display for the rendering benchmarks that is always there: the one SDL finds (refusing its
// invisible "offscreen" and "dummy" drivers, as the game does), else a virtual display of their
// own. `xvfb-run -a` races other runs for a display number on a shared machine; a lost race left
// SDL on "offscreen" and the run ended "no display". Xvfb started with -displayfd picks a free
// number itself and tells it back, so two runs never ask for the same one.
#include <string>

namespace dh::bench {

// True once a display SDL can open windows on is there, starting Xvfb (stopped at exit) when none
// is; false with the reason when neither works.
[[nodiscard]] bool ensureDisplay(std::string* why);

}  // namespace dh::bench
