// A live range on one machine: the drill full screen on its display,
// drawcam reading that display through FFmpeg's screen grab as a camera sees
// the projection, and laserdot putting a laser's spot on each target in
// turn, stamped on the counter when the display showed it. Every spot is a
// hit, and each recorded time is the spot's stamp less its target's turn-on
// stamp, within one grab frame: the independent clock here is laserdot's,
// which neither the drill nor drawcam ever reads. A camera pipeline 40 ms
// slower (frames held back and stamped later) measures 40 ms more lag, and
// the drill takes it off: the recorded times stay the same.

#include "os/Process.h"
#include "tests/e2e/harness/E2EFixture.h"
#include "tests/e2e/harness/ResultsFile.h"

#include <cstdio>
#include <sstream>

namespace e2e
{
namespace
{

const std::string DRAWCAM = std::string(DRAWDRILL_PROGRAM_DIR) + "/drawcam";
const std::string LASERDOT = std::string(DRAWDRILL_TOOLS_DIR) + "/laserdot";
// A grab rate the instrumented detector keeps up with on a full frame of
// the 1920 x 1080 display.
constexpr int GrabFps = 30;

struct LiveRange
{
    int shooters;
    int holdMs; // 0: no lag measured
};

class LiveRangeTest : public ProgramTest, public ::testing::WithParamInterface<LiveRange>
{
protected:
    void TearDown() override
    {
        camera.reset();
        ProgramTest::TearDown();
    }

    std::unique_ptr<os::ChildProcess> camera;
};

TEST_P(LiveRangeTest, SpotsOnTheTargetsAreHitsTimedFromTheScreen)
{
    const int shooters = GetParam().shooters;
    const int holdMs = GetParam().holdMs;
    // 2 to 5 s before the turn: time enough for the camera to start.
    installation.writeOptions(shooters, false, 0.0f, 0.0f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu({}));
    const int width = program->windowWidth(), height = program->windowHeight();
    ASSERT_EQ(width, 1920) << "the drill covers the display";

    // The grab reads the window's own pixels: the mapping is the identity.
    std::ostringstream calibration;
    calibration << "[Calibration]\nWindowWidth=" << width << "\nWindowHeight=" << height
                << "\nH11=1\nH12=0\nH13=0\nH21=0\nH22=1\nH23=0\nH31=0\nH32=0\nH33=1\n";
    // drawcam keeps the lag beside the mapping, in the calibration file
    // beside the program, where the drill reads it at each round's start.
    const std::string calibrationPath = installation.programPath("Camera/Calibration.ini");
    ASSERT_TRUE(installation.write(calibrationPath, calibration.str()));
    const std::vector<std::string> hold = {"--hold-ms", std::to_string(holdMs)};
    double measuredLagMs = 0.0;
    if (holdMs > 0)
    {
        // Measured on the drill's own monitor, as a range does it: flashes
        // over the title screen, seen through the slower pipeline.
        std::vector<std::string> latency = {DRAWCAM,         "latency",
                                            "--capture",     "x11grab:" + display.display(),
                                            "--fps",         std::to_string(GrabFps),
                                            "--calibration", calibrationPath,
                                            "--flashes",     "6"};
        latency.insert(latency.end(), hold.begin(), hold.end());
        std::string output;
        ASSERT_EQ(runProgram(latency, 60000, &output), 0) << output;
        ASSERT_EQ(std::sscanf(output.c_str(), "latency %lf ms", &measuredLagMs), 1) << output;
        // The hold and where the flash fell in the grab's cycle.
        EXPECT_GE(measuredLagMs, holdMs - 3.0) << output;
        EXPECT_LE(measuredLagMs, holdMs + 1000.0 / GrabFps + 3.0) << output;
    }
    // The round is started through the menus before drawcam runs: their
    // frames are settled through the camera simulator, and once drawcam
    // writes the ring it is its only writer. The lag was measured before,
    // so the round's start reads it.
    const size_t before = program->trace().size();
    ASSERT_NO_FATAL_FAILURE(clickTitle("Start"));
    std::vector<std::string> run = {DRAWCAM,
                                    "--capture",
                                    "x11grab:" + display.display(),
                                    "--fps",
                                    std::to_string(GrabFps),
                                    "--calibration",
                                    calibrationPath,
                                    "--name",
                                    program->shmName(),
                                    "--laser",
                                    "red"};
    run.insert(run.end(), hold.begin(), hold.end());
    camera = os::ChildProcess::start(run);
    ASSERT_NE(camera, nullptr);
    std::string line, said;
    while (said.find("source ") == std::string::npos && camera->readLine(line, StartTimeoutMs))
        said += line + "\n";
    ASSERT_NE(said.find("source "), std::string::npos) << said;

    const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
    ASSERT_GE(shooting, 0) << "the targets never turned";

    // One spot on each target's scoring rows: the first 0.7 s after the
    // turn began, once the targets stand still (a draw takes longer), the
    // others 300 ms apart.
    std::vector<std::string> spots = {LASERDOT, "--radius", "9", "--ms", "120"};
    for (int i = 0; i < shooters; ++i)
    {
        int x = 0, y = 0;
        scoringPoint(i, shooters, &x, &y);
        spots.push_back(std::to_string(program->toWindowX(static_cast<float>(x))) + "," +
                        std::to_string(program->toWindowY(static_cast<float>(y))) +
                        (i == 0 ? ",700" : ",300"));
    }
    std::string spotOutput;
    ASSERT_EQ(runProgram(spots, StepTimeoutMs, &spotOutput), 0) << spotOutput;
    std::vector<long long> on;
    std::istringstream spotLines(spotOutput);
    while (std::getline(spotLines, line))
    {
        long long shownOn = 0, shownOff = 0;
        int n = 0, x = 0, y = 0;
        if (std::sscanf(line.c_str(), "spot %d x=%d y=%d on=%lld off=%lld", &n, &x, &y, &shownOn,
                        &shownOff) == 5)
            on.push_back(shownOn);
    }
    ASSERT_EQ(on.size(), static_cast<size_t>(shooters)) << spotOutput;

    ASSERT_GE(program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(shooting)), 0)
        << "not every spot scored";
    const std::vector<std::vector<std::string>> rows = resultRows(installation);
    ASSERT_EQ(rows.size(), static_cast<size_t>(shooters) + 1);
    const std::vector<std::string>& header = rows[0];
    auto column = [&](const std::vector<std::string>& row, const std::string& name)
    {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i].rfind(name, 0) == 0)
                return row.at(i);
        ADD_FAILURE() << "no column " << name;
        return std::string();
    };
    for (int i = 0; i < shooters; ++i)
    {
        const std::vector<std::string>& row = rows[static_cast<size_t>(i) + 1];
        EXPECT_EQ(column(row, "Outcome"), "hit") << "shooter " << i + 1;
        const std::string turnOn = column(row, "Turn-on stamp");
        ASSERT_FALSE(turnOn.empty()) << "shooter " << i + 1;
        const double expected = static_cast<double>(on[static_cast<size_t>(i)] - std::stoll(turnOn)) / 1e9;
        const double recorded = std::stod(column(row, "Time"));
        // The lag the round took off, as the record says.
        EXPECT_NEAR(std::stod(column(row, "Camera lag (ms)")), measuredLagMs, 0.06) << "shooter " << i + 1;
        // The first grab after the spot was on the screen, within one grab
        // frame: late by where the spot fell in the grab's cycle, early by
        // what lies between the grab's own stamp (taken just before it asks
        // the server for the screen) and laserdot's confirmation that the
        // screen shows the spot; with a measured lag, early or late by where
        // the lag's flashes fell in it.
        EXPECT_NEAR(recorded, expected, 1.0 / GrabFps + 0.0005) << "shooter " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, LiveRangeTest,
                         ::testing::Values(LiveRange{1, 0}, LiveRange{5, 0}, LiveRange{1, 40}),
                         [](const ::testing::TestParamInfo<LiveRange>& info)
                         {
                             return std::to_string(info.param.shooters) + "Shooters" +
                                    (info.param.holdMs > 0 ? "Lag" + std::to_string(info.param.holdMs) + "ms"
                                                           : std::string("NoLag"));
                         });

} // namespace
} // namespace e2e
