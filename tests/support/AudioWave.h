#pragma once
// Test helpers for sound: WAV files built chunk by chunk (so a test can write
// headers that lie), generated tones, a reader for the WAV files OpenAL Soft's
// wave output writes, and a Goertzel filter that tells how much of one
// frequency a stretch of samples holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest
{

// Bytes of a RIFF file. Sizes are written as given, never corrected, except
// that the RIFF size is filled in by bytes() unless fixed with riffSize().
class WaveBuilder
{
public:
    WaveBuilder();

    // "fmt " with the sixteen standard bytes, followed by extra bytes of
    // extension (the chunk size then says 16 + extra unless given).
    WaveBuilder& fmt(uint16_t formatTag, uint16_t channels, uint32_t frequency, uint16_t bits,
                     size_t extra = 0);
    WaveBuilder& fmtWithSize(uint32_t chunkSize, uint16_t formatTag, uint16_t channels, uint32_t frequency,
                             uint16_t bits, size_t extra);

    // Any chunk: identifier, the size field as given, then the body bytes.
    WaveBuilder& chunk(const char* identifier, uint32_t sizeField, const std::string& body);
    WaveBuilder& data(const std::string& samples);
    WaveBuilder& dataWithSize(uint32_t sizeField, const std::string& samples);
    WaveBuilder& raw(const std::string& bytes);
    WaveBuilder& riffSize(uint32_t size);

    std::string bytes() const;

private:
    std::string body_;
    bool riffSizeFixed_ = false;
    uint32_t riffSize_ = 0;
};

std::string le16(uint16_t value);
std::string le32(uint32_t value);

// A sine tone as 16-bit signed samples, one channel; amplitude 0..1.
std::vector<int16_t> tone16(double frequency, double seconds, int rate, double amplitude = 0.5);
// The samples as little-endian bytes, each repeated for every channel.
std::string pcm16(const std::vector<int16_t>& mono, int channels = 1);
// The samples as unsigned 8-bit bytes, each repeated for every channel.
std::string pcm8(const std::vector<int16_t>& mono, int channels = 1);

// A complete 16-bit PCM WAV file holding the samples.
std::string wave16(const std::vector<int16_t>& mono, int rate, int channels = 1);

bool writeFile(const std::string& path, const std::string& bytes);
bool readFile(const std::string& path, std::string* bytes);

// A WAV file as OpenAL Soft's wave output writes it (PCM 8/16/32 bits or
// 32-bit float, plain or extensible fmt), samples scaled to -1..1.
struct DecodedWave
{
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    // One channel of the frames in [begin, end), in seconds.
    std::vector<float> channel(int index, double beginSeconds, double endSeconds) const;
};

// False with a reason in *error when the file is not such a WAV file.
bool readWave(const std::string& path, DecodedWave* wave, std::string* error);

// Amplitude of the given frequency in the samples (a full-scale sine of that
// frequency gives about 1.0), by the Goertzel recurrence.
double goertzelAmplitude(const std::vector<float>& samples, int rate, double frequency);

// Root mean square of the samples.
double rms(const std::vector<float>& samples);

} // namespace audiotest
