// test-deps: drawdrill_os
#include "os/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

struct StartedProgram : ::testing::Test
{
    fs::path dir = fs::temp_directory_path() / ("drawdrill-process-" + std::to_string(std::random_device()()));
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
