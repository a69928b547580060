#pragma once
// Reference-counted SDL video start-up: windows, the hidden benchmark window and the display probe
// share one SDL_INIT_VIDEO.
namespace dh::platform {

// Returns false with SDL's error text in `error` when the video subsystem cannot start.
[[nodiscard]] bool acquireVideo(const char** error);
void releaseVideo();

}  // namespace dh::platform
