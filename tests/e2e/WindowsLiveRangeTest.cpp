// A live range on a Windows PC, played under Wine on one X display: the
// Windows drill in its window, drawcam.exe reading the desktop through GDI
// as a camera sees a screen, and laserdot.exe putting a laser's spot on the
// target, stamped on the counter when the desktop showed it. The spot is a
// hit, and the recorded time is the spot's stamp less the target's turn-on
// stamp within one grab frame. The Windows program folder comes from the
// test command's Windows build (DRAWDRILL_WINDOWS_PROGRAM_DIR); without a
// drawcam.exe and laserdot.exe there the test is skipped.

#include "os/Process.h"
#include "tests/e2e/harness/E2EFixture.h"
#include "tests/e2e/harness/ResultsFile.h"
#include "tests/support/Environment.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

namespace e2e
{
namespace
{

const std::string WINDOWS_DIR = DRAWDRILL_WINDOWS_PROGRAM_DIR;
const std::string LASERDOT = WINDOWS_DIR + "/../tools/laserdot.exe";

bool windowsLiveRangePresent()
{
    std::error_code error;
    return !WINDOWS_DIR.empty() && std::string(DRAWDRILL_WINE).size() > 0 &&
           std::filesystem::exists(WINDOWS_DIR + "/drawcam.exe", error) &&
           std::filesystem::exists(LASERDOT, error);
}

constexpr int WineStartTimeoutMs = 60000;
constexpr int WineStepTimeoutMs = 30000;

class WindowsLiveRangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!windowsLiveRangePresent())
            GTEST_SKIP() << "no Windows camera process and laserdot given (DRAWDRILL_WINDOWS_PROGRAM_DIR)";
        ProgramBuild build;
        build.folder = WINDOWS_DIR;
        build.executable = "drawdrill.exe";
        build.camsim = WINDOWS_DIR + "/camsim.exe";
        build.launcher = {DRAWDRILL_WINE};
        installation = std::make_unique<Installation>(build);
        ASSERT_TRUE(installation->ready());
        ASSERT_TRUE(display.running());
        ASSERT_TRUE(makeWinePrefix(installation->path("wine"), display)) << "Wine could not make its prefix";
        program = std::make_unique<Program>(*installation, display, "drawdrill-e2e-winlive");
    }

    void TearDown() override
    {
        if (HasFailure() && program)
            ADD_FAILURE() << program->failureReport();
        camera.reset();
        program.reset();
        if (installation)
            display.run({"wineserver", "-k"});
    }

    std::unique_ptr<Installation> installation;
    testsupport::Xvfb display;
    std::unique_ptr<Program> program;
    std::unique_ptr<os::ChildProcess> camera;
};

TEST_F(WindowsLiveRangeTest, ASpotOnTheTargetIsAHitTimedFromTheScreen)
{
    installation->writeOptions(1, false, 0.0f, 0.0f, 6.0f);
    ASSERT_TRUE(program->start({"TestMode"}));
    ASSERT_GE(program->waitForTrace("screen MainMenu", WineStartTimeoutMs), 0)
        << "the title screen never came";
    ASSERT_TRUE(program->findWindow(WineStepTimeoutMs));

    // The grab sees the desktop; the window's client area stands at its
    // place on it, one to one.
    std::ostringstream calibration;
    calibration << "[Calibration]\r\nWindowWidth=1280\r\nWindowHeight=720\r\nH11=1\r\nH12=0\r\nH13="
                << -program->windowX() << "\r\nH21=0\r\nH22=1\r\nH23=" << -program->windowY()
                << "\r\nH31=0\r\nH32=0\r\nH33=1\r\n";
    ASSERT_TRUE(installation->write(installation->path("Calibration.ini"), calibration.str()));
    camera = os::ChildProcess::start({DRAWDRILL_WINE, WINDOWS_DIR + "/drawcam.exe", "--capture",
                                      "gdigrab:desktop", "--fps", "30", "--window", "1280x720",
                                      "--calibration", onDriveZ(installation->path("Calibration.ini")),
                                      "--name", program->shmName(), "--laser", "red"});
    ASSERT_NE(camera, nullptr);
    // The camera is watching once it has said where its frames come from.
    std::string line, said;
    while (said.find("source ") == std::string::npos && camera->readLine(line, WineStartTimeoutMs))
        said += line + "\n";
    ASSERT_NE(said.find("source "), std::string::npos) << said;

    const Layout title(installation->programDir(), "MainMenu.xml");
    const size_t before = program->trace().size();
    ASSERT_TRUE(program->clickCentre(title.control("Start")));
    const int shooting = program->waitForTrace("phase Shooting", 5000 + WineStepTimeoutMs, before);
    ASSERT_GE(shooting, 0) << "the targets never turned";

    // The scoring rows of the one target (canvas 640, a fifth down its picture).
    const float height = 0.5633803f * 610.0f;
    const int y = static_cast<int>(700.0f - height + 0.2f * height);
    // Beside the program, where the runtime DLLs it needs are.
    const std::string laserdot = installation->programPath("laserdot.exe");
    std::filesystem::copy_file(LASERDOT, laserdot, std::filesystem::copy_options::overwrite_existing);
    std::string spotOutput;
    ASSERT_EQ(runProgram({DRAWDRILL_WINE, laserdot, "--radius", "7", "--ms", "150",
                          std::to_string(program->windowX() + 640) + "," +
                              std::to_string(program->windowY() + y) + ",600"},
                         WineStepTimeoutMs, &spotOutput),
              0)
        << spotOutput;
    long long on = 0, off = 0;
    int n = 0, sx = 0, sy = 0;
    ASSERT_EQ(std::sscanf(spotOutput.c_str(), "spot %d x=%d y=%d on=%lld off=%lld", &n, &sx, &sy, &on, &off),
              5)
        << spotOutput;

    const int time1 = program->waitForTrace("time 1 ", WineStepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(time1, 0) << "the spot did not score";
    ASSERT_GE(program->waitForTrace("results", WineStepTimeoutMs, static_cast<size_t>(shooting)), 0);
    const std::vector<std::vector<std::string>> rows = resultRows(*installation);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string>& header = rows[0];
    const std::vector<std::string>& row = rows[1];
    auto column = [&](const std::string& name)
    {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i].rfind(name, 0) == 0)
                return row.at(i);
        ADD_FAILURE() << "no column " << name;
        return std::string();
    };
    EXPECT_EQ(column("Outcome"), "hit");
    const std::string turnOn = column("Turn-on stamp");
    ASSERT_FALSE(turnOn.empty());
    // Under Wine the counter runs at 10 MHz; the record's stamps are in
    // nanoseconds where its header says so, in counter ticks otherwise.
    bool nanoseconds = false;
    for (const std::string& name : header)
        nanoseconds = nanoseconds || name == "Turn-on stamp (ns)";
    const double turnOnTicks = nanoseconds ? std::stod(turnOn) / 100.0 : std::stod(turnOn);
    const double expectedSeconds = (static_cast<double>(on) - turnOnTicks) / 1e7;
    const double recorded =
        parseSeconds(words(program->trace()[static_cast<size_t>(time1)].event).at(2)) / 1000.0;
    EXPECT_NEAR(recorded, expectedSeconds, 1.0 / 30 + 0.005)
        << "spot on screen at " << on << ", turn-on " << turnOn;
}

} // namespace
} // namespace e2e
