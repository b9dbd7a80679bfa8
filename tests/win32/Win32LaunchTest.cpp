// The range's other programs started the Windows way: "Updater.exe -quiet"
// beside the drill and the launcher ("Menu.exe", or the program Launcher.ini
// names) at the end, each detached, in its own folder, in a range installed
// under a folder name in other scripts. The programs are copies of
// win32_probe.exe, which note how they were started.
#include "app/Startup.h"
#include "os/Paths.h"
#include "tests/win32/Win32Probe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace
{

using win32test::field;
using win32test::wide;

// Range ...\Games\Drawdrill as the working directory, the range's settings
// folder two levels up.
struct RangeTree : ::testing::Test
{
    win32test::TempFolder temp{"drawdrill-range"};
    std::string range; // "...\Schießstand 射撃\"
    std::string program;
    std::string original;

    void SetUp() override
    {
        range = temp.path + "Schie\xC3\x9F"
                            "stand \xE5\xB0\x84\xE6\x92\x83\\";
        program = range + "Games\\Drawdrill\\";
        for (const std::string& folder : {range, range + "Games\\", program, range + "Settings\\"})
            ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr)) << folder;
        ASSERT_TRUE(os::currentDirectory(original));
        ASSERT_TRUE(os::setCurrentDirectory(program));
    }
    void TearDown() override { os::setCurrentDirectory(original); }

    void install(const std::string& path)
    {
        ASSERT_TRUE(CopyFileW(wide(win32test::probePath()).c_str(), wide(path).c_str(), FALSE)) << path;
    }
    void writeFile(const std::string& path, const std::string& bytes)
    {
        HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    // The report of the copy in folder, or empty when it did not start.
    std::string startedIn(const std::string& folder, int waitMs = 10000)
    {
        std::string report;
        for (int waited = 0; waited <= waitMs; waited += 20)
        {
            if (win32test::readBytes(wide(folder + "started.txt"), report) && report.size() >= 4 &&
                report.compare(report.size() - 4, 4, "end\n") == 0)
                return report;
            Sleep(20);
        }
        return std::string();
    }
    static bool sameFolder(std::string a, std::string b)
    {
        for (std::string* s : {&a, &b})
            if (!s->empty() && s->back() == '\\')
                s->pop_back();
        return CompareStringOrdinal(wide(a).c_str(), -1, wide(b).c_str(), -1, TRUE) == CSTR_EQUAL;
    }
};

TEST_F(RangeTree, TheUpdaterStartsQuietInTheProgramsFolder)
{
    install(program + "Updater.exe");
    launchUpdater("../../Settings/Settings.ini", "");
    const std::string report = startedIn(program);
    ASSERT_FALSE(report.empty()) << "Updater.exe was not started";
    EXPECT_EQ(field(report, "program"), "Updater.exe");
    EXPECT_EQ(win32test::argumentsOf(report), std::vector<std::string>{"-quiet"});
    EXPECT_TRUE(sameFolder(field(report, "cwd"), program)) << field(report, "cwd");
    EXPECT_EQ(field(report, "console"), "no");
}

TEST_F(RangeTree, RangeSettingsWithCrLfCanSwitchTheUpdaterOff)
{
    install(program + "Updater.exe");
    writeFile(range + "Settings\\Settings.ini", "language = English\r\ndisableUpdates = true\r\n");
    launchUpdater("../../Settings/Settings.ini", "");
    EXPECT_TRUE(startedIn(program, 1500).empty()) << "started although switched off";
}

TEST_F(RangeTree, WithoutLauncherIniTheRangesMenuStartsInItsFolder)
{
    install(range + "Menu.exe");
    returnToLauncher();
    const std::string report = startedIn(range);
    ASSERT_FALSE(report.empty()) << "Menu.exe was not started";
    EXPECT_EQ(field(report, "program"), "Menu.exe");
    EXPECT_TRUE(win32test::argumentsOf(report).empty());
    EXPECT_TRUE(sameFolder(field(report, "cwd"), range)) << field(report, "cwd");
}

TEST_F(RangeTree, LauncherIniNamesTheProgramUnlessItHoldsACrLf)
{
    const std::string other = range + "Launcher Men\xC3\xBC\\";
    ASSERT_TRUE(CreateDirectoryW(wide(other).c_str(), nullptr));
    install(other + "Start Menu.exe");
    install(range + "Menu.exe");

    writeFile(range + "Settings\\Launcher.ini", other + "Start Menu.exe");
    returnToLauncher();
    const std::string report = startedIn(other);
    ASSERT_FALSE(report.empty()) << "the program Launcher.ini names was not started";
    EXPECT_EQ(field(report, "program"), "Start Menu.exe");
    EXPECT_TRUE(sameFolder(field(report, "cwd"), other));
    EXPECT_TRUE(startedIn(range, 500).empty()) << "Menu.exe started as well";

    // Text mode reads fewer bytes than the size of a file with CR LF: not used.
    DeleteFileW(wide(other + "started.txt").c_str());
    writeFile(range + "Settings\\Launcher.ini", other + "Start Menu.exe\r\n");
    returnToLauncher();
    EXPECT_FALSE(startedIn(range).empty()) << "the fall-back Menu.exe was not started";
    EXPECT_TRUE(startedIn(other, 500).empty());
}

} // namespace
