// test-backend: posix
// camfootage's library as the camera tests use it: its command line, the
// lane model's defaults, and footage whose truth says where and when each
// spot is.
#include "tools/camfootage/Footage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

struct ParseCase
{
    std::vector<std::string> arguments;
    camfootage::Parsed parsed;
    const char* error; // a part of the message, for Bad
};

TEST(CamFootage, ArgumentsAreParsedOrRefusedWithTheReason)
{
    const std::vector<std::string> files = {"--output", "a.mkv", "--truth", "a.txt", "--program", "p"};
    auto with = [&](std::vector<std::string> words)
    {
        words.insert(words.end(), files.begin(), files.end());
        return words;
    };
    const std::vector<ParseCase> cases = {
        {with({}), camfootage::Parsed::Run, ""},
        {{"--help"}, camfootage::Parsed::Help, ""},
        {with({"--model", "lane", "--kinds", "face,dark"}), camfootage::Parsed::Run, ""},
        {with({"--model", "studio"}), camfootage::Parsed::Bad, "plain or lane"},
        {with({"--kinds", "face,sky"}), camfootage::Parsed::Bad, "--kinds"},
        {with({"--pulse", "10,20"}), camfootage::Parsed::Bad, "FRAME,X,Y"},
        {with({"--frobnicate"}), camfootage::Parsed::Bad, "--frobnicate"},
        {{"--output", "a.mkv"}, camfootage::Parsed::Bad, "Usage"},
    };
    for (const ParseCase& c : cases)
    {
        camfootage::Options options;
        std::string error;
        EXPECT_EQ(camfootage::parseArguments(c.arguments, &options, &error), c.parsed) << c.arguments[0];
        if (c.parsed == camfootage::Parsed::Bad)
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(CamFootage, TheLaneModelIsARangeCameraUnlessToldOtherwise)
{
    camfootage::Options lane, given, plain;
    std::string error;
    ASSERT_EQ(camfootage::parseArguments(
                  {"--model", "lane", "--output", "a", "--truth", "b", "--program", "p"}, &lane, &error),
              camfootage::Parsed::Run);
    EXPECT_EQ(lane.cameraWidth, 1280);
    EXPECT_EQ(lane.cameraHeight, 720);
    EXPECT_EQ(lane.fps, 60);
    ASSERT_EQ(camfootage::parseArguments({"--camera", "640x360", "--fps", "30", "--model", "lane", "--output",
                                          "a", "--truth", "b", "--program", "p"},
                                         &given, &error),
              camfootage::Parsed::Run);
    EXPECT_EQ(given.cameraWidth, 640);
    EXPECT_EQ(given.fps, 30);
    ASSERT_EQ(camfootage::parseArguments({"--output", "a", "--truth", "b", "--program", "p"}, &plain, &error),
              camfootage::Parsed::Run);
    EXPECT_EQ(plain.cameraWidth, 960);
    EXPECT_EQ(plain.fps, 30);
}

// The laser's channel around a window point in a rendered frame: the
// brightest of the 5 x 5 camera pixels around where it lands.
int redAround(const cv::Mat& frame, const double* cameraToWindow, double x, double y)
{
    // Window to camera: the homography's inverse, by a few steps of
    // Newton's method on the camera point (the mapping is close to a scale).
    double cx = x, cy = y;
    for (int i = 0; i < 20; ++i)
    {
        const double* h = cameraToWindow;
        const double w = h[6] * cx + h[7] * cy + h[8];
        const double wx = (h[0] * cx + h[1] * cy + h[2]) / w, wy = (h[3] * cx + h[4] * cy + h[5]) / w;
        cx += (x - wx) / (h[0] / w);
        cy += (y - wy) / (h[4] / w);
    }
    int most = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            most = std::max<int>(
                most, frame.at<cv::Vec3b>(static_cast<int>(cy) + dy, static_cast<int>(cx) + dx)[2]);
    return most;
}

TEST(CamFootage, EachLanePulseLightsItsPlaceFromItsFrameAndTheFramesAreRepeatable)
{
    camfootage::Options options;
    std::string error;
    ASSERT_EQ(camfootage::parseArguments({"--program", DRAWDRILL_PROGRAM_DIR, "--model", "lane", "--seconds",
                                          "6", "--pulses", "6", "--kinds", "dark", "--shooters", "5",
                                          "--seed", "3", "--output", "a.mkv", "--truth", "a.txt"},
                                         &options, &error),
              camfootage::Parsed::Run)
        << error;
    camfootage::Footage footage;
    ASSERT_TRUE(footage.open(options, &error)) << error;
    ASSERT_EQ(footage.pulses().size(), 6u);
    int previousFrame = -1;
    cv::Mat before, at, again;
    for (const camfootage::Pulse& pulse : footage.pulses())
    {
        EXPECT_GE(pulse.frame, previousFrame) << "pulses in order of their frame";
        previousFrame = pulse.frame;
        EXPECT_EQ(pulse.background, "dark");
        EXPECT_LE(pulse.firstLit, pulse.frame);
        EXPECT_GE(pulse.intensity, 0.3);
        EXPECT_LE(pulse.intensity, 20.0);
        footage.render(std::max(0, pulse.firstLit - 1), &before);
        footage.render(pulse.frame, &at);
        footage.render(pulse.frame, &again);
        EXPECT_EQ(cv::norm(at, again, cv::NORM_INF), 0.0) << "frame " << pulse.frame << " rendered twice";
        // Its frame adds at least a fifth of white's light at its centre: on
        // the dark backdrop that is far above the sensor's noise.
        const int dark = redAround(before, footage.cameraToWindow(), pulse.x, pulse.y);
        const int lit = redAround(at, footage.cameraToWindow(), pulse.x, pulse.y);
        EXPECT_GT(lit, dark + 20) << "pulse at frame " << pulse.frame << " (" << pulse.x << ", " << pulse.y
                                  << ")";
    }
}

} // namespace
