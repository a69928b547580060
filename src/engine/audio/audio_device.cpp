#include "engine/audio/audio_device.hpp"

#include <SDL2/SDL.h>

#include <span>

#include "engine/core/log.hpp"

namespace dh::audio {

namespace {

void callback(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<Mixer*>(user);
  mixer->mix({reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)});
}

}  // namespace

AudioDevice::AudioDevice(Mixer& mixer, bool silent) : mixer_(mixer) {
  if (silent) {
    status_ = "silent";
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    status_ = std::string("no audio: ") + SDL_GetError();
    log::message("{}; playing without sound", status_);
    return;
  }
  started_ = true;
  SDL_AudioSpec want{};
  want.freq = mixer_.sampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = callback;
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    status_ = std::string("no audio device: ") + SDL_GetError();
    log::message("{}; playing without sound", status_);
    return;
  }
  status_ = std::string("audio: ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
  SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace dh::audio
