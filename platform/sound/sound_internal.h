// The sound module's private pieces: the WAV header check that runs before anything plays.
#pragma once

#include <optional>
#include <string>

namespace kp {

struct WaveInfo {
  unsigned channels = 0;
  unsigned sampleRate = 0;
  unsigned bitsPerSample = 0;
  unsigned long long dataBytes = 0;
  unsigned long long durationMs = 0;
};

// The file's format when it is a RIFF/WAVE file whose format chunk describes PCM or float
// samples and whose chunks all lie inside the file; nothing otherwise.
std::optional<WaveInfo> WaveCheck(const std::string& path);

}  // namespace kp
