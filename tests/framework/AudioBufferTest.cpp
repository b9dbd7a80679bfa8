// Loading sounds into OpenAL buffers: every WAV layout the loader accepts,
// every way a WAV or Ogg file can be broken (each fatal with its message and
// exit status 255, never a read past the file), the cache of whole buffers,
// and what a source hands to OpenAL. Runs on OpenAL Soft's null output.

#include "framework/AudioBuffer.h"
#include "framework/AudioController.h"
#include "framework/AudioSource.h"
#include "tests/support/AudioDevice.h"
#include "tests/support/AudioOgg.h"
#include "tests/support/AudioWave.h"
#include "tests/support/Environment.h"
#include "tests/support/FatalExit.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using audiotest::le16;
using audiotest::le32;
using audiotest::WaveBuilder;

namespace
{

const bool outputChosen = []
{
    audiotest::useNullOutputUnlessSet();
    return true;
}();

// The whole line the logger writes, as an extended regular expression.
std::string fatalLine(const std::string& function, const std::string& message)
{
    std::string pattern;
    for (char c : function + " -- " + message)
    {
        if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

ALint bufferValue(ALuint buffer, ALenum parameter)
{
    ALint value = -1;
    alGetBufferi(buffer, parameter, &value);
    return value;
}

ALint sourceValue(const engine::AudioSource* source, ALenum parameter)
{
    ALint value = -1;
    alGetSourcei(source->getALSource(), parameter, &value);
    return value;
}

float sourceFloat(const engine::AudioSource* source, ALenum parameter)
{
    ALfloat value = -1.0f;
    alGetSourcef(source->getALSource(), parameter, &value);
    return value;
}

struct AudioLoading : ::testing::Test
{
    void SetUp() override
    {
        // Each death test runs in a fresh copy of the program: a forked child
        // would inherit OpenAL's mixer lock without its thread.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        directory = audiotest::testDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
        controller.initialize();
    }
    void TearDown() override { controller.terminate(); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = directory + "/" + name;
        EXPECT_TRUE(audiotest::writeFile(path, bytes)) << path;
        return path;
    }

    std::string directory;
    engine::AudioController controller;
};

const std::vector<int16_t> shortTone = audiotest::tone16(1000.0, 0.05, 8000);

// An Ogg Vorbis file with one audio page in the middle damaged: its checksum
// fails, the decoder drops it and reports the gap.
std::string oggWithHole()
{
    std::string ogg = audiotest::encodeOgg(audiotest::tone16(1000.0, 12.0, 48000), 48000);
    std::vector<size_t> pages;
    for (size_t at = ogg.find("OggS"); at != std::string::npos; at = ogg.find("OggS", at + 4))
        pages.push_back(at);
    if (pages.size() >= 5)
        ogg[pages[pages.size() / 2] + 40] ^= 0x55;
    return ogg;
}

} // namespace

TEST_F(AudioLoading, AcceptsEveryPcmLayoutItReads)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        ALint bits, channels, frequency, size;
    } cases[] = {
        {"mono8", WaveBuilder().fmt(1, 1, 8000, 8).data(audiotest::pcm8(shortTone, 1)).bytes(), 8, 1, 8000,
         400},
        {"stereo8", WaveBuilder().fmt(1, 2, 11025, 8).data(audiotest::pcm8(shortTone, 2)).bytes(), 8, 2,
         11025, 800},
        {"mono16", WaveBuilder().fmt(1, 1, 22050, 16).data(audiotest::pcm16(shortTone, 1)).bytes(), 16, 1,
         22050, 800},
        {"stereo16", WaveBuilder().fmt(1, 2, 48000, 16).data(audiotest::pcm16(shortTone, 2)).bytes(), 16, 2,
         48000, 1600},
        // A fmt chunk with the two-byte extension size, and one longer than
        // the loader's 12-byte area.
        {"extension2", WaveBuilder().fmt(1, 1, 8000, 16, 2).data(audiotest::pcm16(shortTone)).bytes(), 16, 1,
         8000, 800},
        {"extension40", WaveBuilder().fmt(1, 1, 8000, 16, 40).data(audiotest::pcm16(shortTone)).bytes(), 16,
         1, 8000, 800},
        // Chunks between fmt and data are skipped by their size, odd sizes
        // without a pad byte.
        {"list",
         WaveBuilder()
             .fmt(1, 1, 8000, 16)
             .chunk("LIST", 12, std::string("INFOISFT\x02\0\0\0", 12))
             .data(audiotest::pcm16(shortTone))
             .bytes(),
         16, 1, 8000, 800},
        {"oddChunks",
         WaveBuilder()
             .fmt(1, 1, 8000, 16)
             .chunk("fact", 3, "abc")
             .chunk("junk", 0, "")
             .data(audiotest::pcm16(shortTone))
             .bytes(),
         16, 1, 8000, 800},
        // What follows the data chunk is not part of the sound.
        {"trailing",
         WaveBuilder().fmt(1, 1, 8000, 16).data(audiotest::pcm16(shortTone)).chunk("LIST", 4, "INFO").bytes(),
         16, 1, 8000, 800},
        // The RIFF size and form type are not examined.
        {"riffSizeLies",
         WaveBuilder().riffSize(3).fmt(1, 1, 8000, 16).data(audiotest::pcm16(shortTone)).bytes(), 16, 1, 8000,
         800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine::AudioSource* source =
            engine::AudioSource::create(write(std::string(c.name) + ".wav", c.bytes).c_str(), false);
        ASSERT_NE(source, nullptr);
        const ALuint buffer = static_cast<ALuint>(sourceValue(source, AL_BUFFER));
        EXPECT_EQ(bufferValue(buffer, AL_BITS), c.bits);
        EXPECT_EQ(bufferValue(buffer, AL_CHANNELS), c.channels);
        EXPECT_EQ(bufferValue(buffer, AL_FREQUENCY), c.frequency);
        EXPECT_EQ(bufferValue(buffer, AL_SIZE), c.size);
        source->drop();
    }
}

TEST_F(AudioLoading, AcceptsOggVorbisInMonoAndStereo)
{
    const std::vector<int16_t> tone = audiotest::tone16(440.0, 0.3, 22050);
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        const std::string ogg = audiotest::encodeOgg(tone, 22050, channels);
        ASSERT_FALSE(ogg.empty());
        engine::AudioSource* source =
            engine::AudioSource::create(write("tone" + std::to_string(channels) + ".ogg", ogg).c_str());
        ASSERT_NE(source, nullptr);
        const ALuint buffer = static_cast<ALuint>(sourceValue(source, AL_BUFFER));
        EXPECT_EQ(bufferValue(buffer, AL_BITS), 16);
        EXPECT_EQ(bufferValue(buffer, AL_CHANNELS), channels);
        EXPECT_EQ(bufferValue(buffer, AL_FREQUENCY), 22050);
        EXPECT_EQ(bufferValue(buffer, AL_SIZE), static_cast<ALint>(tone.size()) * channels * 2);
        source->drop();
    }
}

TEST_F(AudioLoading, WholeBuffersAreDecodedOnceAndSharedUntilTheLastSourceGoes)
{
    const std::string path = write("Shot.wav", audiotest::wave16(shortTone, 8000));
    engine::AudioSource* first = engine::AudioSource::create(path.c_str(), false);
    // The second source must come from the cache: the file is gone.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    engine::AudioSource* second = engine::AudioSource::create(path.c_str(), false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->getALSource(), second->getALSource());
    EXPECT_EQ(sourceValue(first, AL_BUFFER), sourceValue(second, AL_BUFFER));
    first->drop();
    second->drop();

    // With both sources gone the buffer left the cache, so the path is read again.
    write("Shot.wav", audiotest::wave16(shortTone, 16000));
    engine::AudioSource* third = engine::AudioSource::create(path.c_str(), false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(bufferValue(static_cast<ALuint>(sourceValue(third, AL_BUFFER)), AL_FREQUENCY), 16000);
    third->drop();
}

TEST_F(AudioLoading, StreamedBuffersAreNeverSharedAndQueueOneBufferAtFirst)
{
    const std::vector<int16_t> tone = audiotest::tone16(1000.0, 30000.0 / 8000.0, 8000);
    const std::string path = write("long.wav", audiotest::wave16(tone, 8000));
    engine::AudioBuffer* first = engine::AudioBuffer::create(path.c_str(), true);
    engine::AudioBuffer* second = engine::AudioBuffer::create(path.c_str(), true);
    engine::AudioBuffer* whole = engine::AudioBuffer::create(path.c_str(), false);
    engine::AudioBuffer* wholeAgain = engine::AudioBuffer::create(path.c_str(), false);
    EXPECT_NE(first, second);
    EXPECT_NE(first, whole);
    EXPECT_EQ(whole, wholeAgain);
    EXPECT_EQ(whole->getRefCount(), 2u);
    for (engine::AudioBuffer* buffer : {first, second, whole, wholeAgain})
        buffer->drop();

    engine::AudioSource* source = engine::AudioSource::create(path.c_str(), true);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isStreamed());
    EXPECT_EQ(sourceValue(source, AL_BUFFERS_QUEUED), 1);
    source->drop();
}

TEST_F(AudioLoading, StreamedDataOfOddLengthPlaysToItsLastWholeFrame)
{
    // 16-bit mono with 48003 data bytes: the second chunk holds one whole
    // frame and a stray byte, which OpenAL would refuse.
    std::string data = audiotest::pcm16(audiotest::tone16(1000.0, 24001.0 / 48000.0, 48000));
    data.push_back('\x01');
    const std::string path = write("odd.wav", WaveBuilder().fmt(1, 1, 48000, 16).data(data).bytes());
    engine::AudioSource* source = engine::AudioSource::create(path.c_str(), true);
    ASSERT_NE(source, nullptr);
    source->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_EQ(source->getState(), engine::AudioSource::STOPPED);
    source->drop();
}

TEST_F(AudioLoading, SoundsOutlivingTheDeviceAreReleasedQuietly)
{
    // The window-close path stops the audio controller before the
    // application lets go of its sounds; that must not end the program.
    const std::string path = write("late.wav", audiotest::wave16(shortTone, 8000));
    engine::AudioSource* whole = engine::AudioSource::create(path.c_str());
    engine::AudioSource* streamed = engine::AudioSource::create(path.c_str(), true);
    whole->play();
    streamed->play();
    controller.terminate();
    EXPECT_EQ(engine::AudioController::current(), nullptr);
    whole->drop();
    streamed->drop();
}

TEST_F(AudioLoading, ChunksNeededCoverTheStreamedData)
{
    struct Case
    {
        uint32_t dataBytes;
        bool streamed;
        unsigned int chunks;
    } cases[] = {{0, true, 0},     {2, true, 1},      {48000, true, 1},
                 {48002, true, 2}, {144000, true, 3}, {48002, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.dataBytes) + (c.streamed ? " streamed" : " whole"));
        const std::string path =
            write("chunks" + std::to_string(c.dataBytes) + ".wav",
                  WaveBuilder().fmt(1, 1, 8000, 16).data(std::string(c.dataBytes, '\0')).bytes());
        engine::AudioBuffer* buffer = engine::AudioBuffer::create(path.c_str(), c.streamed);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->getChunksNeeded(), c.chunks);
        buffer->drop();
    }
}

TEST_F(AudioLoading, SettersReachOpenALAndAreKept)
{
    const std::string path = write("tone.wav", audiotest::wave16(shortTone, 8000));
    engine::AudioSource* whole = engine::AudioSource::create(path.c_str(), false);
    engine::AudioSource* streamed = engine::AudioSource::create(path.c_str(), true);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(streamed, nullptr);

    // The defaults OpenAL was given at creation.
    EXPECT_EQ(sourceValue(whole, AL_LOOPING), AL_FALSE);
    EXPECT_FLOAT_EQ(sourceFloat(whole, AL_GAIN), 1.0f);
    EXPECT_FLOAT_EQ(sourceFloat(whole, AL_PITCH), 1.0f);

    whole->setGain(0.25f);
    whole->setPitch(1.5f);
    whole->setVelocity(1.0f, -2.0f, 3.5f);
    whole->setLooped(true);
    EXPECT_FLOAT_EQ(sourceFloat(whole, AL_GAIN), 0.25f);
    EXPECT_FLOAT_EQ(sourceFloat(whole, AL_PITCH), 1.5f);
    ALfloat velocity[3] = {0, 0, 0};
    alGetSourcefv(whole->getALSource(), AL_VELOCITY, velocity);
    EXPECT_EQ(engine::Vector3(velocity[0], velocity[1], velocity[2]), engine::Vector3(1.0f, -2.0f, 3.5f));
    EXPECT_EQ(sourceValue(whole, AL_LOOPING), AL_TRUE);
    EXPECT_FLOAT_EQ(whole->getGain(), 0.25f);
    EXPECT_FLOAT_EQ(whole->getPitch(), 1.5f);
    EXPECT_EQ(whole->getVelocity(), engine::Vector3(1.0f, -2.0f, 3.5f));
    EXPECT_TRUE(whole->isLooped());

    // A streamed source loops by refilling; OpenAL looping stays off.
    streamed->setLooped(true);
    EXPECT_TRUE(streamed->isLooped());
    EXPECT_EQ(sourceValue(streamed, AL_LOOPING), AL_FALSE);

    whole->drop();
    streamed->drop();
}

TEST_F(AudioLoading, StateFollowsPlaybackAndPlayRestarts)
{
    const std::string path =
        write("second.wav", audiotest::wave16(audiotest::tone16(1000.0, 1.0, 8000), 8000));
    engine::AudioSource* source = engine::AudioSource::create(path.c_str());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getState(), engine::AudioSource::INITIAL);

    source->play();
    EXPECT_EQ(source->getState(), engine::AudioSource::PLAYING);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const float before = sourceFloat(source, AL_SEC_OFFSET);
    EXPECT_GT(before, 0.2f);

    source->play();
    EXPECT_EQ(source->getState(), engine::AudioSource::PLAYING);
    EXPECT_LT(sourceFloat(source, AL_SEC_OFFSET), before - 0.15f)
        << "play on a playing source starts it again";

    alSourcePause(source->getALSource());
    EXPECT_EQ(source->getState(), engine::AudioSource::PAUSED);
    alSourceStop(source->getALSource());
    EXPECT_EQ(source->getState(), engine::AudioSource::STOPPED);
    source->drop();
}

TEST_F(AudioLoading, AudioPropertiesFileDescribesTheSource)
{
    write("tone.wav", audiotest::wave16(shortTone, 8000));
    struct Case
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"top.audio", "audio\n{\n    path = tone.wav\n    looped = true\n    gain = 0.5\n    pitch = 2.0\n   "
                      " velocity = 1, 2, 3\n}\n"},
        // A top level with a name of its own is not "audio"; an unnamed top
        // level gives its first child.
        {"child.audio", "path = ignored.wav\naudio shot\n{\n    path = tone.wav\n    looped = true\n    gain "
                        "= 0.5\n    pitch = "
                        "2.0\n    velocity = 1, 2, 3\n}\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine::AudioSource* source = engine::AudioSource::create(write(c.name, c.text).c_str());
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(source->isStreamed());
        EXPECT_TRUE(source->isLooped());
        EXPECT_EQ(sourceValue(source, AL_LOOPING), AL_TRUE);
        EXPECT_FLOAT_EQ(source->getGain(), 0.5f);
        EXPECT_FLOAT_EQ(sourceFloat(source, AL_PITCH), 2.0f);
        EXPECT_EQ(source->getVelocity(), engine::Vector3(1.0f, 2.0f, 3.0f));
        source->drop();
    }

    engine::AudioSource* plain = engine::AudioSource::create(
        write("plain.audio", "audio\n{\n    path = tone.wav\n    streamed = true\n}\n").c_str());
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isStreamed());
    EXPECT_FALSE(plain->isLooped());
    EXPECT_FLOAT_EQ(plain->getGain(), 1.0f);
    plain->drop();
}

TEST_F(AudioLoading, BrokenFilesEndTheProgramWithTheirMessage)
{
    const std::string fmt16 = WaveBuilder().fmt(1, 1, 8000, 16).bytes(); // RIFF header and a whole fmt chunk
    const std::string riff = "RIFF" + le32(100) + "WAVE";
    const std::string pcm = audiotest::pcm16(shortTone);
    const char* const load = "engine::AudioBuffer::loadWav";
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* function;
        std::string message;
    } cases[] = {
        {"notRiff.wav", "ID3\x03" + std::string(20, '\0'), "engine::AudioBuffer::create",
         "Unsupported audio file: %s"},
        {"short.wav", std::string("RIFF\x10\0", 6), "engine::AudioBuffer::create",
         "Invalid header for audio file %s."},
        {"listFirst.wav", riff + "LIST" + le32(4) + "INFO", load,
         "Failed to verify the magic value for the wave file format (%s)."},
        {"noFmt.wav", riff + "fmt", load, "Failed to verify the magic value for the wave file format (%s)."},
        {"float.wav", WaveBuilder().fmt(3, 1, 8000, 32).data(pcm).bytes(), load,
         "Unsupported audio file format (must be a valid PCM format) (%s)."},
        {"extensible.wav", WaveBuilder().fmt(0xFFFE, 2, 8000, 16, 24).data(pcm).bytes(), load,
         "Unsupported audio file format (must be a valid PCM format) (%s)."},
        {"noTag.wav", riff + "fmt " + le32(16) + "\x01", load,
         "Unsupported audio file format (must be a valid PCM format) (%s)."},
        {"noChannels.wav", riff + "fmt " + le32(16) + le16(1) + "\x01", load,
         "Failed to read the wave file's channel count (%s)."},
        {"noFrequency.wav", riff + "fmt " + le32(16) + le16(1) + le16(1) + "\x40\x1f", load,
         "Failed to read the wave file's sample frequency (%s)."},
        {"noBlock.wav", riff + "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + std::string(5, '\0'),
         load, "Failed to read past the wave file's block size and bytes-per-second (%s)."},
        {"noBits.wav",
         riff + "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + std::string(6, '\0') + "\x10", load,
         "Failed to read the wave file's bit depth (%s)."},
        {"bits24.wav", WaveBuilder().fmt(1, 2, 8000, 24).data(pcm).bytes(), load,
         "Incompatible wave file format: (2, 24) (%s)"},
        {"bits0.wav", WaveBuilder().fmt(1, 0, 8000, 0).data(pcm).bytes(), load,
         "Incompatible wave file format: (0, 0) (%s)"},
        {"shortExtension.wav", WaveBuilder().fmtWithSize(18, 1, 1, 8000, 16, 1).bytes(), load,
         "Failed to read extension size from wave file (%s)."},
        {"hugeExtension.wav", WaveBuilder().fmtWithSize(0xFFFFFFFF, 1, 1, 8000, 16, 0).data(pcm).bytes(),
         load, "Failed to read extension size from wave file (%s)."},
        {"endsAfterFmt.wav", fmt16, load, "Failed to load wave file; file appears to have no data (%s)."},
        {"noSection.wav", fmt16 + "da", load, "Failed to read next section type from wave file (%s)."},
        {"noChunkSize.wav", fmt16 + "LIST\x04", load,
         "Failed to read size of 'LIST' chunk from wave file (%s)."},
        {"chunkToEnd.wav", fmt16 + "LIST" + le32(4) + "INFO", load,
         "Failed to load wave file; file appears to have no data (%s)."},
        {"chunkPastEnd.wav",
         fmt16 + "LIST" + le32(0xFFFFFFF0) + "INFO" + "data" + le32(2) + std::string(2, '\0'), load,
         "Failed to load wave file; file appears to have no data (%s)."},
        {"noDataSize.wav", fmt16 + std::string("data\x02\0", 6), load,
         "Failed to read size of data section from wave file (%s)."},
        {"dataPastEnd.wav", fmt16 + "data" + le32(801) + pcm, load,
         "Failed to load wave file; file is missing data (%s)."},
        {"dataHuge.wav", fmt16 + "data" + le32(0xFFFFFFFF) + pcm, load,
         "Failed to load wave file; file is missing data (%s)."},
        // Three channels have no OpenAL format; OpenAL refuses the upload.
        {"channels3.wav", WaveBuilder().fmt(1, 3, 8000, 16).data(audiotest::pcm16(shortTone, 3)).bytes(),
         load, "alBufferData(buffer, format, data, dataSize, frequency): %d"},
        {"garbage.ogg", "OggS" + std::string(200, '\x7f'), "engine::AudioBuffer::loadOgg",
         "Failed to open ogg file (%s)."},
        {"hole.ogg", oggWithHole(), "engine::AudioBuffer::loadOgg",
         "Failed to read ogg file; file is missing data (%s)."},
        {"silent.ogg", audiotest::encodeOgg({}, 22050), "engine::AudioBuffer::loadOgg",
         "Filed to read ogg file; unable to read any data (%s)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.bytes);
        // "%s" stands for the file's path; "%d" for an OpenAL error code.
        std::string message = c.message;
        const size_t file = message.find("%s");
        if (file != std::string::npos)
            message.replace(file, 2, path);
        const size_t code = message.find("%d");
        std::string pattern = fatalLine(c.function, message.substr(0, code));
        if (code != std::string::npos)
            pattern += testsupport::digitsPattern;
        EXPECT_EXIT(engine::AudioBuffer::create(path.c_str(), false),
                    ::testing::ExitedWithCode(testsupport::fatalExitStatus), pattern);
    }
}

TEST_F(AudioLoading, MissingFileEndsTheProgramNamingIt)
{
    const std::string path = directory + "/res/Sounds/Missing.wav";
    EXPECT_EXIT(engine::AudioSource::create(path.c_str(), false),
                ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                fatalLine("engine::AudioBuffer::create", "Failed to load audio file " + path + "."));
}

TEST_F(AudioLoading, BrokenAudioPropertiesEndTheProgramWithTheirMessage)
{
    write("tone.wav", audiotest::wave16(shortTone, 8000));
    struct Case
    {
        const char* name;
        const char* text; // nullptr: no file at all
        const char* message;
    } cases[] = {
        {"missing.audio", nullptr, "Failed to create audio source from .audio file."},
        {"sound.audio", "sound\n{\n    path = tone.wav\n}\n",
         "Failed to load audio source from properties object: must be non-null object and have namespace "
         "equal to 'audio'."},
        {"empty.audio", "// nothing here\n",
         "Failed to load audio source from properties object: must be non-null object and have namespace "
         "equal to 'audio'."},
        {"nopath.audio", "audio\n{\n    gain = 0.5\n}\n",
         "Audio file failed to load; the file path was not specified."},
        {"badpath.audio", "audio\n{\n    path = absent.wav\n}\n",
         "Audio file failed to load; the file path was not specified."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = directory + "/" + c.name;
        if (c.text != nullptr)
            write(c.name, c.text);
        EXPECT_EXIT(engine::AudioSource::create(path.c_str()),
                    ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                    fatalLine("engine::AudioSource::create", c.message));
    }
}

TEST(AudioDevice, NoDeviceEndsTheProgramWithItsMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fresh copy of the program has not opened OpenAL yet, so the driver
    // list set here is the one it reads: a driver that does not exist.
    EXPECT_EXIT(
        {
            testsupport::setEnvironment("ALSOFT_DRIVERS", "nonexistent");
            engine::AudioController controller;
            controller.initialize();
        },
        ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        fatalLine("engine::AudioController::initialize",
                  "Unable to open OpenAL device: no sound output could be opened"));
}
