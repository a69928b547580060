#include "engine/audio/audio_device.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <fstream>
#include <span>
#include <string>

#include "engine/core/log.hpp"

namespace dh::audio {

namespace {

void callback(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<Mixer*>(user);
  mixer->mix({reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)});
}

// ALSA without a sound card prints a screenful of its own errors before SDL hears that it failed.
// Where the kernel lists no card, ALSA cannot play, so SDL is only asked to try the sound servers
// (PulseAudio, PipeWire, JACK), which fail quietly. A driver named in SDL_AUDIODRIVER is left to SDL.
bool alsaHasNoCard() {
  std::ifstream cards("/proc/asound/cards");
  if (!cards) return true;
  std::string first;
  std::getline(cards, first);
  return first.empty() || first.find("no soundcards") != std::string::npos;
}

}  // namespace

AudioDevice::AudioDevice(Mixer& mixer, bool silent) : mixer_(mixer) {
  if (silent) {
    status_ = "silent";
    return;
  }
  const char* asked = std::getenv("SDL_AUDIODRIVER");
  if ((asked == nullptr || *asked == '\0') && alsaHasNoCard())
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio,jack");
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
