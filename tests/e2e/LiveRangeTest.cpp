// A live range on one machine: the drill full screen on its display,
// drawcam reading that display through FFmpeg's screen grab as a camera sees
// the projection, and laserdot putting a laser's spot on each target in
// turn, stamped on the counter when the display showed it. Every spot is a
// hit, and each recorded time is the spot's stamp less its target's turn-on
// stamp, within one grab frame: the independent clock here is laserdot's,
// which neither the drill nor drawcam ever reads.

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
constexpr int GrabFps = 60;

class LiveRangeTest : public ProgramTest, public ::testing::WithParamInterface<int>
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
    const int shooters = GetParam();
    // 2 to 5 s before the turn: time enough for the camera to start.
    installation.writeOptions(shooters, false, 0.0f, 0.0f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu({}));
    const int width = program->windowWidth(), height = program->windowHeight();
    ASSERT_EQ(width, 1920) << "the drill covers the display";

    // The menus are driven first: their frames are settled through the
    // camera simulator, and once drawcam writes the ring it is its only
    // writer.
    const size_t before = program->trace().size();
    ASSERT_NO_FATAL_FAILURE(clickTitle("Start"));
    // The grab reads the window's own pixels: the mapping is the identity.
    std::ostringstream calibration;
    calibration << "[Calibration]\nWindowWidth=" << width << "\nWindowHeight=" << height
                << "\nH11=1\nH12=0\nH13=0\nH21=0\nH22=1\nH23=0\nH31=0\nH32=0\nH33=1\n";
    ASSERT_TRUE(installation.write(installation.path("Calibration.ini"), calibration.str()));
    camera = os::ChildProcess::start({DRAWCAM, "--capture", "x11grab:" + display.display(), "--fps",
                                      std::to_string(GrabFps), "--calibration",
                                      installation.path("Calibration.ini"), "--name", program->shmName(),
                                      "--laser", "red"});
    ASSERT_NE(camera, nullptr);
    std::string line, said;
    while (said.find("source ") == std::string::npos && camera->readLine(line, StartTimeoutMs))
        said += line + "\n";
    ASSERT_NE(said.find("source "), std::string::npos) << said;

    const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
    ASSERT_GE(shooting, 0) << "the targets never turned";

    // One spot on each target's scoring rows, 300 ms apart.
    std::vector<std::string> spots = {LASERDOT, "--radius", "9", "--ms", "120"};
    for (int i = 0; i < shooters; ++i)
    {
        int x = 0, y = 0;
        scoringPoint(i, shooters, &x, &y);
        spots.push_back(std::to_string(program->toWindowX(static_cast<float>(x))) + "," +
                        std::to_string(program->toWindowY(static_cast<float>(y))) + ",300");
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
        // The first grab after the spot was on the screen, within one grab
        // frame: late by where the spot fell in the grab's cycle, early by
        // what lies between the grab's own stamp (taken just before it asks
        // the server for the screen) and laserdot's confirmation that the
        // screen shows the spot.
        EXPECT_NEAR(recorded, expected, 1.0 / GrabFps + 0.0005) << "shooter " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Shooters, LiveRangeTest, ::testing::Values(1, 5));

} // namespace
} // namespace e2e
