// test-backend: posix
// Pipes, devices and symbolic links in a file's place: POSIX objects made by
// POSIX means. FileSystemWin32Test.cpp holds the Windows counterparts.
#include "framework/FileStream.h"
#include "framework/FileSystem.h"
#include "os/ReadLimits.h"
#include "tests/framework/FileSystemFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

namespace fs = std::filesystem;
using engine::FileSystem;
using filesystemtest::FileSystemDeathTest;

TEST_F(FileSystemDeathTest, OnlyRegularFilesOpenForReadingAndAPipeNeverBlocks)
{
    fs::create_directories(dir / "folder.png");
    fs::create_symlink("/dev/zero", dir / "zero.png");
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0) << "a pipe nobody writes to";
    // Run apart, with an alarm: an open that blocks on the pipe ends the
    // check with SIGALRM instead of hanging the suite.
    EXPECT_EXIT(
        {
            ::alarm(10);
            bool none = true;
            for (const char* path : {"folder.png", "zero.png", "pipe.png"})
                none = none && FileSystem::openStream(path) == nullptr;
            std::exit(none ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::unique_ptr<engine::Stream> out(FileSystem::openStream("zero.png", FileSystem::WRITE));
    EXPECT_TRUE(out) << "writing is not restricted";
}

TEST_F(FileSystemDeathTest, ReadAllOfAnythingButARegularFileOfBoundedSizeIsFatalWithItsName)
{
    // A folder where a shader should be reports a length of nearly 2^63; a
    // device never ends; a huge file (sparse here) would be one huge buffer.
    fs::create_directories(dir / "res/shaders/sprite.vert");
    fs::create_symlink("/dev/zero", dir / "zero.frag");
    {
        std::ofstream(dir / "huge.frag", std::ios::binary);
    }
    fs::resize_file(dir / "huge.frag", os::textFileLimit + 1);
    ASSERT_EQ(::mkfifo((dir / "pipe.frag").c_str(), 0600), 0);
    const struct
    {
        const char* path;
        std::string why; // after the name
    } cases[] = {{"res/none.png", ""},
                 {"res/shaders/sprite.vert", " \\(it is a folder, not a file\\)"},
                 {"zero.frag", " \\(it is a device, not a file\\)"},
                 {"pipe.frag", " \\(it is a pipe, not a file\\)"},
                 {"huge.frag", " \\(it is larger than 8388608 bytes \\(8388609\\)\\)"}};
    for (const auto& c : cases)
    {
        std::string quoted;
        for (const char* p = c.path; *p != '\0'; ++p)
            quoted += *p == '.' ? std::string("\\.") : std::string(1, *p);
        EXPECT_EXIT(FileSystem::readAll(c.path), ::testing::ExitedWithCode(255),
                    "^engine::FileSystem::readAll -- Failed to load file: " + quoted + c.why + "\n$")
            << c.path;
    }
}

} // namespace
