#pragma once
// Ogg Vorbis files for tests, encoded here with libvorbisenc so no binary
// sound files live in the repository. A test that uses it names the encoder
// libraries on its test-deps line: vorbisenc vorbis ogg.

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest
{

// The bytes of an Ogg Vorbis file holding the samples (each repeated for
// every channel); empty when the encoder refuses the settings.
std::string encodeOgg(const std::vector<int16_t>& mono, int rate, int channels = 1);

} // namespace audiotest
