#include "tests/support/AudioWave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace audiotest
{

std::string le16(uint16_t value)
{
    std::string out(2, '\0');
    out[0] = static_cast<char>(value & 0xff);
    out[1] = static_cast<char>((value >> 8) & 0xff);
    return out;
}

std::string le32(uint32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

WaveBuilder::WaveBuilder() = default;

WaveBuilder& WaveBuilder::fmt(uint16_t formatTag, uint16_t channels, uint32_t frequency, uint16_t bits,
                              size_t extra)
{
    return fmtWithSize(static_cast<uint32_t>(16 + extra), formatTag, channels, frequency, bits, extra);
}

WaveBuilder& WaveBuilder::fmtWithSize(uint32_t chunkSize, uint16_t formatTag, uint16_t channels,
                                      uint32_t frequency, uint16_t bits, size_t extra)
{
    const uint16_t blockAlign = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    std::string body = le16(formatTag) + le16(channels) + le32(frequency) + le32(frequency * blockAlign) +
                       le16(blockAlign) + le16(bits) + std::string(extra, '\x5a');
    return chunk("fmt ", chunkSize, body);
}

WaveBuilder& WaveBuilder::chunk(const char* identifier, uint32_t sizeField, const std::string& body)
{
    body_ += std::string(identifier, 4) + le32(sizeField) + body;
    return *this;
}

WaveBuilder& WaveBuilder::data(const std::string& samples)
{
    return chunk("data", static_cast<uint32_t>(samples.size()), samples);
}

WaveBuilder& WaveBuilder::dataWithSize(uint32_t sizeField, const std::string& samples)
{
    return chunk("data", sizeField, samples);
}

WaveBuilder& WaveBuilder::raw(const std::string& bytes)
{
    body_ += bytes;
    return *this;
}

WaveBuilder& WaveBuilder::riffSize(uint32_t size)
{
    riffSizeFixed_ = true;
    riffSize_ = size;
    return *this;
}

std::string WaveBuilder::bytes() const
{
    const uint32_t size = riffSizeFixed_ ? riffSize_ : static_cast<uint32_t>(4 + body_.size());
    return "RIFF" + le32(size) + "WAVE" + body_;
}

std::vector<int16_t> tone16(double frequency, double seconds, int rate, double amplitude)
{
    const size_t count = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> samples(count);
    const double pi = std::acos(-1.0);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * pi * frequency * i / rate)));
    return samples;
}

std::string pcm16(const std::vector<int16_t>& mono, int channels)
{
    std::string out;
    out.reserve(mono.size() * 2 * static_cast<size_t>(channels));
    for (int16_t sample : mono)
        for (int c = 0; c < channels; ++c)
            out += le16(static_cast<uint16_t>(sample));
    return out;
}

std::string pcm8(const std::vector<int16_t>& mono, int channels)
{
    std::string out;
    out.reserve(mono.size() * static_cast<size_t>(channels));
    for (int16_t sample : mono)
        for (int c = 0; c < channels; ++c)
            out += static_cast<char>(static_cast<uint8_t>((sample >> 8) + 128));
    return out;
}

std::string wave16(const std::vector<int16_t>& mono, int rate, int channels)
{
    return WaveBuilder()
        .fmt(1, static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16)
        .data(pcm16(mono, channels))
        .bytes();
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool readFile(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

namespace
{
uint32_t get32(const std::string& s, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

uint16_t get16(const std::string& s, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
} // namespace

std::vector<float> DecodedWave::channel(int index, double beginSeconds, double endSeconds) const
{
    std::vector<float> out;
    if (channels <= 0 || index < 0 || index >= channels)
        return out;
    size_t begin = static_cast<size_t>(std::max(0.0, beginSeconds) * rate);
    size_t end = std::min(frames(), static_cast<size_t>(std::max(0.0, endSeconds) * rate));
    for (size_t frame = begin; frame < end; ++frame)
        out.push_back(samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(index)]);
    return out;
}

bool readWave(const std::string& path, DecodedWave* wave, std::string* error)
{
    std::string bytes;
    if (!readFile(path, &bytes))
        return *error = "cannot open " + path, false;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return *error = "not a RIFF WAVE file (" + std::to_string(bytes.size()) + " bytes)", false;

    uint16_t formatTag = 0;
    uint16_t bits = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const std::string id = bytes.substr(at, 4);
        uint32_t size = get32(bytes, at + 4);
        at += 8;
        if (id == "fmt " && at + 16 <= bytes.size())
        {
            formatTag = get16(bytes, at);
            wave->channels = get16(bytes, at + 2);
            wave->rate = static_cast<int>(get32(bytes, at + 4));
            bits = get16(bytes, at + 14);
            // The extensible form keeps the real format in its sub-format's first two bytes.
            if (formatTag == 0xFFFE && size >= 40 && at + 26 <= bytes.size())
                formatTag = get16(bytes, at + 24);
            haveFormat = true;
        }
        else if (id == "data")
        {
            if (!haveFormat || wave->channels <= 0 || bits == 0)
                return *error = "data before fmt", false;
            // A writer that has not closed its file yet leaves the size unset;
            // take what is there.
            size_t available = bytes.size() - at;
            size_t length = (size == 0 || size > available) ? available : size;
            const size_t width = bits / 8;
            wave->samples.clear();
            for (size_t i = 0; i + width <= length; i += width)
            {
                float value = 0.0f;
                if (formatTag == 3 && bits == 32)
                {
                    uint32_t raw = get32(bytes, at + i);
                    std::memcpy(&value, &raw, sizeof(value));
                }
                else if (formatTag == 1 && bits == 16)
                    value = static_cast<int16_t>(get16(bytes, at + i)) / 32768.0f;
                else if (formatTag == 1 && bits == 32)
                    value = static_cast<float>(static_cast<int32_t>(get32(bytes, at + i)) / 2147483648.0);
                else if (formatTag == 1 && bits == 8)
                    value = (static_cast<uint8_t>(bytes[at + i]) - 128) / 128.0f;
                else
                    return *error = "unsupported sample format " + std::to_string(formatTag) + "/" +
                                    std::to_string(bits),
                           false;
                wave->samples.push_back(value);
            }
            return true;
        }
        at += size;
    }
    return *error = "no data chunk", false;
}

double goertzelAmplitude(const std::vector<float>& samples, int rate, double frequency)
{
    if (samples.empty() || rate <= 0)
        return 0.0;
    const double pi = std::acos(-1.0);
    const double omega = 2.0 * pi * frequency / rate;
    const double coefficient = 2.0 * std::cos(omega);
    double s1 = 0.0;
    double s2 = 0.0;
    for (float sample : samples)
    {
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(samples.size());
}

double rms(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

} // namespace audiotest
