// The program among the range's files: a broken installation (a layout that
// is missing or unreadable ends the run cleanly with status 1 and a log
// naming the file), the launcher started
// again at the end and its fall-backs, and the updater started at the first
// frame unless the range switches it off. The range's other programs are
// copies of the recorder, which notes how it was started.

#include "tests/e2e/harness/E2EFixture.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace e2e
{
namespace
{

// Waits (bounded) for a recorder copy's log; empty when it never came.
std::string recorderLog(const Installation& installation, const std::string& program, int timeoutMs)
{
    const std::string log = program + ".log";
    for (int waited = 0;; waited += 50)
    {
        if (installation.exists(log))
        {
            // The recorder writes its few lines at once and ends; give it
            // the moment to finish them.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return installation.read(log);
        }
        if (waited >= timeoutMs)
            return std::string();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// ------------------------------------------------------ broken installation

struct BrokenLayoutCase
{
    const char* name;
    const char* file;     // below UI/
    const char* contents; // nullptr: the file is removed
    const char* detail;   // the layout's own message: the file and why
    const char* message;  // the screen's own message
};

class BrokenLayoutTest : public ProgramTest, public ::testing::WithParamInterface<BrokenLayoutCase>
{
};

TEST_P(BrokenLayoutTest, IsLoggedAndTheProgramEndsCleanlyAfterOneFrame)
{
    const BrokenLayoutCase& c = GetParam();
    const std::string layout = installation.programPath(std::string("UI/") + c.file);
    if (c.contents == nullptr)
    {
        ASSERT_EQ(std::remove(layout.c_str()), 0);
    }
    else
    {
        ASSERT_TRUE(installation.write(layout, c.contents));
    }

    ASSERT_TRUE(program->start());
    EXPECT_EQ(program->wait(StartTimeoutMs), 1) << "a broken layout is a failed start: status 1";
    EXPECT_LT(program->findTrace("screen "), 0) << "a screen was shown without its layouts";
    EXPECT_GE(program->findTrace("quit"), 0);

    const std::string log = installation.read(installation.programPath("Log.html"));
    const std::string expected[] = {"Logging started",
                                    std::string("Error: ") + c.detail,
                                    std::string("Error: ") + c.message,
                                    "Error: Unable to create screens",
                                    "Error: Unable to create game play",
                                    "Logging ended"};
    size_t at = 0;
    for (const std::string& piece : expected)
    {
        const size_t found = log.find(piece, at);
        EXPECT_NE(found, std::string::npos) << "Log.html lacks \"" << piece << "\" in its place:\n" << log;
        if (found != std::string::npos)
            at = found + piece.size();
    }
    EXPECT_EQ(log.compare(0, 6, "<HTML>"), 0) << log;
    EXPECT_NE(program->standardError().find(std::string("drawdrill cannot start: ") + c.detail),
              std::string::npos)
        << program->standardError();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLayoutTest,
    ::testing::Values(BrokenLayoutCase{"MissingResults", "ResultsMenu.xml", nullptr,
                                       "Unable to load layout UI/ResultsMenu.xml: it does not exist",
                                       "Unable to load results menu"},
                      BrokenLayoutCase{"UnreadableTitle", "MainMenu.xml", "<MainMenu><Button>",
                                       "Unable to load layout UI/MainMenu.xml: Error=XML_ERROR_",
                                       "Unable to load title menu"},
                      BrokenLayoutCase{"MissingTargets", "TargetMenu.xml", nullptr,
                                       "Unable to load layout UI/TargetMenu.xml: it does not exist",
                                       "Unable to load targets menu"}),
    [](const ::testing::TestParamInfo<BrokenLayoutCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- launcher

// Paths below the test's root. The program folder is Range/Games/Drawdrill,
// so "../../Menu.exe" is Range/Menu.exe and the Launcher.ini places are
// Settings/ (three up), Range/Settings/ (two up) and Range/Games/Settings/.
const char* const ThreeUp = "Settings/Launcher.ini";
const char* const TwoUp = "Range/Settings/Launcher.ini";
const char* const OneUp = "Range/Games/Settings/Launcher.ini";
const char* const Launcher = "Launcher/Launcher.exe";
const char* const Other = "Other/Other.exe";
const char* const Menu = "Range/Menu.exe";
const char* const QuellwoodMenu = "Range/Quellwood/Menu.exe";

struct LaunchFile
{
    const char* where;
    const char* names;        // a program below the root, nullptr: empty file
    const char* trailer = ""; // written after the path
};

struct LauncherCase
{
    const char* name;
    bool launcherFlag;
    std::vector<LaunchFile> files;
    std::vector<const char*> programs; // recorder copies installed
    const char* expected;              // nullptr: nothing may start
};

class LauncherTest : public ProgramTest, public ::testing::WithParamInterface<LauncherCase>
{
};

TEST_P(LauncherTest, StartsTheProgramItShould)
{
    const LauncherCase& c = GetParam();
    for (const char* program : c.programs)
        ASSERT_TRUE(installation.installRecorder(installation.path(program)));
    for (const LaunchFile& file : c.files)
        ASSERT_TRUE(installation.write(
            installation.path(file.where),
            (file.names != nullptr ? installation.path(file.names) : std::string()) + file.trailer));

    std::vector<std::string> arguments = {"TestMode"};
    if (c.launcherFlag)
        arguments.push_back("Launcher");
    ASSERT_NO_FATAL_FAILURE(startToMenu(arguments));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());

    if (c.expected != nullptr)
    {
        const std::string started = installation.path(c.expected);
        const std::string log = recorderLog(installation, started, StepTimeoutMs);
        ASSERT_FALSE(log.empty()) << c.expected << " was not started";
        EXPECT_EQ(log, "started\ncwd " + folderOf(started) + "\n")
            << "started more than once or with arguments";
    }
    else
    {
        // Nothing to wait for; give a wrongly started program the time to
        // show itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    for (const char* program : c.programs)
    {
        if (c.expected == nullptr || std::string(program) != c.expected)
        {
            EXPECT_FALSE(installation.exists(installation.path(program) + ".log"))
                << program << " was started";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherTest,
    ::testing::Values(
        LauncherCase{"ThreeLevelsUpComesFirst",
                     true,
                     {{ThreeUp, Launcher}, {TwoUp, Other}, {OneUp, Other}},
                     {Launcher, Other, Menu},
                     Launcher},
        LauncherCase{
            "TwoLevelsUp", true, {{TwoUp, Launcher}, {OneUp, Other}}, {Launcher, Other, Menu}, Launcher},
        LauncherCase{"OneLevelUp", true, {{OneUp, Launcher}}, {Launcher, Menu}, Launcher},
        LauncherCase{"EmptyFileFallsBackToTheMenu", true, {{ThreeUp, nullptr}}, {Launcher, Menu}, Menu},
        // The whole content is the path, line end included: nothing is trimmed.
        LauncherCase{"ALineEndIsPartOfThePath", true, {{ThreeUp, Launcher, "\r\n"}}, {Launcher, Menu}, Menu},
        LauncherCase{
            "MissingProgramFallsBackToTheMenu", true, {{ThreeUp, "Nowhere/Launcher.exe"}}, {Menu}, Menu},
        LauncherCase{"NoFileAndNoMenuTakesTheRangeMenu", true, {}, {QuellwoodMenu}, QuellwoodMenu},
        LauncherCase{"WithoutTheFlagNothingStarts", false, {{ThreeUp, Launcher}}, {Launcher, Menu}, nullptr}),
    [](const ::testing::TestParamInfo<LauncherCase>& info) { return std::string(info.param.name); });

// ----------------------------------------------------------------- updater

struct UpdaterCase
{
    const char* name;
    const char* rangeSettings; // Range/Settings/Settings.ini, nullptr: none
    bool started;
};

class UpdaterTest : public ProgramTest, public ::testing::WithParamInterface<UpdaterCase>
{
};

TEST_P(UpdaterTest, StartsWithQuietUnlessTheRangeDisablesUpdates)
{
    const UpdaterCase& c = GetParam();
    const std::string updater = installation.programPath("Updater.exe");
    ASSERT_TRUE(installation.installRecorder(updater));
    if (c.rangeSettings != nullptr)
    {
        ASSERT_TRUE(installation.write(installation.path("Range/Settings/Settings.ini"), c.rangeSettings));
    }

    ASSERT_NO_FATAL_FAILURE(startToMenu());
    if (c.started)
    {
        // Started at the first frame, while the program runs on.
        const std::string log = recorderLog(installation, updater, StepTimeoutMs);
        EXPECT_EQ(log, "started\ncwd " + installation.programDir() + "\narg -quiet\n");
        EXPECT_TRUE(program->running());
    }
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    if (!c.started)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_FALSE(installation.exists(updater + ".log")) << "the updater was started";
    }
    else
    {
        EXPECT_EQ(installation.read(updater + ".log"),
                  "started\ncwd " + installation.programDir() + "\narg -quiet\n")
            << "the updater was started more than once";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdaterTest,
                         ::testing::Values(UpdaterCase{"NoRangeSettings", nullptr, true},
                                           UpdaterCase{"UpdatesEnabled", "disableUpdates = false\n", true},
                                           UpdaterCase{"UpdatesDisabled", "disableUpdates = true\n", false}),
                         [](const ::testing::TestParamInfo<UpdaterCase>& info)
                         { return std::string(info.param.name); });

// ------------------------------------------------------ range settings

class RangeSettingsTest : public ProgramTest
{
};

TEST_F(RangeSettingsTest, ComeFromTheStartDirectoryAndTheUpdaterSwitchFromTheProgramFolder)
{
    const Layout title(installation.programDir(), "MainMenu.xml");
    const Rect start = title.control("Start");
    auto startButton = [&](const Image& image)
    {
        return image.crop(program->toWindowX(start.x), program->toWindowY(start.y),
                          program->toWindowX(start.width), program->toWindowY(start.height));
    };

    // The title screen in the default language, for comparison.
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_TRUE(program->settleFrames());
    const Image english = program->screenshot();
    ASSERT_FALSE(english.empty());
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());

    // Started from <root>/Elsewhere/Here, "../../Settings/Settings.ini" is
    // <root>/Settings/Settings.ini; seen from the program folder the same
    // path names Range/Settings/Settings.ini, which does not exist, so the
    // switch against updates written here does not hold.
    const std::string startDirectory = installation.path("Elsewhere/Here");
    ASSERT_TRUE(installation.write(startDirectory + "/placeholder", ""));
    ASSERT_TRUE(installation.write(installation.path("Settings/Settings.ini"),
                                   "language = German\ndisableUpdates = true\n"));
    const std::string updater = installation.programPath("Updater.exe");
    ASSERT_TRUE(installation.installRecorder(updater));

    const size_t before = program->trace().size();
    ASSERT_TRUE(program->start({"TestMode"}, startDirectory));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StartTimeoutMs, before), 0);
    ASSERT_TRUE(program->findWindow());
    ASSERT_TRUE(program->settleFrames());
    const Image german = program->screenshot();
    ASSERT_FALSE(german.empty());
    EXPECT_NE(startButton(german), startButton(english)) << "the Start button does not read in German";
    EXPECT_EQ(recorderLog(installation, updater, StepTimeoutMs),
              "started\ncwd " + installation.programDir() + "\narg -quiet\n");
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(RangeSettingsTest, AReportWhileTheyAreReadLandsInTheProgramsLogOnly)
{
    // Read from the start directory, before the program moves to its own
    // folder, where its Log.html belongs.
    const std::string startDirectory = installation.path("Elsewhere/Here");
    ASSERT_TRUE(installation.write(startDirectory + "/placeholder", ""));
    ASSERT_TRUE(installation.write(installation.path("Settings/Settings.ini"), "shotDelay = soon\n"));

    ASSERT_TRUE(program->start({"TestMode"}, startDirectory));
    ASSERT_GE(program->waitForTrace("screen MainMenu", StartTimeoutMs), 0);
    ASSERT_TRUE(program->findWindow());
    // On the disk already while the program runs, not only at its end.
    const std::string running = installation.read(installation.programPath("Log.html"));
    EXPECT_NE(running.find("Error: GetReal: Error invalid stod argument"), std::string::npos) << running;
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());

    EXPECT_FALSE(installation.exists(startDirectory + "/Log.html"));
    const std::string log = installation.read(installation.programPath("Log.html"));
    EXPECT_NE(log.find("Error: GetReal: Error invalid stod argument"), std::string::npos) << log;
    EXPECT_NE(log.find("Logging ended"), std::string::npos) << log;
}

} // namespace
} // namespace e2e
