// The built program, run as the range runs it: started in its own folder
// with "TestMode Launcher", driven through the real shot ring by the camera
// simulator, watched through its event trace. It runs from a copy in a
// scratch installation (the installed data linked in, small stand-in menus
// so the buttons are where the test expects them), so its Log.html, options
// and launcher return stay out of the build's program folder.

#include "os/Process.h"
#include "os/SharedMemory.h"
#include "tests/support/FileLinks.h"
#include "tests/support/Leftovers.h"
#include "tests/support/StandIn.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const char* const layouts[][2] = {
    {"MainMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Button><Name>Start</Name><X>540</X><Y>270</Y><Text>Start</Text><Enabled>true</Enabled></Button>"
     "<Button><Name>Back</Name><X>540</X><Y>600</Y><Text>Quit</Text><Enabled>true</Enabled></Button>"
     "<Button><Name>QuitYes</Name><X>900</X><Y>100</Y><Text>Yes</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
    {"OptionsMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Edit><Name>Shooters</Name><X>600</X><Y>300</Y><Enabled>true</Enabled></Edit>"
     "<Edit><Name>DelayOffset</Name><X>200</X><Y>300</Y><Enabled>true</Enabled></Edit>"
     "<Button><Name>Back</Name><X>540</X><Y>600</Y><Text>Back</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
    {"TargetMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Button><Name>Apply</Name><X>400</X><Y>600</Y><Text>Apply</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
    {"ResultsMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Button><Name>Exit</Name><X>700</X><Y>600</Y><Text>Exit</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
    {"PracticeResultsMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Button><Name>Exit</Name><X>700</X><Y>600</Y><Text>Exit</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
};

using testsupport::readFile;
using testsupport::writeFile;

const char* const programName = "drawdrill" DRAWDRILL_EXE_SUFFIX;

// The events of the trace, without their time stamps.
std::vector<std::string> traceEvents(const fs::path& trace)
{
    std::ifstream in(trace);
    std::vector<std::string> events;
    std::string line;
    while (std::getline(in, line))
    {
        const std::string::size_type blank = line.find(' ');
        events.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    return events;
}

bool contains(const std::vector<std::string>& events, const std::string& event)
{
    for (const std::string& e : events)
    {
        if (e == event)
            return true;
    }
    return false;
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::sweepLeftovers(testsupport::programTestKinds());
        const std::string tag = testsupport::leftoverName("program-test");
        root_ = fs::temp_directory_path() / tag;
        shmName_ = "/" + tag;
        program_ = root_ / "a" / "b" / "prog";
        fs::create_directories(program_ / "UI");

        const fs::path installed = DRAWDRILL_PROGRAM_DIR;
        ASSERT_TRUE(fs::exists(installed / programName)) << "build the program first";
        // A copy: the program finds its folder through its own file. The
        // libraries it loads from its folder (on Windows) go with it.
        fs::copy_file(installed / programName, program_ / programName);
        for (const fs::directory_entry& entry : fs::directory_iterator(installed))
        {
            if (entry.path().extension() == ".dll")
                fs::copy_file(entry.path(), program_ / entry.path().filename());
        }
        for (const char* name : {"res", "Actions", "game.config"})
            testsupport::linkOrCopy(installed / name, program_ / name);
        for (const fs::directory_entry& entry : fs::directory_iterator(installed / "UI"))
        {
            if (entry.path().extension() != ".xml" ||
                entry.path().stem().string().find("Menu") == std::string::npos)
                testsupport::linkOrCopy(entry.path(), program_ / "UI" / entry.path().filename());
        }
        for (const auto& layout : layouts)
            writeFile(program_ / "UI" / layout[0], layout[1]);
        writeFile(program_ / "Translations.ini", "[English]\nStart = Start\n");

        // The range around it: settings two levels above the start folder,
        // the launcher named by Launcher.ini, which records whether the log
        // was already written when it started (tests/support/StandIn.h).
        writeFile(root_ / "a" / "Settings" / "Settings.ini", "disableUpdates = false\n");
        // The range's updater beside the program, started at the first frame.
        updater_ = program_ / "Updater.exe";
        ASSERT_TRUE(testsupport::writeStandIn(updater_));
        launcher_ = root_ / "range" / "Launcher";
        ASSERT_TRUE(testsupport::writeStandIn(launcher_, program_ / "Log.html"));
        writeFile(root_ / "a" / "Settings" / "Launcher.ini", launcher_.string());

        trace_ = root_ / "trace.txt";
        // In full while the working directory is still the build's: on
        // Windows a path from the root belongs to the current drive.
        tools_ = fs::absolute(DRAWDRILL_TOOLS_DIR);
        previous_ = fs::current_path();
        fs::current_path(program_);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        fs::remove_all(root_, ignored);
        os::SharedMemory::remove(shmName_);
    }

    std::unique_ptr<os::ChildProcess> start()
    {
        return os::ChildProcess::start(
            {(program_ / programName).string(), "TestMode", "Launcher"},
            {{"DRAWDRILL_TRACE", trace_.string()},
             {"DRAWDRILL_SHM_NAME", shmName_},
             {"ALSOFT_DRIVERS", "null"},
             {"LSAN_OPTIONS", "suppressions=" DRAWDRILL_SOURCE_DIR "/tests/support/sanitizer/lsan.supp"}});
    }

    // True once the event is in the trace, false after the wait.
    bool waitForEvent(const std::string& event, int timeoutMs = 60000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            if (contains(traceEvents(trace_), event))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // What the launcher wrote when it ran; empty when it did not run.
    std::string launcherRecord(int timeoutMs = 10000) const
    {
        return testsupport::waitForStandIn(launcher_, timeoutMs);
    }

    // The launcher's record when it ran in its own folder, without
    // arguments, the log present or absent as it started.
    std::string launcherRan(bool withLog) const
    {
        return launcher_.parent_path().string() + "\n\n" + (withLog ? "present\n" : "absent\n");
    }

    // Shoots at a window point through the shot ring, as the camera does.
    void shoot(int x, int y)
    {
        auto camsim =
            os::ChildProcess::start({(tools_ / ("camsim" DRAWDRILL_EXE_SUFFIX)).string(), "--name", shmName_,
                                     "--wait-active", std::to_string(x) + "," + std::to_string(y)});
        ASSERT_TRUE(camsim) << "the camera simulator did not start";
        EXPECT_EQ(camsim->wait(30000), 0);
    }

    fs::path root_;
    fs::path program_;
    fs::path launcher_;
    fs::path updater_;
    fs::path trace_;
    fs::path tools_;
    fs::path previous_;
    std::string shmName_;
};

TEST_F(ProgramTest, StartsOnTheTitleScreenQuitsOnBackAndReturnsToTheLauncher)
{
    auto program = start();
    ASSERT_TRUE(program);
    ASSERT_TRUE(waitForEvent("screen MainMenu")) << "the title screen never came up";
    EXPECT_EQ(testsupport::waitForStandIn(updater_), program_.string() + "\n-quiet\n")
        << "the updater runs quietly in its own folder";

    // A shot at the quit button acts as a click on it; shot, it asks first,
    // and a shot at "Yes" ends the program.
    shoot(560, 612);
    ASSERT_TRUE(waitForEvent("confirm exit")) << "a shot at Exit did not ask";
    shoot(1020, 132);
    EXPECT_EQ(program->wait(60000), 0) << "the program must end with exit code 0";

    const std::vector<std::string> events = traceEvents(trace_);
    EXPECT_TRUE(contains(events, "click 560 612"));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "quit");
    EXPECT_EQ(launcherRecord(), launcherRan(false))
        << "the launcher starts after a clean run, which leaves no log";
}

TEST_F(ProgramTest, FailedStartEndsAfterTheFirstFrameWithTheLogWrittenBeforeTheLauncher)
{
    fs::remove(program_ / "Translations.ini");
    auto program = start();
    ASSERT_TRUE(program);
    EXPECT_EQ(program->wait(60000), 1) << "a failed start ends through the quit flag, with status 1";
    EXPECT_EQ(launcherRecord(), launcherRan(true));
    const std::string log = readFile(program_ / "Log.html");
    EXPECT_NE(log.find("Unable to create translation interface."), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to initialize"), std::string::npos);
    EXPECT_FALSE(contains(traceEvents(trace_), "screen MainMenu"));
}

TEST(TestLeftovers, OnlyThoseOfProcessesThatNoLongerRunAreSwept)
{
    // Folders stand in for blocks: the sweep treats both alike. No process
    // has id 4194303 (above the usual limit; on Windows not a multiple of
    // four). The kind is this test's alone: the program tests sweep theirs
    // at their start, and one running beside this test would take its dead
    // names away in the middle of this sweep.
    const fs::path temp = fs::temp_directory_path();
    std::vector<std::pair<std::string, bool>> names = {
        {"drawdrill-sweeptest-4194303-0", false},            // dead: swept
        {"drawdrill-sweeptest-4194303-aB3xQz", false},       // dead, a mkdtemp folder: swept
        {testsupport::leftoverName("sweeptest"), true},      // this test's own: kept
        {"drawdrill-sweeptest-2109233188-1465940468", true}, // the older random form: kept
        {"drawdrill-othertest-4194303-0", true},             // another kind: kept
    };
#if !defined(_WIN32)
    names.push_back({"drawdrill-sweeptest-1-0", true}); // process 1 always runs: kept
#endif
    for (const auto& name : names)
        fs::create_directories(temp / name.first / "inside");
    testsupport::sweepLeftovers({"sweeptest"});
    for (const auto& name : names)
    {
        EXPECT_EQ(fs::exists(temp / name.first), name.second) << name.first;
        std::error_code ignored;
        fs::remove_all(temp / name.first, ignored);
    }
}

} // namespace
