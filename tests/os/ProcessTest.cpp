// test-backend: posix
#include "os/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

struct StartedProgram : ::testing::Test
{
    fs::path dir =
        fs::temp_directory_path() / ("drawdrill-process-" + std::to_string(std::random_device()()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The program runs on its own; its file appears when it has done its work.
    static bool waitFor(const fs::path& path)
    {
        for (int i = 0; i < 1000; ++i)
        {
            if (fs::exists(path) && fs::file_size(path) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(StartedProgram, ArgumentsArePassedWordForWordWithoutAShell)
{
    const std::string odd = "name with spaces; $(rm -rf x) *";
    ASSERT_TRUE(os::startDetachedProcess({"/bin/cp", "/proc/self/cmdline", (dir / odd).string()}));
    ASSERT_TRUE(waitFor(dir / odd)) << "the file named by the argument never appeared";
    std::ifstream in(dir / odd, std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(cmdline, std::string("/bin/cp\0/proc/self/cmdline\0", 27) + (dir / odd).string() + '\0');
}

TEST_F(StartedProgram, RunsInItsOwnSessionAndWorkingDirectory)
{
    ASSERT_TRUE(os::startDetachedProcess({"/bin/cp", "/proc/self/stat", "stat.txt"}, dir.string()));
    ASSERT_TRUE(waitFor(dir / "stat.txt")) << "relative output did not land in the working directory";
    std::ifstream in(dir / "stat.txt");
    std::string line;
    std::getline(in, line);
    // Fields: pid (comm) state ppid pgrp session ...; comm is "(cp)" here.
    std::istringstream fields(line);
    long pid = 0, ppid = 0, group = 0, session = 0;
    std::string comm, state;
    fields >> pid >> comm >> state >> ppid >> group >> session;
    EXPECT_EQ(comm, "(cp)");
    EXPECT_EQ(session, pid) << "the program leads a new session";
    EXPECT_NE(session, static_cast<long>(getsid(0)));
}

// An open file of ours at a known descriptor, not marked close-on-exec, as a
// handle leaked by any library would be.
struct HeldDescriptor
{
    static constexpr int NUMBER = 100;
    explicit HeldDescriptor(const fs::path& path)
    {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0 && ::write(fd, "secret", 6) == 6)
            ok = dup2(fd, NUMBER) == NUMBER;
        if (fd >= 0)
            close(fd);
    }
    ~HeldDescriptor() { close(NUMBER); }
    bool ok = false;
};

TEST_F(StartedProgram, HandsOnNoDescriptorsOfOurs)
{
    HeldDescriptor held(dir / "held.txt");
    ASSERT_TRUE(held.ok);
    // cp can copy /proc/self/fd/100 only if it inherited that descriptor.
    ASSERT_TRUE(os::startDetachedProcess({"/bin/cp", "/proc/self/fd/100", "leak.txt"}, dir.string()));
    ASSERT_TRUE(os::startDetachedProcess({"/bin/cp", "/proc/self/fd/0", "stdin.txt"}, dir.string()));
    for (int i = 0; i < 500 && !fs::exists(dir / "stdin.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(dir / "stdin.txt"));
    EXPECT_EQ(fs::file_size(dir / "stdin.txt"), 0u) << "standard input is the null device";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(dir / "leak.txt")) << "the started program got our open file";

    std::unique_ptr<os::ChildProcess> child =
        os::ChildProcess::start({"/bin/cp", "/proc/self/fd/100", (dir / "child-leak.txt").string()});
    ASSERT_TRUE(child);
    EXPECT_NE(child->wait(10000), 0);
    EXPECT_FALSE(fs::exists(dir / "child-leak.txt"));
}

TEST(ChildProcesses, TalkThroughTheirStandardStreams)
{
    std::unique_ptr<os::ChildProcess> child = os::ChildProcess::start({"/bin/cat"});
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->write("first\nsecond\nno break"));
    std::string line;
    ASSERT_TRUE(child->readLine(line, 10000));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(child->readLine(line, 10000));
    EXPECT_EQ(line, "second");
    EXPECT_FALSE(child->readLine(line, 100)) << "a partial line before the output ends";
    child->closeInput();
    ASSERT_TRUE(child->readLine(line, 10000));
    EXPECT_EQ(line, "no break");
    EXPECT_FALSE(child->readLine(line, 10000));
    EXPECT_EQ(child->wait(10000), 0);

    std::unique_ptr<os::ChildProcess> env =
        os::ChildProcess::start({"/usr/bin/env"}, {{"DRAWDRILL_CHILD_TEST", "value with spaces"}});
    ASSERT_TRUE(env);
    bool seen = false;
    while (env->readLine(line, 10000))
        seen = seen || line == "DRAWDRILL_CHILD_TEST=value with spaces";
    EXPECT_TRUE(seen);
    EXPECT_EQ(env->wait(10000), 0);

    std::unique_ptr<os::ChildProcess> failing = os::ChildProcess::start({"/bin/false"});
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->wait(10000), 1);
    EXPECT_FALSE(os::ChildProcess::start({"/nonexistent/program"}));

    // A child still running when its owner lets go is ended, not left behind.
    std::unique_ptr<os::ChildProcess> sleeper = os::ChildProcess::start({"/bin/sleep", "100"});
    ASSERT_TRUE(sleeper);
    EXPECT_EQ(sleeper->wait(50), -1);
    int pid = sleeper->processId();
    sleeper.reset();
    EXPECT_NE(kill(pid, 0), 0) << "the child outlived its owner";
}

TEST(StartingPrograms, FailuresAreReported)
{
    EXPECT_FALSE(os::startDetachedProcess({}));
    EXPECT_FALSE(os::startDetachedProcess({""}));
    EXPECT_FALSE(os::startDetachedProcess({"/nonexistent/program"}));
    EXPECT_FALSE(os::startDetachedProcess({"/bin/true"}, "/nonexistent/folder"));
    EXPECT_FALSE(os::startDetachedProcess({"true"})) << "no PATH search";
    EXPECT_TRUE(os::startDetachedProcess({"/bin/true"}));
}

} // namespace
