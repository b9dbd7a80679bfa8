// GUI sounds through the real engine audio layer: OpenAL Soft renders into a
// WAV file (its wave output) and the test listens to what came out.
#include "gui/GUISoundManager.h"

#include "framework/AudioController.h"
#include "framework/AudioSource.h"
#include "gui/GUISound.h"
#include "log/Log.h"
#include "tests/support/AudioDevice.h"
#include "tests/support/AudioWave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

// OpenAL Soft reads its configuration once, before the first device opens.
const std::string outputDirectory = audiotest::uniqueTestDirectory("gui-sound-");
const std::string outputFile = audiotest::useWaveOutput(outputDirectory);

struct RemoveOutput : ::testing::Environment
{
    void TearDown() override { std::filesystem::remove_all(outputDirectory); }
};
const auto* const removeOutput = ::testing::AddGlobalTestEnvironment(new RemoveOutput());

constexpr int kRate = 48000;

struct GUISounds : ::testing::Test
{
    void SetUp() override
    {
        directory = audiotest::testDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove(directory + "/UI_Click.wav");
        controller.initialize();
    }
    void TearDown() override
    {
        if (running)
            controller.terminate();
    }

    void writeClick()
    {
        ASSERT_TRUE(audiotest::writeFile(directory + "/UI_Click.wav",
                                         audiotest::wave16(audiotest::tone16(1000.0, 0.3, kRate), kRate)));
    }

    audiotest::DecodedWave finish()
    {
        controller.terminate();
        running = false;
        audiotest::DecodedWave wave;
        std::string error;
        EXPECT_TRUE(audiotest::readWave(outputFile, &wave, &error)) << error;
        return wave;
    }

    std::vector<float> left(const audiotest::DecodedWave& wave, double from, double to)
    {
        std::vector<float> out;
        for (std::size_t f = static_cast<std::size_t>(from * wave.rate);
             f < wave.frames() && f < static_cast<std::size_t>(to * wave.rate); ++f)
            out.push_back(wave.samples[f * wave.channels]);
        return out;
    }

    std::string directory;
    engine::AudioController controller;
    bool running = true;
};

void waitFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

TEST_F(GUISounds, ClickSoundIsHeardAndEveryOtherNameIsSilent)
{
    writeClick();
    auto manager = GUISoundManager::create(directory + "/");
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->holds("ClickSound"));
    const char* silent[] = {"DisabledClickSound", "RadioClickSound", "EditClickSound", "DisableSound",
                            "StartSound",         "CloseSound",      "clicksound",     ""};
    bool logBefore = Log::exists();
    std::size_t piecesBefore = logBefore ? Log::instance()->pieces().size() : 0;
    for (const char* name : silent)
    {
        EXPECT_FALSE(manager->holds(name)) << name;
        EXPECT_EQ(manager->getSound(name), nullptr) << name;
        manager->play(name);
    }
    EXPECT_EQ(Log::exists(), logBefore) << "a silent name reported something";
    if (logBefore)
    {
        EXPECT_EQ(Log::instance()->pieces().size(), piecesBefore);
    }

    waitFor(0.4);
    manager->play("ClickSound");
    waitFor(0.6);
    audiotest::DecodedWave wave = finish();
    ASSERT_GT(wave.frames(), static_cast<std::size_t>(0.9 * wave.rate));

    // Nothing in the stretch after the silent requests, the tone after the click.
    std::vector<float> quiet = left(wave, 0.05, 0.35);
    EXPECT_LT(audiotest::rms(quiet), 0.002);
    std::vector<float> all = left(wave, 0.35, 1.0);
    ASSERT_FALSE(all.empty());
    EXPECT_GT(audiotest::goertzelAmplitude(all, wave.rate, 1000.0), 0.05);
}

TEST_F(GUISounds, MissingClickFileFailsTheManagerWithoutEndingTheProcess)
{
    EXPECT_FALSE(GUISoundManager::create(directory + "/"));
    EXPECT_FALSE(GUISound::create(directory + "/UI_Click.wav"));
    EXPECT_FALSE(GUISound::create(directory)) << "a folder is not a sound";
    writeClick();
    auto sound = GUISound::create(directory + "/UI_Click.wav");
    ASSERT_TRUE(sound);
    EXPECT_NE(sound->getSource(), nullptr);
    EXPECT_EQ(sound->getSource()->getRefCount(), 1u);
}
