// What really comes out of the speakers: OpenAL Soft renders into a WAV file
// (its wave output), and each test reads that file back and measures the
// tones in it. Covers whole and streamed sounds, looping, restarting, gain
// and pitch, the game's listener, and the streaming thread's lifetime.

#include "framework/AudioBuffer.h"
#include "framework/AudioController.h"
#include "framework/AudioListener.h"
#include "framework/AudioSource.h"
#include "framework/Game.h"
#include "tests/support/AudioDevice.h"
#include "tests/support/AudioOgg.h"
#include "tests/support/AudioWave.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The process reads its OpenAL configuration once, before the first device
// opens; a directory of its own keeps parallel runs apart.
const std::string outputDirectory = audiotest::uniqueTestDirectory("output-");
const std::string outputFile = audiotest::useWaveOutput(outputDirectory);

struct RemoveOutput : ::testing::Environment
{
    void TearDown() override { std::filesystem::remove_all(outputDirectory); }
};
const auto* const removeOutput = ::testing::AddGlobalTestEnvironment(new RemoveOutput());

constexpr int RATE = 48000;

void waitFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Seconds from the start of the output to the first sample above the
// threshold; -1 when the output stays below it.
double onsetOf(const audiotest::DecodedWave& wave, float threshold = 0.02f)
{
    for (size_t frame = 0; frame < wave.frames(); ++frame)
        for (int c = 0; c < wave.channels; ++c)
            if (std::fabs(wave.samples[frame * static_cast<size_t>(wave.channels) + static_cast<size_t>(c)]) >
                threshold)
                return static_cast<double>(frame) / wave.rate;
    return -1.0;
}

struct AudioOutput : ::testing::Test
{
    void SetUp() override
    {
        directory = audiotest::testDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
        controller.initialize();
    }

    // Closes the device, which finishes the output file, and reads it.
    audiotest::DecodedWave finish()
    {
        controller.terminate();
        audiotest::DecodedWave wave;
        std::string error;
        EXPECT_TRUE(audiotest::readWave(outputFile, &wave, &error)) << error;
        return wave;
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = directory + "/" + name;
        EXPECT_TRUE(audiotest::writeFile(path, bytes)) << path;
        return path;
    }

    std::string directory;
    engine::AudioController controller;
};

// How much of the frequency a stretch of the left channel holds, against
// everything it holds: a clean sine gives about 1, noise or another tone far
// less.
double purity(const std::vector<float>& samples, double frequency)
{
    const double total = audiotest::rms(samples) * std::sqrt(2.0);
    return total > 0.0 ? audiotest::goertzelAmplitude(samples, RATE, frequency) / total : 0.0;
}

// Loud noise that must never reach the speakers when it follows the data.
std::string noiseChunk(size_t bytes)
{
    std::string noise(bytes, '\0');
    uint32_t state = 12345;
    for (char& c : noise)
    {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return noise;
}

} // namespace

TEST_F(AudioOutput, EveryFormatReachesTheSpeakersAsItsTone)
{
    struct Case
    {
        const char* name;
        double frequency;
        std::string bytes;
    } cases[] = {
        {"mono16.wav", 1000.0, audiotest::wave16(audiotest::tone16(1000.0, 0.4, RATE), RATE)},
        {"stereo8.wav", 750.0,
         audiotest::WaveBuilder()
             .fmt(1, 2, 22050, 8)
             .data(audiotest::pcm8(audiotest::tone16(750.0, 0.4, 22050), 2))
             .bytes()},
        {"stereo16.wav", 1250.0, audiotest::wave16(audiotest::tone16(1250.0, 0.4, 44100), 44100, 2)},
        {"mono.ogg", 500.0, audiotest::encodeOgg(audiotest::tone16(500.0, 0.4, 44100), 44100, 1)},
        {"stereo.ogg", 1500.0, audiotest::encodeOgg(audiotest::tone16(1500.0, 0.4, RATE), RATE, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.name != cases[0].name)
            controller.initialize();
        engine::AudioSource* source = engine::AudioSource::create(write(c.name, c.bytes).c_str());
        ASSERT_NE(source, nullptr);
        source->play();
        waitFor(0.6);
        source->drop();
        const audiotest::DecodedWave wave = finish();
        ASSERT_EQ(wave.rate, RATE);

        const double onset = onsetOf(wave);
        ASSERT_GE(onset, 0.0) << "nothing was heard";
        const std::vector<float> tone = wave.channel(0, onset + 0.05, onset + 0.35);
        EXPECT_GT(audiotest::goertzelAmplitude(tone, RATE, c.frequency), 0.1);
        EXPECT_GT(purity(tone, c.frequency), 0.9);
        // The right channel carries the same sound.
        EXPECT_GT(purity(wave.channel(1, onset + 0.05, onset + 0.35), c.frequency), 0.9);
        EXPECT_LT(audiotest::rms(wave.channel(0, onset + 0.45, onset + 0.55)), 0.005)
            << "the sound ends with its data";
    }
}

TEST_F(AudioOutput, GainScalesAndPitchShiftsTheTone)
{
    const std::string path = write("tone.wav", audiotest::wave16(audiotest::tone16(1000.0, 0.4, RATE), RATE));
    struct Case
    {
        float gain;
        float pitch;
        double heard;    // frequency at the speakers
        double relative; // amplitude against gain 1, pitch 1
    } cases[] = {{1.0f, 1.0f, 1000.0, 1.0}, {0.25f, 1.0f, 1000.0, 0.25}, {1.0f, 2.0f, 2000.0, 1.0}};
    double reference = 0.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("gain " + std::to_string(c.gain) + " pitch " + std::to_string(c.pitch));
        if (&c != &cases[0])
            controller.initialize();
        engine::AudioSource* source = engine::AudioSource::create(path.c_str());
        source->setGain(c.gain);
        source->setPitch(c.pitch);
        source->play();
        waitFor(0.5);
        source->drop();
        const audiotest::DecodedWave wave = finish();

        const double onset = onsetOf(wave, 0.005f);
        ASSERT_GE(onset, 0.0) << "nothing was heard";
        // At twice the pitch the sound lasts half as long.
        const std::vector<float> tone = wave.channel(0, onset + 0.03, onset + 0.18);
        const double amplitude = audiotest::goertzelAmplitude(tone, RATE, c.heard);
        EXPECT_GT(purity(tone, c.heard), 0.9);
        if (&c == &cases[0])
            reference = amplitude;
        EXPECT_NEAR(amplitude / reference, c.relative, 0.1 * c.relative);
    }
}

TEST_F(AudioOutput, PlayOnAPlayingSourceStartsItAgain)
{
    // 0.4 s at 1 kHz, then 0.4 s at 1.5 kHz: which tone is heard tells where
    // in the sound playback is.
    std::vector<int16_t> samples = audiotest::tone16(1000.0, 0.4, RATE);
    const std::vector<int16_t> second = audiotest::tone16(1500.0, 0.4, RATE);
    samples.insert(samples.end(), second.begin(), second.end());
    engine::AudioSource* source =
        engine::AudioSource::create(write("two.wav", audiotest::wave16(samples, RATE)).c_str());
    source->play();
    waitFor(0.6);
    ASSERT_EQ(source->getState(), engine::AudioSource::PLAYING);
    source->play();
    waitFor(1.2);
    EXPECT_EQ(source->getState(), engine::AudioSource::STOPPED);
    source->drop();
    const audiotest::DecodedWave wave = finish();

    // The output as runs of tones, in 20 ms steps; steps that straddle a
    // change hold neither tone cleanly and are left out.
    std::string heard;
    std::vector<int> steps;
    for (double at = 0.0; at + 0.02 <= static_cast<double>(wave.frames()) / RATE; at += 0.02)
    {
        const std::vector<float> step = wave.channel(0, at, at + 0.02);
        char tone = '?';
        if (audiotest::rms(step) < 0.005)
            tone = '.';
        else if (purity(step, 1000.0) > 0.9)
            tone = 'a';
        else if (purity(step, 1500.0) > 0.9)
            tone = 'b';
        if (tone == '?')
            continue;
        if (heard.empty() || heard.back() != tone)
        {
            heard += tone;
            steps.push_back(0);
        }
        ++steps.back();
    }
    if (!heard.empty() && heard[0] == '.')
    {
        heard.erase(0, 1);
        steps.erase(steps.begin());
    }
    // The first tone, part of the second, the whole sound again from its
    // start, silence.
    ASSERT_EQ(heard, "abab.");
    EXPECT_LT(steps[1], 19) << "the second tone was cut short";
    EXPECT_NEAR(steps[2], 19, 2) << "the first tone again in full";
    EXPECT_NEAR(steps[3], 19, 2);
}

TEST_F(AudioOutput, StreamedSoundsLoopByRefillingAndStopAtTheirEndOtherwise)
{
    // 0.75 s of 1 kHz (72000 bytes, two chunks) with loud noise after the
    // data chunk that must never be played.
    const std::string wav = audiotest::WaveBuilder()
                                .fmt(1, 1, RATE, 16)
                                .data(audiotest::pcm16(audiotest::tone16(1000.0, 0.75, RATE)))
                                .chunk("LIST", 24000, noiseChunk(24000))
                                .bytes();
    const std::string ogg = audiotest::encodeOgg(audiotest::tone16(1000.0, 0.75, RATE), RATE);
    struct Case
    {
        const char* name;
        const std::string& bytes;
        bool looped;
    } cases[] = {{"looped.wav", wav, true},
                 {"once.wav", wav, false},
                 {"looped.ogg", ogg, true},
                 {"once.ogg", ogg, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0])
            controller.initialize();
        engine::AudioSource* source = engine::AudioSource::create(write(c.name, c.bytes).c_str(), true);
        ASSERT_NE(source, nullptr);
        source->setLooped(c.looped);
        source->play();
        waitFor(2.0);
        EXPECT_EQ(source->getState(), c.looped ? engine::AudioSource::PLAYING : engine::AudioSource::STOPPED);
        source->drop();
        const audiotest::DecodedWave wave = finish();

        const double onset = onsetOf(wave);
        ASSERT_GE(onset, 0.0) << "nothing was heard";
        EXPECT_GT(purity(wave.channel(0, onset + 0.1, onset + 0.7), 1000.0), 0.9) << "the first pass";
        if (c.looped)
        {
            for (double start : {0.8, 1.2, 1.6})
            {
                const std::vector<float> later = wave.channel(0, onset + start, onset + start + 0.2);
                EXPECT_GT(audiotest::goertzelAmplitude(later, RATE, 1000.0), 0.1)
                    << "still playing at " << start << " s";
                EXPECT_GT(purity(later, 1000.0), 0.9) << "cleanly at " << start << " s";
            }
        }
        else
        {
            EXPECT_LT(audiotest::rms(wave.channel(0, onset + 0.8, onset + 1.6)), 0.005)
                << "silent after its data";
        }
    }
}

TEST_F(AudioOutput, StreamingThreadStartsOnlyWithTheFirstStreamedSound)
{
    const std::string path = write("tone.wav", audiotest::wave16(audiotest::tone16(1000.0, 0.3, RATE), RATE));
    const int threadsWithDevice = audiotest::threadCount();

    engine::AudioSource* whole = engine::AudioSource::create(path.c_str());
    whole->play();
    waitFor(0.1);
    EXPECT_EQ(audiotest::threadCount(), threadsWithDevice) << "whole sounds need no thread";

    engine::AudioSource* streamed = engine::AudioSource::create(path.c_str(), true);
    EXPECT_EQ(audiotest::threadCount(), threadsWithDevice) << "loading a streamed sound starts nothing";
    streamed->play();
    EXPECT_EQ(audiotest::threadCount(), threadsWithDevice + 1);

    engine::AudioSource* another = engine::AudioSource::create(path.c_str(), true);
    another->play();
    EXPECT_EQ(audiotest::threadCount(), threadsWithDevice + 1) << "one thread serves every streamed source";

    for (engine::AudioSource* source : {whole, another})
        source->drop();
    controller.terminate();
    EXPECT_LE(audiotest::threadCount(), threadsWithDevice) << "terminate joins the streaming thread";

    // A sound let go after the device closed leaves nothing behind: started
    // again, the controller streams for the next sound, and only for it.
    streamed->drop();
    controller.initialize();
    engine::AudioSource* fresh = engine::AudioSource::create(path.c_str(), true);
    fresh->play();
    EXPECT_EQ(audiotest::threadCount(), threadsWithDevice + 1);
    waitFor(0.2);
    fresh->drop();
}

TEST_F(AudioOutput, UpdateHandsTheGamesListenerToOpenAL)
{
    // Without a game there is no listener, and update leaves OpenAL alone.
    EXPECT_EQ(engine::AudioListener::current(), nullptr);
    controller.update(16.0f);

    engine::Game game;
    engine::AudioListener* listener = engine::AudioListener::current();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener, game.audioListener());
    EXPECT_FLOAT_EQ(listener->getGain(), 1.0f);

    listener->setPosition(1.0f, 2.0f, 3.0f);
    listener->setVelocity(-1.0f, 0.5f, 0.0f);
    listener->setOrientation(engine::Vector3(0.0f, 0.0f, -1.0f), engine::Vector3(0.0f, 1.0f, 0.0f));
    listener->setGain(0.0f);
    controller.update(16.0f);

    ALfloat gain = -1.0f;
    ALfloat position[3] = {};
    ALfloat velocity[3] = {};
    ALfloat orientation[6] = {};
    alGetListenerf(AL_GAIN, &gain);
    alGetListenerfv(AL_POSITION, position);
    alGetListenerfv(AL_VELOCITY, velocity);
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_FLOAT_EQ(gain, 0.0f);
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(std::vector<float>(velocity, velocity + 3), (std::vector<float>{-1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(std::vector<float>(orientation, orientation + 6),
              (std::vector<float>{0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f}));

    // A muted listener lets nothing through; the next frame's update
    // brings the sound back.
    const std::string path = write("tone.wav", audiotest::wave16(audiotest::tone16(1000.0, 1.0, RATE), RATE));
    engine::AudioSource* source = engine::AudioSource::create(path.c_str());
    source->play();
    waitFor(0.4);
    listener->setGain(1.0f);
    controller.update(16.0f);
    waitFor(0.4);
    source->drop();
    const audiotest::DecodedWave wave = finish();

    const double onset = onsetOf(wave);
    ASSERT_GE(onset, 0.3) << "the muted first part stays silent";
    EXPECT_GT(purity(wave.channel(0, onset + 0.05, onset + 0.3), 1000.0), 0.9);
}
