// The start-up and shut-down steps with real folders and real programs: the
// launcher and updater stand-ins are small programs installed by the test
// that record their arguments and working directory in a marker file, so a
// start is seen only when the program really ran.

#include "app/Startup.h"
#include "framework/PlatformDesktop.h"
#include "framework/Properties.h"
#include "tests/support/StandIn.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace
{

fs::path makeScratchFolder()
{
    std::random_device random;
    for (;;)
    {
        const fs::path folder = fs::temp_directory_path() / ("drawdrill-startup-" + std::to_string(random()) +
                                                             "-" + std::to_string(random()));
        if (fs::create_directories(folder))
            return fs::canonical(folder);
    }
}

using testsupport::readFile;
using testsupport::writeFile;

// The launcher and updater stand-ins record their working directory and
// arguments (tests/support/StandIn.h).
void writeStandIn(const fs::path& path)
{
    ASSERT_TRUE(testsupport::writeStandIn(path)) << path;
}

fs::path markerOf(const fs::path& program)
{
    return testsupport::standInRecord(program);
}

// The marker's text once the stand-in has run; empty when it did not run
// within the wait.
std::string waitForRun(const fs::path& program, int timeoutMs = 10000)
{
    return testsupport::waitForStandIn(program, timeoutMs);
}

// A scratch tree root/a/b/c with the working directory in c, so the
// launcher's places "../../../Settings", "../../Settings" and "../Settings"
// are root/Settings, root/a/Settings and root/a/b/Settings.
class FolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        root_ = makeScratchFolder();
        cwd_ = root_ / "a" / "b" / "c";
        fs::create_directories(cwd_);
        fs::current_path(cwd_);
    }

    void TearDown() override
    {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path previous_;
    fs::path root_;
    fs::path cwd_;
};

TEST(StartFlags, WholeCaseSensitiveWordsSetFlagsThatStaySet)
{
    const struct
    {
        const char* line;
        unsigned flags;
    } cases[] = {
        {"", 0},
        {"Launcher TestMode", StartFlagLauncher | StartFlagTestMode},
        {"   TestMode     Launcher  ", StartFlagLauncher | StartFlagTestMode},
        {"launcher testmode", 0},
        {"TestModeLauncher", 0},
        {"-TestMode", 0},
        {"x TestMode y", StartFlagTestMode},
        {"Launcher", StartFlagLauncher},
    };
    for (const auto& c : cases)
    {
        clearStartFlags();
        EXPECT_EQ(parseStartFlags(c.line), c.flags) << "\"" << c.line << "\"";
        EXPECT_EQ(startFlags(), c.flags);
    }
    clearStartFlags();
    parseStartFlags("TestMode");
    EXPECT_EQ(parseStartFlags("Other"), static_cast<unsigned>(StartFlagTestMode))
        << "flags are never cleared";
    clearStartFlags();

    char program[] = "drawdrill";
    char first[] = "TestMode";
    char second[] = "Launcher";
    char* argv[] = {program, first, second};
    EXPECT_EQ(joinCommandLine(3, argv), "TestMode Launcher");
    EXPECT_EQ(joinCommandLine(1, argv), "");
}

TEST_F(FolderTest, WindowGeometryFollowsTestModeAndBorderfix)
{
    const struct
    {
        const char* config;
        unsigned flags;
        int x, y, screenWidth, screenHeight;
        const char* width;
        const char* height;
    } cases[] = {
        {"window\n{\n title = Drill\n borderfix = true\n}\n", 0, 0, 0, 1920, 1080, "1922", "1082"},
        {"window\n{\n title = Drill\n}\n", 0, 0, 0, 1920, 1080, "1920", "1080"},
        {"window\n{\n title = Drill\n borderfix = true\n}\n", StartFlagTestMode, 1920, 0, 2560, 1440, "1280",
         "720"},
        {"window\n{\n title = Drill\n width = 10\n}\n", StartFlagTestMode, -1280, 0, 1280, 1024, "1280",
         "720"},
    };
    for (const auto& c : cases)
    {
        writeFile(cwd_ / "game.config", c.config);
        engine::Properties* config = engine::Properties::create("game.config");
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(writeWindowGeometry(config, c.flags, c.x, c.y, c.screenWidth, c.screenHeight), "Drill");
        engine::Properties* window = config->findNamespace("window", true, true);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->getText("width"), c.width) << c.config;
        EXPECT_STREQ(window->getText("height"), c.height) << c.config;
        EXPECT_EQ(window->getInt("x"), c.x);
        EXPECT_EQ(window->getInt("y"), c.y);
        EXPECT_EQ(window->getInt("screenWidth"), c.screenWidth);
        EXPECT_EQ(window->getInt("screenHeight"), c.screenHeight);
        delete config;
    }

    writeFile(cwd_ / "game.config", "graphics\n{\n}\n");
    engine::Properties* config = engine::Properties::create("game.config");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(writeWindowGeometry(config, 0, 0, 0, 1920, 1080), "");
    EXPECT_EQ(config->findNamespace("window", true, true), nullptr) << "no window namespace is made up";
    delete config;
    EXPECT_EQ(writeWindowGeometry(nullptr, 0, 0, 0, 1920, 1080), "");
}

TEST_F(FolderTest, WorkingDirectoryBecomesTheProgramsFolder)
{
    ASSERT_TRUE(setWorkingDirectory());
    EXPECT_EQ(fs::current_path(), fs::canonical(fs::path(DRAWDRILL_BINARY_DIR) / "tests"));
}

TEST_F(FolderTest, LaunchProgramStartsByArgumentVectorInTheProgramsFolder)
{
    const fs::path program = root_ / "bin" / "tool";
    writeStandIn(program);
    fs::create_directories(root_ / "elsewhere");

    EXPECT_FALSE(launchProgram("", "", ""));
    EXPECT_FALSE(launchProgram("../../../bin/missing", "", ""));

    // Relative to the working directory; words split at blanks, a quote is
    // just a character and nothing is expanded.
    ASSERT_TRUE(launchProgram("../../../bin/tool", "-quiet  'a b' $HOME", ""));
    const std::string ran = waitForRun(program);
    ASSERT_FALSE(ran.empty()) << "the program did not run";
    EXPECT_EQ(ran, (root_ / "bin").string() + "\n-quiet 'a b' $HOME\n");

    fs::remove(markerOf(program));
    ASSERT_TRUE(launchProgram(program.string(), "", (root_ / "elsewhere").string()));
    EXPECT_EQ(waitForRun(program), (root_ / "elsewhere").string() + "\n\n")
        << "a given working directory wins";
}

TEST_F(FolderTest, ReturnToLauncherFindsLauncherIniAndFallsBack)
{
    const fs::path launcher = root_ / "range" / "Launcher";
    const fs::path menu = root_ / "a" / "Menu.exe";
    const fs::path quellwood = root_ / "a" / "Quellwood" / "Menu.exe";

    const struct
    {
        const char* what;
        const char* place; // Settings folder below root, nullptr for none
        std::string content;
        bool placeIsFolder;
        bool haveMenu;
        bool haveQuellwood;
        const fs::path* expected; // nullptr: nothing starts
    } cases[] = {
        {"three levels up", "Settings", launcher.string(), false, true, true, &launcher},
        {"two levels up", "a/Settings", launcher.string(), false, true, true, &launcher},
        {"one level up", "a/b/Settings", launcher.string(), false, true, true, &launcher},
        {"text up to the first NUL", "Settings", launcher.string() + std::string(1, '\0') + "junk", false,
         true, false, &launcher},
        {"a folder named Launcher.ini is passed over", "Settings", "", true, true, false, &menu},
        {"an empty file falls back to Menu.exe", "a/Settings", "", false, true, true, &menu},
        {"a file with CR LF reads short", "Settings", launcher.string() + "\r\n", false, true, true, &menu},
        {"a program that will not start", "Settings", (root_ / "missing").string(), false, true, true, &menu},
        {"the second fall-back", nullptr, "", false, false, true, &quellwood},
        {"nothing to start", nullptr, "", false, false, false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        for (const char* place : {"Settings", "a/Settings", "a/b/Settings"})
            fs::remove_all(root_ / place, ignored);
        fs::remove_all(root_ / "range", ignored);
        fs::remove(menu, ignored);
        fs::remove(markerOf(menu), ignored);
        fs::remove_all(root_ / "a" / "Quellwood", ignored);
        writeStandIn(launcher);
        if (c.haveMenu)
            writeStandIn(menu);
        if (c.haveQuellwood)
            writeStandIn(quellwood);
        if (c.place != nullptr && c.placeIsFolder)
        {
            fs::create_directories(root_ / c.place / "Launcher.ini");
            // The next place holds nothing either: the fall-back applies.
        }
        else if (c.place != nullptr)
        {
            writeFile(root_ / c.place / "Launcher.ini", c.content);
        }

        returnToLauncher();

        if (c.expected != nullptr)
        {
            const std::string ran = waitForRun(*c.expected);
            EXPECT_EQ(ran, c.expected->parent_path().string() + "\n\n") << "started in its own folder";
        }
        // Whatever was to start has started; nothing else may follow.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (const fs::path* other : {&launcher, &menu, &quellwood})
        {
            if (other != c.expected)
            {
                EXPECT_FALSE(fs::exists(markerOf(*other))) << other->string() << " must not start";
            }
        }
    }
}

TEST_F(FolderTest, UpdaterStartsQuietlyUnlessTheRangeSettingsDisableIt)
{
    const fs::path updater = cwd_ / "Updater.exe";
    const struct
    {
        const char* what;
        const char* settings; // nullptr: no file
        bool starts;
    } cases[] = {
        {"no settings file", nullptr, true},
        {"updates on", "disableUpdates = false\n", true},
        {"a file that does not parse", "disableUpdates = true\n[broken\n", true},
        {"a section's switch does not count", "[Range]\ndisableUpdates = true\n", true},
        {"updates off", "disableUpdates = true\n", false},
    };
    const fs::path settings = root_ / "Settings" / "Settings.ini";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove(settings, ignored);
        fs::remove(markerOf(updater), ignored);
        writeStandIn(updater);
        if (c.settings != nullptr)
            writeFile(settings, c.settings);

        launchUpdater("../../../Settings/Settings.ini", "");
        if (c.starts)
        {
            EXPECT_EQ(waitForRun(updater), cwd_.string() + "\n-quiet\n");
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(fs::exists(markerOf(updater)));
        }
    }

    // A folder without its separator gets one.
    const fs::path elsewhere = root_ / "updates" / "Updater.exe";
    writeStandIn(elsewhere);
    launchUpdater("", (root_ / "updates").string());
    EXPECT_EQ(waitForRun(elsewhere), (root_ / "updates").string() + "\n-quiet\n");
}

TEST(Monitors, SecondaryIsTheFirstUsableDisplayThatIsNotPrimary)
{
    using M = engine::MonitorInfo;
    const struct
    {
        const char* what;
        std::vector<M> monitors;
        bool found;
        M expected;
    } cases[] = {
        {"one display", {{0, 0, 1920, 1080, true}}, false, {}},
        {"second to the right",
         {{0, 0, 1920, 1080, true}, {1920, 0, 1280, 1024, false}},
         true,
         {1920, 0, 1280, 1024, false}},
        {"primary listed later",
         {{-1280, 0, 1280, 720, false}, {0, 0, 1920, 1080, true}},
         true,
         {-1280, 0, 1280, 720, false}},
        {"first of two others",
         {{0, 0, 800, 600, true}, {800, 0, 1024, 768, false}, {1824, 0, 640, 480, false}},
         true,
         {800, 0, 1024, 768, false}},
        {"a display without size is passed over",
         {{0, 0, 800, 600, true}, {800, 0, 0, 0, false}, {800, 0, 640, 480, false}},
         true,
         {800, 0, 640, 480, false}},
        {"no display", {}, false, {}},
    };
    for (const auto& c : cases)
    {
        int x = 7, y = 7, w = 7, h = 7;
        EXPECT_EQ(findSecondaryMonitor(c.monitors, x, y, w, h), c.found) << c.what;
        if (c.found)
        {
            EXPECT_EQ(x, c.expected.x) << c.what;
            EXPECT_EQ(y, c.expected.y) << c.what;
            EXPECT_EQ(w, c.expected.width) << c.what;
            EXPECT_EQ(h, c.expected.height) << c.what;
        }
        else
        {
            EXPECT_EQ(x + y + w + h, 28) << c.what << ": outputs unchanged";
        }
    }
}

TEST(Monitors, OneDisplayGivesThePrimaryAndNoSecondary)
{
    std::vector<engine::MonitorInfo> monitors;
    ASSERT_TRUE(engine::listMonitors(monitors)) << "run under xvfb-run";
    ASSERT_EQ(monitors.size(), 1u) << "the test display has one screen";
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(monitors[0].x, 0);
    EXPECT_EQ(monitors[0].y, 0);
#ifndef _WIN32
    // The window opens on the X connection the question used: closing it in
    // between would let a server without other clients reset under us.
    // (Windows answers without SDL.)
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the window system must stay open for the window";
#endif

    int x = 7, y = 7, w = 7, h = 7;
    EXPECT_FALSE(findSecondaryMonitor(x, y, w, h));
    EXPECT_EQ(x + y + w + h, 28) << "outputs unchanged";

    for (bool secondary : {false, true})
    {
        chooseMonitor(secondary, x, y, w, h);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(w, monitors[0].width)
            << "secondary " << secondary << ": " << x << "," << y << " " << w << "x" << h;
        EXPECT_EQ(h, monitors[0].height);
    }
}

} // namespace
