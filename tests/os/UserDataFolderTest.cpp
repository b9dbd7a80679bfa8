// test-backend: posix
// Where the user's data goes when the program's folder cannot be written:
// $XDG_DATA_HOME when it is absolute, else ~/.local/share; and the write
// check that decides it, which leaves nothing behind.

#include "os/Files.h"
#include "os/Paths.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

struct FolderCase
{
    const char* xdg; // nullptr: unset
    const char* home;
    const char* expected;
};

TEST(UserDataFolderTest, AnAbsoluteXdgDataHomeWinsAndAnythingElseFallsBackToTheHomeFolder)
{
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string xdgBefore = savedXdg ? savedXdg : "";
    const std::string homeBefore = std::getenv("HOME") ? std::getenv("HOME") : "";
    const FolderCase cases[] = {
        {"/srv/range/data", "/home/range", "/srv/range/data"},
        {"relative/data", "/home/range", "/home/range/.local/share"},
        {"", "/home/range", "/home/range/.local/share"},
        {nullptr, "/home/range/", "/home/range/.local/share"},
        {nullptr, "/", "/.local/share"},
    };
    for (const FolderCase& c : cases)
    {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + c.home);
        if (c.xdg)
            testsupport::setEnvironment("XDG_DATA_HOME", c.xdg);
        else
            testsupport::unsetEnvironment("XDG_DATA_HOME");
        testsupport::setEnvironment("HOME", c.home);
        std::string folder;
        ASSERT_TRUE(os::userDataFolder(folder));
        EXPECT_EQ(folder, c.expected);
    }
    if (savedXdg)
        testsupport::setEnvironment("XDG_DATA_HOME", xdgBefore);
    else
        testsupport::unsetEnvironment("XDG_DATA_HOME");
    testsupport::setEnvironment("HOME", homeBefore);
}

TEST(UserDataFolderTest, TheWriteCheckAnswersForTheFolderAndLeavesNothingBehind)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("drawdrill-writable-" + std::to_string(::getpid()));
    fs::create_directory(folder);
    EXPECT_TRUE(os::folderIsWritable(folder.string()));
    EXPECT_TRUE(fs::is_empty(folder)) << "the probe file was left behind";
    EXPECT_FALSE(os::folderIsWritable((folder / "missing").string()));
    // A file where the folder should be takes no files.
    std::FILE* file = std::fopen((folder / "plain").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_FALSE(os::folderIsWritable((folder / "plain").string()));
    fs::remove_all(folder);
}

} // namespace
