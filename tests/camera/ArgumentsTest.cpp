// drawcam's command line, parsed as the program parses it: what each flag
// sets, what is refused with a message, and defaults that come from the
// settings records rather than numbers of the parser's own.
#include "camera/Arguments.h"

#include <gtest/gtest.h>

namespace
{

using camera::Arguments;
using camera::Parsed;

Parsed parse(const std::vector<std::string>& words, Arguments* out, std::string* message)
{
    return camera::parseArguments(words, out, message);
}

TEST(Arguments, EachFlagSetsItsField)
{
    Arguments a;
    std::string message;
    ASSERT_EQ(parse({"--device",      "/dev/video2", "--size",     "640x480",   "--fps",     "90",
                     "--format",      "yuyv",        "--exposure", "50",        "--gain",    "3",
                     "--laser",       "green",       "--rise",     "30",        "--peak",    "200",
                     "--min-area",    "2",           "--max-area", "900",       "--min-gap", "40",
                     "--calibration", "c.ini",       "--window",   "1920x1080", "--name",    "ring",
                     "--preview",     "--status",    "--flashes",  "6"},
                    &a, &message),
              Parsed::Ok)
        << message;
    EXPECT_EQ(a.command, camera::Command::Run);
    EXPECT_EQ(a.camera.device, "/dev/video2");
    EXPECT_EQ(a.camera.width, 640);
    EXPECT_EQ(a.camera.height, 480);
    EXPECT_EQ(a.camera.fps, 90);
    EXPECT_EQ(a.camera.format, "yuyv");
    EXPECT_EQ(a.camera.exposure, 50);
    EXPECT_EQ(a.camera.gain, 3);
    EXPECT_EQ(a.detector.laser, camera::LaserColour::Green);
    EXPECT_EQ(a.detector.riseThreshold, 30);
    EXPECT_EQ(a.detector.peakThreshold, 200);
    EXPECT_EQ(a.detector.minArea, 2);
    EXPECT_EQ(a.detector.maxArea, 900);
    EXPECT_EQ(a.detector.minGapMs, 40.0);
    EXPECT_EQ(a.calibration, "c.ini");
    EXPECT_EQ(a.windowWidth, 1920);
    EXPECT_EQ(a.windowHeight, 1080);
    EXPECT_EQ(a.ring, "/ring") << "ring names get their leading slash";
    EXPECT_TRUE(a.preview);
    EXPECT_TRUE(a.status);
    EXPECT_EQ(a.flashes, 6);
}

TEST(Arguments, DefaultsAreTheSettingsRecordsOwn)
{
    Arguments a;
    std::string message;
    ASSERT_EQ(parse({"calibrate", "--replay", "board.mkv", "--fast", "--manual"}, &a, &message), Parsed::Ok);
    EXPECT_EQ(a.command, camera::Command::Calibrate);
    EXPECT_EQ(a.replay, "board.mkv");
    EXPECT_TRUE(a.fast && a.manual);
    const camera::DetectorSettings detector;
    const camera::CameraSettings cameraDefaults;
    EXPECT_EQ(a.detector.maxArea, detector.maxArea);
    EXPECT_EQ(a.detector.minGapMs, detector.minGapMs);
    EXPECT_EQ(a.camera.width, cameraDefaults.width);
    EXPECT_EQ(a.windowWidth, 0) << "no window size is made up";
    // The usage text tells the same defaults.
    const std::string usage = camera::usageText();
    EXPECT_NE(usage.find("(default " + std::to_string(detector.minArea) + ")"), std::string::npos) << usage;
    // A largest size of 0 follows the camera's resolution.
    EXPECT_NE(usage.find(detector.maxArea > 0 ? "(default " + std::to_string(detector.maxArea) + ")"
                                              : std::string("(default a 32nd of the image width, squared)")),
              std::string::npos)
        << usage;
    EXPECT_NE(usage.find("(default " + std::to_string(cameraDefaults.width) + "x"), std::string::npos);
    EXPECT_EQ(parse({"--help"}, &a, &message), Parsed::Help);
    EXPECT_EQ(message, usage);
}

TEST(Arguments, ThePatternsSizeIsTheWindowAndSizeStaysTheCamerasMode)
{
    Arguments a;
    std::string message;
    ASSERT_EQ(parse({"pattern", "--window", "800x600", "--output", "p.png"}, &a, &message), Parsed::Ok);
    EXPECT_EQ(a.command, camera::Command::Pattern);
    EXPECT_EQ(a.windowWidth, 800);
    EXPECT_EQ(a.windowHeight, 600);
    EXPECT_EQ(a.camera.width, camera::CameraSettings().width)
        << "the pattern's size changed the camera's mode";

    Arguments b;
    EXPECT_EQ(parse({"pattern", "--size", "800x600", "--output", "p.png"}, &b, &message), Parsed::Bad);
    EXPECT_NE(message.find("--window"), std::string::npos) << message;
    Arguments c;
    ASSERT_EQ(parse({"calibrate", "--size", "640x480", "--window", "1280x720"}, &c, &message), Parsed::Ok);
    EXPECT_EQ(c.camera.width, 640) << "--size is the camera's mode for calibrate too";
    EXPECT_EQ(c.windowWidth, 1280);
}

TEST(Arguments, BadWordsAreRefusedNamingTheFlag)
{
    struct Case
    {
        std::vector<std::string> words;
        std::string said;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown argument --bogus"},
        {{"--fps"}, "--fps needs a value"},
        {{"latency", "--flashes", "2"}, "--flashes needs a number from 3 to 100"},
        {{"--fps", "fast"}, "--fps needs a number, not 'fast'"},
        {{"--rise", "0"}, "--rise needs a number from 1 to 255"},
        {{"--peak", "256"}, "--peak needs a number from 1 to 255"},
        {{"--size", "640"}, "--size needs WIDTHxHEIGHT"},
        {{"--window", "0x720"}, "--window needs WIDTHxHEIGHT"},
        {{"--format", "h264"}, "--format needs mjpeg or yuyv"},
        {{"--laser", "blue"}, "--laser needs red, green, ir or any"},
        {{"--replay", ""}, "--replay needs a value"},
        {{"--replay", "a.mkv", "--device", "/dev/video0"}, "exclude each other"},
        {{"pattern", "--window", "64x64"}, "pattern needs --window WxH and --output"},
    };
    for (const Case& c : cases)
    {
        Arguments a;
        std::string message;
        EXPECT_EQ(parse(c.words, &a, &message), Parsed::Bad) << c.words[0];
        EXPECT_NE(message.find(c.said), std::string::npos)
            << "expected \"" << c.said << "\", got: " << message;
    }
}

} // namespace
