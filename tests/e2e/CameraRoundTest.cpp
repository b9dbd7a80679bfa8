// A round shot with the camera process: drawcam replays camera footage of
// the projection in real time beside the running drill, its pulses land on
// the targets, and the drill's recorded times follow from the pulses' frame
// stamps.

#include "tests/e2e/harness/E2EFixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace e2e
{
namespace
{

const std::string DRAWCAM = std::string(DRAWDRILL_PROGRAM_DIR) + "/drawcam";
const std::string CAMFOOTAGE = std::string(DRAWDRILL_TOOLS_DIR) + "/camfootage";

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class CameraRoundTest : public ProgramTest
{
};

TEST_F(CameraRoundTest, PulsesOnTheTargetsAreHitsTimedFromTheirFrames)
{
    const float offset = 0.17f;
    installation.writeOptions(2, false, offset, 0.0f, 8.0f);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_EQ(program->windowWidth(), 1280);

    // Footage: one pulse on each target's scoring rows (see RoundTest), at
    // frames 30 and 48 of a 30 fps camera.
    const double fps = 30.0;
    const int frames[2] = {30, 48};
    const float height = 0.5633803f * 610.0f;
    const float y = 700.0f - height + 0.2f * height + 0.5f;
    const float xs[2] = {320.5f, 960.5f};
    const std::string video = installation.path("round.mkv");
    const std::string truth = installation.path("round.txt");
    std::string footageOutput;
    ASSERT_EQ(
        runProgram({CAMFOOTAGE, "--program", DRAWDRILL_PROGRAM_DIR, "--scene", "still", "--camera", "640x360",
                    "--fps", "30", "--seconds", "2.2", "--output", video, "--truth", truth, "--pulse",
                    std::to_string(frames[0]) + "," + std::to_string(xs[0]) + "," + std::to_string(y),
                    "--pulse",
                    std::to_string(frames[1]) + "," + std::to_string(xs[1]) + "," + std::to_string(y)},
                   120000, &footageOutput),
        0)
        << footageOutput;
    // The calibration the footage was made with.
    std::istringstream header(readFile(truth));
    std::string word;
    header >> word;
    ASSERT_EQ(word, "homography");
    std::string calibration = "[Calibration]\nWindowWidth=1280\nWindowHeight=720\n";
    const char* keys[9] = {"H11", "H12", "H13", "H21", "H22", "H23", "H31", "H32", "H33"};
    for (const char* key : keys)
    {
        header >> word;
        calibration += std::string(key) + "=" + word + "\n";
    }
    ASSERT_TRUE(installation.write(installation.path("Calibration.ini"), calibration));

    const Layout title(installation.programDir(), "MainMenu.xml");
    const size_t before = program->trace().size();
    ASSERT_TRUE(program->clickCentre(title.control("Start")));
    const int shooting = program->waitForTrace("phase Shooting", RoundStartTimeoutMs, before);
    ASSERT_GE(shooting, 0) << "the targets never turned";

    // Real time, as at the range: the replay starts now and paces itself.
    std::string output;
    ASSERT_EQ(runProgram({DRAWCAM, "--replay", video, "--calibration", installation.path("Calibration.ini"),
                          "--window", "1280x720", "--name", program->shmName()},
                         60000, &output),
              0)
        << output;
    long long origin = 0;
    std::vector<long long> stamps;
    std::vector<double> shotXs;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        double sx = 0, sy = 0;
        long long stamp = 0;
        if (std::sscanf(line.c_str(), "shot %lf %lf %lld", &sx, &sy, &stamp) == 3)
        {
            stamps.push_back(stamp);
            shotXs.push_back(sx);
        }
        const size_t at = line.find(" origin ");
        if (line.rfind("source ", 0) == 0 && at != std::string::npos)
            origin = std::atoll(line.c_str() + at + 8);
    }
    ASSERT_EQ(stamps.size(), 2u) << output;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(std::lround(static_cast<double>(stamps[i] - origin) * fps / 1e9), frames[i])
            << "pulse " << i;
        EXPECT_NEAR(shotXs[i], xs[i], 2.0) << "pulse " << i;
    }

    const int time1 = program->waitForTrace("time 1 ", StepTimeoutMs, static_cast<size_t>(shooting));
    const int time2 = program->waitForTrace("time 2 ", StepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(time1, 0) << "the first pulse did not score on target 1";
    ASSERT_GE(time2, 0) << "the second pulse did not score on target 2";
    const std::vector<TraceLine> trace = program->trace();
    EXPECT_GE(program->findTrace("shot camera 320 ", static_cast<size_t>(shooting)), 0);
    EXPECT_GE(program->findTrace("shot camera 960 ", static_cast<size_t>(shooting)), 0);
    const double t1 = parseSeconds(words(trace[static_cast<size_t>(time1)].event).at(2));
    const double t2 = parseSeconds(words(trace[static_cast<size_t>(time2)].event).at(2));

    // Both targets turned on together, so the times differ exactly as the
    // pulses' frame stamps do (within one camera frame; the drill rounds to
    // the millisecond).
    const double frameMs = 1000.0 / fps;
    EXPECT_NEAR(t2 - t1, static_cast<double>(stamps[1] - stamps[0]) / 1e6, frameMs);
    // Each time is the pulse's stamp less the turn-on less the offset. The
    // turn-on lies after the trace's origin plus the "phase Shooting" line's
    // milliseconds (the target stamps it when it first shows the turn, a
    // frame or more later), and the origin lies after each shot's stamp less
    // the milliseconds of its trace line, which was written after the shot
    // was seen: an upper bound for the time.
    double origin_ms = -1e300;
    for (size_t i = static_cast<size_t>(shooting); i < trace.size(); ++i)
        for (int k = 0; k < 2; ++k)
            if (trace[i].event.rfind("shot camera " + std::to_string(static_cast<int>(xs[k])) + " ", 0) == 0)
                origin_ms = std::max(origin_ms, static_cast<double>(stamps[static_cast<size_t>(k)]) / 1e6 -
                                                    static_cast<double>(trace[i].ms) - 1.0);
    const double turnOnLowerBound = origin_ms + static_cast<double>(trace[static_cast<size_t>(shooting)].ms);
    const double bound1 = static_cast<double>(stamps[0]) / 1e6 - turnOnLowerBound - offset * 1000.0;
    EXPECT_GT(t1, 0.0);
    EXPECT_LE(t1, bound1 + 2.0) << "more than the pulse's distance from the turn, less the offset";

    ASSERT_GE(program->waitForTrace("results", 8000 + StepTimeoutMs, static_cast<size_t>(shooting)), 0);
    exitResultsAndQuit();
}

} // namespace
} // namespace e2e
