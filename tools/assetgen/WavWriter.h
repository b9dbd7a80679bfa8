#pragma once
// Writing the program's generated sounds as RIFF WAVE files: 16-bit signed
// PCM, little-endian, the plain 44-byte header the audio loader reads.

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen
{

// Interleaved samples for `channels` channels. False when the file cannot be
// written; a partly written file is removed.
bool writeWav(const std::string& path, int sampleRate, int channels,
              const std::vector<std::int16_t>& samples);

// Converts samples in -1..1 to 16 bits, clipping anything outside.
std::vector<std::int16_t> toPcm16(const std::vector<float>& samples);

} // namespace assetgen
