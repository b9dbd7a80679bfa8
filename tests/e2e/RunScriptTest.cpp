// scripts/run.sh on a machine without a display: it starts a virtual display
// of its own and names it, the display it names reaches the drill, the
// camera shot it suggests (in the window pixels of its full-screen window)
// presses Start, and
// Ctrl+C (SIGINT to the whole foreground process group, as a terminal sends
// it) ends the drill cleanly, with its "quit" line and status 0, before the
// display goes. The script starts the already built program
// (DRAWDRILL_RUN_PROGRAM), so the test builds nothing.

#include "tests/e2e/harness/E2EFixture.h"

#include "os/SharedMemory.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e
{
namespace
{

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls until the file holds the text; false after timeoutMs.
bool waitForText(const std::string& path, const std::string& text, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50)
    {
        if (readWhole(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(RunScriptTest, WithoutADisplayItNamesTheVirtualOneAndCtrlCEndsTheDrillCleanly)
{
    Installation installation;
    ASSERT_TRUE(installation.ready());
    const std::string trace = installation.path("trace.txt");
    const std::string output = installation.path("run-output.txt");

    // The script's environment: ours without DISPLAY, plus the program to
    // start, its trace and a shot ring of its own.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0)
            environment.push_back(*e);
    environment.push_back("DRAWDRILL_RUN_PROGRAM=" + installation.executable());
    environment.push_back("DRAWDRILL_TRACE=" + trace);
    const std::string shmName = uniqueShmName();
    environment.push_back("DRAWDRILL_SHM_NAME=" + shmName);
    // The program makes the block and leaves it for a camera; the test
    // removes it, failed or not.
    struct RemoveBlock
    {
        const std::string& name;
        ~RemoveBlock() { os::SharedMemory::remove(name); }
    } removeBlock{shmName};
    environment.push_back("ALSOFT_DRIVERS=null");
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string script = std::string(DRAWDRILL_SOURCE_DIR) + "/scripts/run.sh";
    std::string bash = "/bin/bash";
    char* argv[] = {bash.data(), script.data(), nullptr};

    // Its own process group, as a shell gives a foreground job, so SIGINT
    // can go to the group the way a terminal's Ctrl+C does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &files, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);

    auto waitExit = [pid](int timeoutMs) -> int
    {
        for (int waited = 0; waited < timeoutMs; waited += 50)
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1000;
    };

    const bool started = waitForText(trace, "screen MainMenu", StartTimeoutMs);
    const std::string said = readWhole(output);
    std::smatch match;
    const bool named = std::regex_search(said, match, std::regex("virtual display :([0-9]+)"));
    if (!started || !named)
    {
        kill(-pid, SIGKILL);
        waitExit(StepTimeoutMs);
        FAIL() << "the drill did not come up on a named display:\n" << said;
    }
    const std::string display = ":" + match[1].str();

    // The shot it suggests lands on Start of the window it made.
    std::smatch shot;
    EXPECT_TRUE(std::regex_search(said, shot, std::regex("--wait-active ([0-9]+,[0-9]+)"))) << said;
    std::string shotOutput;
    EXPECT_EQ(runProgram({std::string(DRAWDRILL_TOOLS_DIR) + "/camsim", "--name", shmName, "--wait-active",
                          shot[1].str()},
                         StepTimeoutMs, &shotOutput),
              0)
        << shotOutput;
    EXPECT_TRUE(waitForText(trace, "screen InDrill", StepTimeoutMs)) << readWhole(trace);

    // The display it names is the drill's: Escape typed there ends the round.
    std::string typed;
    EXPECT_EQ(runProgram({"/usr/bin/env", "DISPLAY=" + display, "xdotool", "search", "--name", "Drawdrill",
                          "windowfocus", "key", "Escape"},
                         StepTimeoutMs, &typed),
              0)
        << typed;
    EXPECT_TRUE(waitForText(trace, "phase Results", StepTimeoutMs)) << readWhole(trace);

    ASSERT_EQ(kill(-pid, SIGINT), 0);
    const int status = waitExit(StepTimeoutMs);
    if (status == -1000)
    {
        kill(-pid, SIGKILL);
        waitExit(StepTimeoutMs);
    }
    EXPECT_EQ(status, 0) << readWhole(output);
    const std::string events = readWhole(trace);
    EXPECT_NE(events.find(" quit\n"), std::string::npos) << "no clean end:\n" << events;
    EXPECT_EQ(readWhole(installation.programPath("Log.html")), "") << "the drill logged a failure";

    // The display went with the script.
    struct stat socketInfo;
    bool gone = false;
    for (int waited = 0; waited < StepTimeoutMs && !gone; waited += 50)
    {
        gone = stat(("/tmp/.X11-unix/X" + match[1].str()).c_str(), &socketInfo) != 0;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "the virtual display " << display << " is still there";
}

} // namespace
} // namespace e2e
