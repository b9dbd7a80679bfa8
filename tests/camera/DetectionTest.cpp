// test-deps: drawdrill_camera drawdrill_shot drawdrill_os
// drawcam on synthetic footage of the drill's own projection: every pulse
// found at its frame and place, no shot from the projected content alone,
// double taps kept apart, and the ring written as the drill reads it.
#include "tests/camera/CameraRun.h"

#include <algorithm>

namespace cameratest
{
namespace
{

// Footage with the homography camfootage uses for that camera size, and a
// calibration file made from it.
std::string writeTrueCalibration(const Scratch& scratch, const std::string& cameraSize)
{
    Child probe({CAMFOOTAGE, "--scene", "pattern", "--seconds", "0", "--camera", cameraSize, "--output",
                 scratch.file("probe.avi"), "--truth", scratch.file("probe.txt")},
                "/dev/null", scratch.file("probe.err"));
    EXPECT_EQ(probe.wait(60000), 0) << readText(scratch.file("probe.err"));
    Truth truth;
    EXPECT_TRUE(readTruth(scratch.file("probe.txt"), &truth));
    const std::string path = scratch.file("Calibration.ini");
    EXPECT_TRUE(scratch.write("Calibration.ini", calibrationText(truth.homography, 1280, 720)));
    return path;
}

struct Match
{
    int found = 0;       // at the right frame, within 2 window pixels
    int falseShots = 0;  // shots that match no pulse
    double median = 1e9; // window pixels, over the pulses found
    std::string report;
};

Match match(const CameraRun& run, const Truth& truth, double fps)
{
    Match result;
    std::vector<bool> used(run.printed.size(), false);
    std::vector<double> errors;
    for (const Pulse& pulse : truth.pulses)
    {
        int best = -1;
        double bestError = 1e9;
        for (size_t i = 0; i < run.printed.size(); ++i)
        {
            const double error = std::hypot(run.printed[i].x - pulse.x, run.printed[i].y - pulse.y);
            if (!used[i] && error < 12.0 && error < bestError)
            {
                best = static_cast<int>(i);
                bestError = error;
            }
        }
        const int frame =
            best >= 0 ? frameOf(run.printed[static_cast<size_t>(best)].stamp, run.origin, fps) : -1;
        if (best >= 0)
            used[static_cast<size_t>(best)] = true;
        if (best >= 0 && frame == pulse.frame && bestError <= 2.0)
        {
            ++result.found;
            errors.push_back(bestError);
        }
        else
        {
            std::ostringstream line;
            line << "pulse at frame " << pulse.frame << " (" << pulse.x << ", " << pulse.y << ") size "
                 << pulse.size << " intensity " << pulse.intensity << " duration " << pulse.duration << ": ";
            if (best < 0)
                line << "no shot\n";
            else
                line << "shot at frame " << frame << ", " << bestError << " px away\n";
            result.report += line.str();
        }
    }
    for (size_t i = 0; i < run.printed.size(); ++i)
        if (!used[i])
        {
            ++result.falseShots;
            result.report += "false shot at (" + std::to_string(run.printed[i].x) + ", " +
                             std::to_string(run.printed[i].y) + ") frame " +
                             std::to_string(frameOf(run.printed[i].stamp, run.origin, fps)) + "\n";
        }
    if (!errors.empty())
    {
        std::sort(errors.begin(), errors.end());
        result.median = errors[errors.size() / 2];
    }
    return result;
}

// What the reader took from the ring is what drawcam printed, in order.
void expectRingMatchesOutput(const CameraRun& run)
{
    ASSERT_EQ(run.ring.size(), run.printed.size()) << "shots printed and shots in the ring differ";
    for (size_t i = 0; i < run.ring.size(); ++i)
    {
        EXPECT_NEAR(run.ring[i].x, run.printed[i].x, 0.051) << "shot " << i;
        EXPECT_NEAR(run.ring[i].y, run.printed[i].y, 0.051) << "shot " << i;
        EXPECT_EQ(run.ring[i].time, run.printed[i].stamp) << "shot " << i;
        EXPECT_GT(run.ring[i].aux, 0u) << "shotAux carries the pulse's peak brightness";
        EXPECT_LE(run.ring[i].aux, 255u);
    }
}

// One case a laser colour, each a test of its own so that they may run side
// by side.
struct ColourCase
{
    const char* laser;
    int pulses;
    const char* seed;
};

void PrintTo(const ColourCase& c, std::ostream* out)
{
    *out << c.laser;
}

class DetectionColour : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(DetectionColour, PulsesOfTheLaserColourAreFoundAtTheirFrameAndPlace)
{
    const ColourCase& c = GetParam();
    Scratch scratch;
    const std::string calibration = writeTrueCalibration(scratch, "640x360");
    const double fps = 30.0;
    const std::string seconds = std::to_string(c.pulses * 7.5 / fps);
    Truth truth;
    const CameraRun run = runOnFootage(
        scratch,
        {"--camera", "640x360", "--fps", "30", "--seconds", seconds, "--pulses", std::to_string(c.pulses),
         "--laser", c.laser, "--seed", c.seed, "--shooters", "3"},
        {"--fast", "--calibration", calibration, "--window", "1280x720", "--laser", c.laser}, &truth);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.footageStatus, 0) << readText(scratch.file("footage.err"));
    ASSERT_EQ(truth.pulses.size(), static_cast<size_t>(c.pulses));
    const Match result = match(run, truth, fps);
    EXPECT_GE(result.found * 100, 99 * c.pulses)
        << result.found << " of " << c.pulses << " pulses found right:\n"
        << result.report;
    EXPECT_EQ(result.falseShots, 0) << result.report;
    EXPECT_LE(result.median, 1.0) << "median distance from the true point, window pixels";
    expectRingMatchesOutput(run);
}

INSTANTIATE_TEST_SUITE_P(Lasers, DetectionColour,
                         ::testing::Values(ColourCase{"red", 200, "11"}, ColourCase{"green", 100, "12"},
                                           ColourCase{"ir", 100, "13"}),
                         [](const ::testing::TestParamInfo<ColourCase>& info)
                         { return std::string(info.param.laser); });

// Ten minutes of rounds and menus without a laser, in two halves that may
// run side by side.
void expectNoShotInFiveMinutes(const char* start, const char* shooters, const char* seed)
{
    Scratch scratch;
    const std::string calibration = writeTrueCalibration(scratch, "480x270");
    // A small, slow camera: each frame differs more from the one before, so
    // the projected content is harder to tell from a pulse, not easier.
    const CameraRun run = runOnFootage(
        scratch,
        {"--camera", "480x270", "--fps", "10", "--seconds", "300", "--start", start, "--shooters", shooters,
         "--seed", seed},
        {"--fast", "--calibration", calibration, "--window", "1280x720", "--laser", "red"}, nullptr);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.footageStatus, 0) << readText(scratch.file("footage.err"));
    EXPECT_NE(run.err.find("3000 frames"), std::string::npos) << run.err;
    EXPECT_TRUE(run.printed.empty()) << run.out;
    EXPECT_TRUE(run.ring.empty());
}

TEST(Detection, TheFirstFiveMinutesOfRoundsAndMenusWithoutALaserGiveNoShot)
{
    expectNoShotInFiveMinutes("0", "5", "21");
}

TEST(Detection, TheSecondFiveMinutesOfRoundsAndMenusWithoutALaserGiveNoShot)
{
    expectNoShotInFiveMinutes("300", "2", "22");
}

TEST(Detection, ADoubleTapEightyMillisecondsApartIsTwoShots)
{
    Scratch scratch;
    const std::string calibration = writeTrueCalibration(scratch, "640x360");
    const double fps = 50.0;
    Truth truth;
    const CameraRun run = runOnFootage(
        scratch,
        {"--camera", "640x360", "--fps", "50", "--seconds", "11", "--double-taps", "20", "--seed", "31"},
        {"--fast", "--calibration", calibration, "--window", "1280x720"}, &truth);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(truth.pulses.size(), 40u);
    const Match result = match(run, truth, fps);
    EXPECT_EQ(result.found, 40) << result.report;
    EXPECT_EQ(result.falseShots, 0) << result.report;
    ASSERT_EQ(run.printed.size(), 40u);
    for (size_t i = 0; i + 1 < run.printed.size(); i += 2)
        EXPECT_NEAR(static_cast<double>(run.printed[i + 1].stamp - run.printed[i].stamp) / 1e6, 80.0, 0.5)
            << "tap " << i / 2;

    // The same footage with the gap set above 80 ms gives one shot per pair.
    const CameraRun merged = runOnFootage(
        scratch,
        {"--camera", "640x360", "--fps", "50", "--seconds", "11", "--double-taps", "20", "--seed", "31"},
        {"--fast", "--calibration", calibration, "--window", "1280x720", "--min-gap", "100"}, nullptr);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.printed.size(), 20u);
}

} // namespace
} // namespace cameratest
