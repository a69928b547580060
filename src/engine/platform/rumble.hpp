#pragma once
// Force feedback on the game controllers that are connected (opened by the input layer). Nothing
// happens without one, or before the input layer has started the controllers.
namespace dh::platform {

// Rumbles every connected controller: `low` and `high` are the two motors' strengths (0 .. 1).
// Returns whether any controller took it.
bool rumble(float low, float high, int milliseconds);

}  // namespace dh::platform
