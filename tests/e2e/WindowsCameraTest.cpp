// The Windows camera process under Wine against the Linux one on the same
// footage: calibrating from a recording of the board gives the same mapping,
// and replaying a recording of rounds gives the same shots, at the same
// places and in the same frames. The Windows program folder comes from the
// test command's Windows build (DRAWDRILL_WINDOWS_PROGRAM_DIR); without a
// drawcam.exe there the test is skipped.

#include "camera/Calibration.h"
#include "tests/e2e/harness/E2EHarness.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace e2e
{
namespace
{

const std::string DRAWCAM = std::string(DRAWDRILL_PROGRAM_DIR) + "/drawcam";
const std::string CAMFOOTAGE = std::string(DRAWDRILL_TOOLS_DIR) + "/camfootage";
const std::string WINDOWS_DRAWCAM = std::string(DRAWDRILL_WINDOWS_PROGRAM_DIR) + "/drawcam.exe";

bool windowsDrawcamPresent()
{
    std::error_code error;
    return std::string(DRAWDRILL_WINDOWS_PROGRAM_DIR).size() > 0 && std::string(DRAWDRILL_WINE).size() > 0 &&
           std::filesystem::exists(WINDOWS_DRAWCAM, error);
}

struct Replayed
{
    int status = -1;
    std::string output;
    // Each shot: window x and y as printed, and its frame.
    std::vector<std::string> places;
    std::vector<long> frames;
};

Replayed parseShots(int status, const std::string& output, double fps)
{
    Replayed run;
    run.status = status;
    run.output = output;
    long long origin = 0, rate = 0;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        char x[32], y[32];
        long long stamp = 0;
        if (std::sscanf(line.c_str(), "shot %31s %31s %lld", x, y, &stamp) == 3)
        {
            run.places.push_back(std::string(x) + " " + y);
            run.frames.push_back(
                std::lround(static_cast<double>(stamp - origin) * fps / static_cast<double>(rate)));
        }
        const size_t at = line.find(" origin ");
        if (line.rfind("source ", 0) == 0 && at != std::string::npos)
            std::sscanf(line.c_str() + at, " origin %lld; %lld ticks a second", &origin, &rate);
    }
    return run;
}

class WindowsCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!windowsDrawcamPresent())
            GTEST_SKIP() << "no Windows camera process given (DRAWDRILL_WINDOWS_PROGRAM_DIR/drawcam.exe)";
        char pattern[] = "/tmp/drawdrill-e2e-wincam-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_TRUE(display.running());
        ASSERT_TRUE(makeWinePrefix(root + "/wine", display)) << "Wine could not make its prefix";
    }

    void TearDown() override
    {
        if (root.empty())
            return;
        display.run({"wineserver", "-k"});
        if (!HasFailure())
            std::filesystem::remove_all(root);
    }

    std::string file(const std::string& name) const { return root + "/" + name; }

    std::string root;
    testsupport::Xvfb display{"640x480x24"};
};

TEST_F(WindowsCameraTest, TheWindowsCameraProcessFindsWhatTheLinuxOneFinds)
{
    // The board and a stretch of rounds with pulses, as a camera sees them.
    std::string output;
    ASSERT_EQ(
        runProgram({CAMFOOTAGE, "--program", DRAWDRILL_PROGRAM_DIR, "--scene", "pattern", "--camera",
                    "640x360", "--seconds", "1", "--output", file("board.nut"), "--truth", file("board.txt")},
                   120000, &output),
        0)
        << output;
    const double fps = 30.0;
    ASSERT_EQ(runProgram({CAMFOOTAGE, "--program", DRAWDRILL_PROGRAM_DIR, "--camera", "640x360", "--fps",
                          "30", "--seconds", "6", "--pulses", "10", "--seed", "7", "--output",
                          file("rounds.avi"), "--truth", file("rounds.txt")},
                         120000, &output),
              0)
        << output;

    // The same mapping from the same recording of the board.
    const std::vector<std::string> calibrate = {"calibrate", "--fast", "--window", "1280x720"};
    std::vector<std::string> linux = {DRAWCAM};
    linux.insert(linux.end(), calibrate.begin(), calibrate.end());
    linux.insert(linux.end(), {"--replay", file("board.nut"), "--calibration", file("linux.ini")});
    ASSERT_EQ(runProgram(linux, 120000, &output), 0) << output;
    std::vector<std::string> windows = {DRAWDRILL_WINE, WINDOWS_DRAWCAM};
    windows.insert(windows.end(), calibrate.begin(), calibrate.end());
    windows.insert(windows.end(),
                   {"--replay", onDriveZ(file("board.nut")), "--calibration", onDriveZ(file("windows.ini"))});
    ASSERT_EQ(runProgram(windows, 180000, &output), 0) << output;
    camera::Calibration fromLinux, fromWindows;
    std::string error;
    ASSERT_TRUE(camera::Calibration::load(file("linux.ini"), &fromLinux, &error)) << error;
    ASSERT_TRUE(camera::Calibration::load(file("windows.ini"), &fromWindows, &error)) << error;
    for (const auto& point : {std::pair<double, double>{10, 10}, {320, 180}, {630, 350}, {100, 300}})
    {
        double lx = 0, ly = 0, wx = 0, wy = 0;
        ASSERT_TRUE(fromLinux.cameraToWindow.apply(point.first, point.second, &lx, &ly));
        ASSERT_TRUE(fromWindows.cameraToWindow.apply(point.first, point.second, &wx, &wy));
        EXPECT_NEAR(wx, lx, 0.01) << "camera point " << point.first << "," << point.second;
        EXPECT_NEAR(wy, ly, 0.01) << "camera point " << point.first << "," << point.second;
    }

    // The same shots from the same recording of rounds, mapped by one file.
    const std::string ring = uniqueShmName();
    int status = runProgram({DRAWCAM, "--fast", "--replay", file("rounds.avi"), "--window", "1280x720",
                             "--calibration", file("linux.ini"), "--name", ring},
                            120000, &output);
    const Replayed onLinux = parseShots(status, output, fps);
    status = runProgram({DRAWDRILL_WINE, WINDOWS_DRAWCAM, "--fast", "--replay", onDriveZ(file("rounds.avi")),
                         "--window", "1280x720", "--calibration", onDriveZ(file("linux.ini")), "--name",
                         "drawdrill-e2e-wincam"},
                        180000, &output);
    const Replayed onWindows = parseShots(status, output, fps);
    ASSERT_EQ(onLinux.status, 0) << onLinux.output;
    ASSERT_EQ(onWindows.status, 0) << onWindows.output;
    ASSERT_GE(onLinux.places.size(), 8u) << onLinux.output;
    EXPECT_EQ(onWindows.places, onLinux.places) << onWindows.output;
    EXPECT_EQ(onWindows.frames, onLinux.frames) << onWindows.output;
    std::filesystem::remove("/dev/shm" + ring);
    std::filesystem::remove("/dev/shm" + ring + ".lock");
}

} // namespace
} // namespace e2e
