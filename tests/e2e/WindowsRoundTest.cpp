// The Windows build played end to end under Wine: drawdrill.exe TestMode
// on its own X server and Wine prefix, camsim.exe writing shots into the
// named file mapping, the options saved with CR LF line ends, a round's
// hits and times read back from the event trace, and a clean exit. The
// Windows program folder comes from the test command's Windows build
// (DRAWDRILL_WINDOWS_PROGRAM_DIR); without one the test is skipped.

#include "tests/e2e/harness/E2EFixture.h"
#include "tests/support/Environment.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace e2e
{
namespace
{

ProgramBuild windowsBuild()
{
    ProgramBuild build;
    build.folder = DRAWDRILL_WINDOWS_PROGRAM_DIR;
    build.executable = "drawdrill.exe";
    build.camsim = std::string(DRAWDRILL_WINDOWS_PROGRAM_DIR) + "/camsim.exe";
    build.launcher = {DRAWDRILL_WINE};
    return build;
}

bool windowsBuildPresent()
{
    std::error_code error;
    return std::string(DRAWDRILL_WINDOWS_PROGRAM_DIR).size() > 0 && std::string(DRAWDRILL_WINE).size() > 0 &&
           std::filesystem::exists(std::string(DRAWDRILL_WINDOWS_PROGRAM_DIR) + "/drawdrill.exe", error);
}

// Wine startup and a software-rendered frame loop inside it are slower
// than the native program; these bound one step there.
constexpr int WineStartTimeoutMs = 60000;
constexpr int WineStepTimeoutMs = 30000;

class WindowsRoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!windowsBuildPresent())
            GTEST_SKIP() << "no Windows build given (DRAWDRILL_WINDOWS_PROGRAM_DIR)";
        installation = std::make_unique<Installation>(windowsBuild());
        ASSERT_TRUE(installation->ready()) << "the Windows program folder could not be copied";
        ASSERT_TRUE(display.running()) << "Xvfb did not start";
        // A prefix of this test's own, so nothing of another run (a mapping,
        // a registry key, a server) is seen.
        ASSERT_TRUE(testsupport::setEnvironment("WINEPREFIX", installation->path("wine")));
        testsupport::setEnvironment("WINEDEBUG", "-all");
        testsupport::setEnvironment("WINEDLLOVERRIDES", "mscoree,mshtml=");
        testsupport::setEnvironment("WINEARCH", "win64");
        // A fatal failure would wait in a message box nobody closes.
        testsupport::setEnvironment("DRAWDRILL_NO_DIALOG", "1");
        ASSERT_EQ(display.run({"wineboot", "-i"}), 0) << "Wine could not make its prefix";
        program = std::make_unique<Program>(*installation, display, "drawdrill-e2e-windows");
    }

    void TearDown() override
    {
        if (HasFailure() && program)
        {
            std::string trace;
            for (const TraceLine& line : program->trace())
                trace += std::to_string(line.ms) + " " + line.event + "\n";
            ADD_FAILURE() << "installation " << installation->root() << "\ntrace:\n"
                          << trace << "program output:\n"
                          << program->standardError();
        }
        program.reset();
        if (installation)
            display.run({"wineserver", "-k"});
    }

    CamsimResult shoot(const std::vector<std::string>& arguments)
    {
        return program->camsim(arguments, WineStepTimeoutMs);
    }

    std::unique_ptr<Installation> installation;
    testsupport::Xvfb display;
    std::unique_ptr<Program> program;
};

std::string at(const Rect& rect)
{
    return std::to_string(static_cast<int>(rect.centreX())) + "," +
           std::to_string(static_cast<int>(rect.centreY()));
}

TEST_F(WindowsRoundTest, OptionsSavedWithCrLfThenARoundOfTwoHitsIsTimedAndTheProgramEndsWithZero)
{
    installation->writeOptions(1, false, 0.0f, 0.0f, 6.0f);
    ASSERT_TRUE(program->start({"TestMode"}));
    ASSERT_GE(program->waitForTrace("screen MainMenu", WineStartTimeoutMs), 0)
        << "the title screen never came";
    ASSERT_TRUE(program->findWindow(WineStepTimeoutMs)) << "no window titled Drawdrill";

    // Two shooters set on the options screen, saved on leaving it. The
    // camera's shot (through the named mapping) opens it, as a click.
    const Layout title(installation->programDir(), "MainMenu.xml");
    const Layout options(installation->programDir(), "OptionsMenu.xml");
    ASSERT_EQ(shoot({at(title.control("Options"))}).status, 0);
    const int shown = program->waitForTrace("screen OptionsMenu", WineStepTimeoutMs);
    ASSERT_GE(shown, 0) << "the camera's shot on Options did not open the options screen";
    ASSERT_TRUE(program->clickCentre(options.control("IncreaseShooters")));
    ASSERT_TRUE(program->clickCentre(options.control("Back")));
    ASSERT_GE(program->waitForTrace("options saved", WineStepTimeoutMs, static_cast<size_t>(shown)), 0);
    ASSERT_GE(program->waitForTrace("screen MainMenu", WineStepTimeoutMs, static_cast<size_t>(shown)), 0);
    const std::string saved = installation->read(installation->programPath("Options/Options.ini"));
    EXPECT_NE(saved.find("[Options]\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Shooters = 2\r\n"), std::string::npos) << saved;
    size_t bareLineFeeds = 0;
    for (size_t i = 0; i < saved.size(); ++i)
        bareLineFeeds += saved[i] == '\n' && (i == 0 || saved[i - 1] != '\r') ? 1 : 0;
    EXPECT_EQ(bareLineFeeds, 0u) << "every line of the file ends in CR LF";

    // The round: the second target hit 700 ms after the first (a shot's
    // delay counts from the shot before it).
    const size_t before = program->trace().size();
    ASSERT_TRUE(program->clickCentre(title.control("Start")));
    const int shooting = program->waitForTrace("phase Shooting", 5000 + WineStepTimeoutMs, before);
    ASSERT_GE(shooting, 0) << "the targets never turned";
    // Scoring points: each target's centre column, a fifth of the way down
    // its picture (default placement, two slots of 640 pixels).
    const float height = 0.5633803f * 610.0f;
    const int y = static_cast<int>(700.0f - height + 0.2f * height);
    const CamsimResult shots =
        shoot({"320," + std::to_string(y) + ",400", "960," + std::to_string(y) + ",700"});
    ASSERT_EQ(shots.status, 0) << shots.output;
    ASSERT_EQ(shots.shots.size(), 2u) << shots.output;

    const int resultsAt = program->waitForTrace("results", WineStepTimeoutMs, static_cast<size_t>(shooting));
    ASSERT_GE(resultsAt, 0) << "no result screen after both targets were hit";
    const std::vector<TraceLine> trace = program->trace();
    ASSERT_GE(program->findTrace("shot camera 320 " + std::to_string(y) + " hit 1"), 0);
    ASSERT_GE(program->findTrace("shot camera 960 " + std::to_string(y) + " hit 2"), 0);
    const int time1 = program->findTrace("time 1 ", static_cast<size_t>(shooting));
    const int time2 = program->findTrace("time 2 ", static_cast<size_t>(shooting));
    ASSERT_GE(time1, 0);
    ASSERT_GE(time2, 0);
    const double t1 = parseSeconds(words(trace[time1].event).at(2)) / 1000.0;
    const double t2 = parseSeconds(words(trace[time2].event).at(2)) / 1000.0;
    // The times come from the camera's counter stamps divided by the
    // counter's own frequency (10 MHz under Wine): the shots were written
    // 700 ms apart, and a wrong divisor would scale that span a hundredfold.
    EXPECT_GT(t1, 0.0);
    EXPECT_LT(t1, 5.0);
    EXPECT_NEAR(t2 - t1, 0.7, 0.15) << "times " << t1 << " and " << t2;
    const std::vector<std::string> results = words(trace[resultsAt].event);
    ASSERT_EQ(results.size(), 6u) << trace[resultsAt].event;
    EXPECT_EQ(results[1], words(trace[time1].event).at(2));
    EXPECT_EQ(results[2], words(trace[time2].event).at(2));
    EXPECT_EQ(results[3], "-");

    // Leaving: "Exit" to the title screen, "Back" ends the program.
    const Layout resultsLayout(installation->programDir(), "ResultsMenu.xml");
    const size_t beforeExit = program->trace().size();
    ASSERT_TRUE(program->clickCentre(resultsLayout.control("Exit")));
    ASSERT_GE(program->waitForTrace("screen MainMenu", WineStepTimeoutMs, beforeExit), 0);
    ASSERT_TRUE(program->clickCentre(title.control("Back")));
    EXPECT_EQ(program->wait(WineStepTimeoutMs), 0) << "drawdrill.exe did not end with status 0";
    EXPECT_GE(program->findTrace("quit"), 0);
}

// A range PC's failures, which a window program can show nowhere but in a
// message box (left out here) and Log.html: no sound device, and a picture
// the drill needs missing. Either ends drawdrill.exe with a non-zero status
// before any screen, and Log.html, written beside the program, says why.
struct WindowsFatalCase
{
    const char* name;
    const char* removed;      // below the program folder, or nullptr
    const char* soundDrivers; // ALSOFT_DRIVERS, or nullptr for the null output
    const char* logged;
};

class WindowsFatalTest : public WindowsRoundTest, public ::testing::WithParamInterface<WindowsFatalCase>
{
};

TEST_P(WindowsFatalTest, EndsWithANonZeroStatusAndLogHtmlSaysWhy)
{
    const WindowsFatalCase& c = GetParam();
    if (c.removed != nullptr)
    {
        ASSERT_TRUE(std::filesystem::remove(installation->programPath(c.removed)));
    }
    if (c.soundDrivers != nullptr)
        program->setEnvironment("ALSOFT_DRIVERS", c.soundDrivers);
    ASSERT_TRUE(program->start({"TestMode"}));
    const int status = program->wait(WineStartTimeoutMs);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1000) << "drawdrill.exe is still running";
    EXPECT_LT(program->findTrace("screen "), 0) << "a screen came up";
    EXPECT_GE(program->findTrace("fatal "), 0) << "the fatal path was not taken";
    const std::string log = installation->read(installation->programPath("Log.html"));
    EXPECT_NE(log.find(std::string("Error: ") + c.logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsFatalTest,
    ::testing::Values(WindowsFatalCase{"NoSoundDevice", nullptr, "nonexistent",
                                       "engine::AudioController::initialize -- Unable to open OpenAL device"},
                      WindowsFatalCase{"MissingBackground", "res/Textures/Background.png", nullptr,
                                       "engine::Image::create -- Failed to open image file "
                                       "'res/Textures/Background.png'."}),
    [](const ::testing::TestParamInfo<WindowsFatalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
