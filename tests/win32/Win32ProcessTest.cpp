// Programs started on Windows and the shot ring shared with another Windows
// process, checked from the other process's side by win32_probe.exe.
#include "os/Process.h"
#include "os/SharedMemory.h"
#include "shot/CameraInterface.h"
#include "tests/win32/Win32Probe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{

using win32test::argumentsOf;
using win32test::field;
using win32test::probePath;
using win32test::TempFolder;
using win32test::unique;
using win32test::waitForReport;
using win32test::wide;

TEST(DetachedStart, TheProgramGetsEveryArgumentBackWhole)
{
    TempFolder folder;
    const std::string reportPath = folder.path + "report.txt";
    // The C runtime's splitting rules: blanks, quotes, backslashes before a
    // quote and at the end, an empty word, text in other scripts.
    const std::vector<std::string> words = {"-quiet",
                                            "two words",
                                            "",
                                            "say \"hi\"",
                                            "C:\\Range Folder\\",
                                            "back\\\\slash\\\"quote",
                                            "tab\there",
                                            "Schie\xC3\x9F"
                                            "stand \xE5\xB0\x84\xE6\x92\x83",
                                            "\xF0\x9F\x8E\xAF"};
    std::vector<std::string> arguments = {probePath(), "report", reportPath};
    arguments.insert(arguments.end(), words.begin(), words.end());
    ASSERT_TRUE(os::startDetachedProcess(arguments, folder.path));

    std::string report;
    ASSERT_TRUE(waitForReport(wide(reportPath), report)) << "the probe never wrote " << reportPath;
    EXPECT_EQ(argumentsOf(report), words);
}

TEST(DetachedStart, RunsWithoutOurConsoleOrHandlesInTheFolderAsked)
{
    TempFolder folder;
    const std::string reportPath = folder.path + "report.txt";

    // An inheritable handle of ours: a program started without handle
    // inheritance must not find it.
    const std::wstring heldName = wide(folder.path + "held.txt");
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE held =
        CreateFileW(heldName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const std::string value = std::to_string(reinterpret_cast<uintptr_t>(held));
    ASSERT_TRUE(os::startDetachedProcess(
        {probePath(), "report", reportPath, "--handle-path", value, "held.txt"}, folder.path));
    std::string report;
    ASSERT_TRUE(waitForReport(wide(reportPath), report));
    CloseHandle(held);

    EXPECT_EQ(field(report, "inherited"), "no") << "the started program holds our file handle";
    EXPECT_EQ(field(report, "console"), "no") << "a detached program has no console";
    std::string cwd = field(report, "cwd");
    if (!cwd.empty() && cwd.back() != '\\')
        cwd += '\\';
    EXPECT_EQ(CompareStringOrdinal(wide(cwd).c_str(), -1, wide(folder.path).c_str(), -1, TRUE), CSTR_EQUAL)
        << "started in " << cwd << ", asked for " << folder.path;
}

TEST(DetachedStart, FailsForAMissingProgramOrFolder)
{
    TempFolder folder;
    EXPECT_FALSE(os::startDetachedProcess({folder.path + "Updater.exe", "-quiet"}));
    EXPECT_FALSE(
        os::startDetachedProcess({probePath(), "report", folder.path + "r.txt"}, folder.path + "missing"));
    EXPECT_FALSE(os::startDetachedProcess({}));
}

TEST(ChildProcess, PipesCarryTheChildsOutputLineByLine)
{
    std::unique_ptr<os::ChildProcess> child = os::ChildProcess::start({probePath(), "module"});
    ASSERT_TRUE(child);
    std::string line;
    ASSERT_TRUE(child->readLine(line, 10000));
    EXPECT_EQ(CompareStringOrdinal(wide(line).c_str(), -1, wide(probePath()).c_str(), -1, TRUE), CSTR_EQUAL)
        << line << " (no carriage return left at the end)";
    EXPECT_FALSE(child->readLine(line, 10000)) << "only one line";
    EXPECT_EQ(child->wait(10000), 0);

    std::unique_ptr<os::ChildProcess> failing = os::ChildProcess::start({probePath(), "no-such-command"});
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->wait(10000), 1);
}

// [the shot ring between two processes] ------------------------------------

TEST(SharedRing, ACameraProcessWritesIntoTheRingTheGameCreated)
{
    const std::string name = unique("CameraInterfaceHandle");
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);

    struct Shot
    {
        const char* x;
        const char* y;
        const char* aux;
        const char* time;
        float ex, ey;
        uint32_t eaux;
        int64_t etime;
    } shots[] = {{"640", "360", "7", "123456789012", 640, 360, 7, 123456789012},
                 {"0.5", "719.25", "4294967295", "-5", 0.5f, 719.25f, 4294967295u, -5}};
    for (const Shot& s : shots)
    {
        std::unique_ptr<os::ChildProcess> writer =
            os::ChildProcess::start({probePath(), "write-ring", name, s.x, s.y, s.aux, s.time});
        ASSERT_TRUE(writer);
        ASSERT_EQ(writer->wait(10000), 0) << "the probe could not open the mapping " << name;
    }
    for (const Shot& s : shots)
    {
        CameraShot shot;
        ASSERT_TRUE(camera->readShot(&shot));
        EXPECT_EQ(shot.x, s.ex);
        EXPECT_EQ(shot.y, s.ey);
        EXPECT_EQ(shot.aux, s.eaux);
        EXPECT_EQ(shot.time, s.etime);
    }
    CameraShot none;
    EXPECT_FALSE(camera->readShot(&none));
}

TEST(SharedRing, TheGameOpensTheBlockACameraProcessMadeFirst)
{
    const std::string name = unique("CameraInterfaceHandle");
    std::unique_ptr<os::ChildProcess> holder = os::ChildProcess::start({probePath(), "hold-ring", name});
    ASSERT_TRUE(holder);
    std::string line;
    ASSERT_TRUE(holder->readLine(line, 10000));
    ASSERT_EQ(line, "ready");

    std::unique_ptr<os::SharedMemory> block = os::SharedMemory::openOrCreate(name, 336);
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->created());
    const unsigned char* bytes = static_cast<const unsigned char*>(block->data());
    EXPECT_EQ(bytes[329], 0x5A) << "the camera process's block, as it made it";
    block.reset();

    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    // Start-up: active, then both indices back to 0.
    camera->setGameActive(true);
    camera->resetIndices();
    holder->closeInput();
    ASSERT_TRUE(holder->readLine(line, 10000));
    EXPECT_EQ(line, "readIndex=0 writeIndex=0 gameActive=1") << "what the camera process sees";
    EXPECT_EQ(holder->wait(10000), 0);
}

} // namespace
