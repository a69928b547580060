/*
 * Writes clips as 16-bit PCM WAV files and reads PCM or 32-bit float ones back into float samples.
 * Both directions work on the whole file as a byte string in memory, with put16(), put32() and
 * get() handling the little-endian numbers whatever the host's byte order. Reading first walks the
 * chunks to find the format and the data, then checks the format, and only then converts samples.
 * Problems end in fail(), which throws with the path in the message.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_clip.hpp"

namespace dh::audio {

namespace {

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Reads 1 to 4 bytes, lowest first; the caller must have checked that they lie inside s. Without
// the cast to unsigned char, a byte of 0x80 or more would be sign-extended and spill ones into the
// higher bytes.
std::uint32_t get(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return v;
}

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& why) {
  throw std::runtime_error(path.string() + ": " + why);
}

}  // namespace

void writeWav(const std::filesystem::path& path, const AudioClip& clip) {
  if (clip.channels < 1 || clip.channels > 2) fail(path, "only mono and stereo clips can be written");
  const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header, so it is 36 where the full header is 44.
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);
  put16(out, static_cast<std::uint16_t>(clip.channels));
  put32(out, static_cast<std::uint32_t>(clip.sampleRate));
  // Bytes per second, then bytes per frame: 88200 and 2 for mono at 44100 Hz.
  put32(out, static_cast<std::uint32_t>(clip.sampleRate * clip.channels * 2));
  put16(out, static_cast<std::uint16_t>(clip.channels * 2));
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  for (float s : clip.samples) {
    // Clamped first, because converting a float outside the 16-bit range is undefined. Full scale
    // becomes 32767 or -32767.
    const float c = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(c * 32767.0f)));
  }
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Writing to a stream that did not open sets its error state, so this also catches a path that
  // cannot be opened.
  if (!file) fail(path, "cannot write the file");
}

AudioClip readWav(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) fail(path, "cannot open the file");
  const std::string s((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0)
    fail(path, "not a WAV file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::size_t dataAt = 0, dataSize = 0;
  for (std::size_t at = 12; at + 8 <= s.size();) {
    const std::string id = s.substr(at, 4);
    const std::size_t size = get(s, at + 4, 4);
    const std::size_t body = at + 8;
    if (body + size > s.size() && id != "data") fail(path, "chunk '" + id + "' runs past the end");
    if (id == "fmt ") {
      if (size < 16) fail(path, "format chunk too short");
      format = static_cast<int>(get(s, body, 2));
      channels = static_cast<int>(get(s, body + 2, 2));
      rate = static_cast<int>(get(s, body + 4, 4));
      bits = static_cast<int>(get(s, body + 14, 2));
      if (format == 0xFFFE && size >= 26) format = static_cast<int>(get(s, body + 24, 2));  // extensible
    } else if (id == "data") {
      dataAt = body;
      dataSize = std::min(size, s.size() - body);  // a truncated recording keeps what it has
      // Nothing after the data is read, so the format chunk has to come first; otherwise channels
      // is still 0 and the check below refuses the file.
      break;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6.
    at = body + size + (size & 1);
  }
  if (channels < 1 || channels > 2) fail(path, "only mono and stereo clips are supported");
  if (rate <= 0) fail(path, "bad sample rate");
  // Zero can stand for "not found", since a chunk body starts at byte 20 at the earliest.
  if (dataAt == 0) fail(path, "no data chunk");
  const bool isFloat = format == 3;
  if (!(format == 1 || (isFloat && bits == 32)))
    fail(path, "unsupported sample format " + std::to_string(format));
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) fail(path, "unsupported sample size");
  const int bytes = bits / 8;
  AudioClip clip;
  clip.sampleRate = rate;
  clip.channels = channels;
  // Keeps whole frames only: 7 bytes of 16-bit stereo hold 3 samples, cut to 2.
  const std::size_t count = dataSize / bytes / channels * channels;
  clip.samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t raw = get(s, dataAt + i * bytes, bytes);
    float v = 0.0f;
    if (isFloat) {
      std::memcpy(&v, &raw, 4);
      // A garbled float file would play NaN into the whole mix (and nothing clamps a NaN).
      if (!std::isfinite(v)) fail(path, "sample " + std::to_string(i) + " is not a number");
    } else if (bits == 8) {
      // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.99.
      v = (static_cast<float>(raw) - 128.0f) / 128.0f;
    } else {
      // Moves the sample's sign bit to bit 31, so that shifting back copies it down. 16-bit 0xC000
      // becomes -16384, and dividing by 32768 gives -0.5.
      const int shift = 32 - bits;
      const auto signedValue = static_cast<std::int32_t>(raw << shift) >> shift;
      v = static_cast<float>(signedValue) / static_cast<float>(1u << (bits - 1));
    }
    clip.samples[i] = v;
  }
  return clip;
}

}  // namespace dh::audio
