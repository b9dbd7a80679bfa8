// test-backend: win32
// What stands in a file's place on Windows and is no regular file: a folder,
// a device, a named pipe with a server waiting. FileSystemPosixTest.cpp holds
// the POSIX counterparts.
#include "framework/FileStream.h"
#include "framework/FileSystem.h"
#include "tests/framework/FileSystemFixture.h"
#include "tests/support/FatalExit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

namespace fs = std::filesystem;
using engine::FileSystem;
using filesystemtest::FileSystemDeathTest;

// The same name in the test and in the death test's new run of it (there is
// no fork here); each run adds an instance of its own.
const char* const pipeName = "\\\\.\\pipe\\drawdrill-filesystem-test";

struct PipeServer
{
    HANDLE pipe = CreateNamedPipeA(pipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    ~PipeServer()
    {
        if (pipe != INVALID_HANDLE_VALUE)
            CloseHandle(pipe);
    }
};

TEST_F(FileSystemDeathTest, ReadAllOfAnythingButARegularFileOfBoundedSizeIsFatalWithItsName)
{
    // A folder where a shader should be does not open as a file at all; a
    // device and a pipe are no disk files; a huge file would be one huge
    // buffer.
    PipeServer server, spare;
    ASSERT_NE(server.pipe, INVALID_HANDLE_VALUE) << GetLastError();
    ASSERT_NE(spare.pipe, INVALID_HANDLE_VALUE) << GetLastError();
    // The pipe opens as readAll's check opens it (no access asked for), so
    // its refusal below is the pipe's kind, not a pipe that is not there.
    HANDLE client = CreateFileA(pipeName, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(client);
    fs::create_directories(dir / "res/shaders/sprite.vert");
    {
        std::ofstream(dir / "huge.frag", std::ios::binary);
    }
    fs::resize_file(dir / "huge.frag", (256u << 20) + 1);
    std::ofstream(dir / "small.frag", std::ios::binary) << "void main() {}\n";

    // The device and the pipe are named in full, past the resource path.
    const struct
    {
        const char* path;
        bool inResources;
        bool opens;      // as a stream: only regular files within the bound do
        const char* why; // after the name
    } cases[] = {
        {"res/none.png", true, false, ""},
        {"res/shaders/sprite.vert", true, false, " (it is a folder, not a file)"},
        {"huge.frag", true, false, " (it is larger than 8388608 bytes (268435457))"},
        {"small.frag", true, true, nullptr},
        {"\\\\.\\NUL", false, false, " (it is a device, not a file)"},
        {pipeName, false, false, " (it is a pipe, not a file)"},
    };
    const std::string resources = FileSystem::getResourcePath();
    for (const auto& c : cases)
    {
        if (c.why == nullptr)
            continue;
        FileSystem::setResourcePath(c.inResources ? resources.c_str() : "");
        EXPECT_EXIT(FileSystem::readAll(c.path), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                    ::testing::Eq(std::string("engine::FileSystem::readAll -- Failed to load file: ") +
                                  c.path + c.why + "\n"))
            << c.path;
    }
    // After the death tests: each client's open takes one waiting instance.
    for (const auto& c : cases)
    {
        FileSystem::setResourcePath(c.inResources ? resources.c_str() : "");
        EXPECT_EQ(std::unique_ptr<engine::Stream>(FileSystem::openStream(c.path)) != nullptr, c.opens)
            << c.path;
    }
}

} // namespace
