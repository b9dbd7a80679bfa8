// Paths in any script: every path crosses the Windows API as UTF-16, so a
// range installed in a folder named in German, Russian or Japanese works.
// The names on disk are checked with the wide API itself.
#include "os/Files.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "tests/win32/Win32Probe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using win32test::wide;

// "Schießstand Ωмега 射撃" and a file name with a character beyond 16 bits.
const std::string folderName = "Schie\xC3\x9F"
                               "stand \xCE\xA9\xD0\xBC\xD0\xB5\xD0\xB3\xD0\xB0 \xE5\xB0\x84\xE6\x92\x83";
const std::string fileName = "\xC3\x9C"
                             "bung \xF0\x9F\x8E\xAF.ini";

struct WidePaths : ::testing::Test
{
    std::string original;
    std::string base; // the temporary folder, UTF-8, with a trailing backslash
    std::string root; // base + a unique non-ASCII folder
    void SetUp() override
    {
        ASSERT_TRUE(os::currentDirectory(original));
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        int size = WideCharToMultiByte(CP_UTF8, 0, temp, -1, nullptr, 0, nullptr, nullptr);
        base.resize(static_cast<size_t>(size - 1));
        WideCharToMultiByte(CP_UTF8, 0, temp, -1, &base[0], size, nullptr, nullptr);
        root = base + win32test::unique(folderName);
    }
    void TearDown() override
    {
        os::setCurrentDirectory(original);
        DeleteFileW(wide(root + "\\" + fileName).c_str());
        DeleteFileW(wide(root + "\\win32_probe.exe").c_str());
        RemoveDirectoryW(wide(root + "\\Sub").c_str());
        RemoveDirectoryW(wide(root).c_str());
    }
};

TEST_F(WidePaths, FoldersAndFilesKeepTheirNames)
{
    ASSERT_TRUE(os::createDirectory(root));
    DWORD attributes = GetFileAttributesW(wide(root).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the folder is not there under its UTF-16 name";
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(os::isDirectory(root));
    EXPECT_FALSE(os::createDirectory(root)) << "it exists already";

    const std::string file = root + "\\" + fileName;
    std::FILE* stream = os::openFile(file, "wt");
    ASSERT_NE(stream, nullptr);
    std::fputs("[Options]\n", stream);
    std::fclose(stream);
    EXPECT_NE(GetFileAttributesW(wide(file).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(os::isFile(file));
    EXPECT_FALSE(os::isDirectory(file));
    ASSERT_TRUE(os::createDirectory(root + "\\Sub"));

    std::vector<os::DirectoryEntry> entries;
    ASSERT_TRUE(os::findFiles(root + "\\*", entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Sub");
    EXPECT_TRUE(entries[0].directory);
    EXPECT_EQ(entries[1].name, fileName) << "the listing gives the name back in UTF-8";
    EXPECT_FALSE(entries[1].directory);
    ASSERT_TRUE(os::findFiles(root + "/*.INI", entries)) << "case-blind, either separator";
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, fileName);
    EXPECT_FALSE(os::findFiles(root + "\\*.txt", entries));

    EXPECT_FALSE(os::deleteFile(root + "\\Sub")) << "a folder is never deleted as a file";
    EXPECT_TRUE(os::deleteFile(file));
    EXPECT_EQ(GetFileAttributesW(wide(file).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(os::deleteFile(file)) << "nothing left to delete";
}

TEST_F(WidePaths, TheWorkingDirectoryCanBeANonAsciiFolder)
{
    ASSERT_TRUE(os::createDirectory(root));
    ASSERT_TRUE(os::setCurrentDirectory(root));
    std::string now;
    ASSERT_TRUE(os::currentDirectory(now));
    EXPECT_EQ(CompareStringOrdinal(wide(now).c_str(), -1, wide(root).c_str(), -1, TRUE), CSTR_EQUAL)
        << now << " against " << root;

    // Relative paths now resolve inside it.
    std::FILE* stream = os::openFile(fileName, "w");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_NE(GetFileAttributesW(wide(root + "\\" + fileName).c_str()), INVALID_FILE_ATTRIBUTES);
    std::string absolute;
    ASSERT_TRUE(os::absolutePath("..\\" + fileName, absolute));
    EXPECT_EQ(absolute, base + fileName) << "made absolute and normalised";
}

TEST_F(WidePaths, AProgramInANonAsciiFolderFindsItsOwnPath)
{
    ASSERT_TRUE(os::createDirectory(root));
    const std::string copy = root + "\\win32_probe.exe";
    ASSERT_TRUE(CopyFileW(wide(win32test::probePath()).c_str(), wide(copy).c_str(), FALSE));

    std::unique_ptr<os::ChildProcess> child = os::ChildProcess::start({copy, "module"});
    ASSERT_TRUE(child) << "cannot start " << copy;
    std::string line;
    ASSERT_TRUE(child->readLine(line, 10000));
    EXPECT_EQ(line, copy) << "GetModuleFileNameW, given back in UTF-8";
    EXPECT_EQ(child->wait(10000), 0);
}

} // namespace

namespace
{

TEST(LongPaths, AWorkingDirectoryDeeperThanMaxPathIsSetAndRelativePathsLandInIt)
{
    win32test::TempFolder temp{"drawdrill-deep"};
    std::string original;
    ASSERT_TRUE(os::currentDirectory(original));
    // Each part well within a folder name's 255 characters, the whole far
    // beyond MAX_PATH.
    std::string deep = temp.path;
    for (int level = 0; deep.size() < 330; ++level)
    {
        deep += std::string(70, static_cast<char>('a' + level)) + "\\";
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + wide(deep)).c_str(), nullptr)) << deep.size();
    }

    const bool set = os::setCurrentDirectory(deep);
    std::FILE* stream = set ? os::openFile("Options.ini", "w") : nullptr;
    if (stream != nullptr)
        std::fclose(stream);
    os::setCurrentDirectory(original);
    ASSERT_TRUE(set) << deep.size() << " characters";
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(GetFileAttributesW((L"\\\\?\\" + wide(deep) + L"Options.ini").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the relative file is not in the deep folder";
    DeleteFileW((L"\\\\?\\" + wide(deep) + L"Options.ini").c_str());
    for (size_t end = deep.size() - 1; end > temp.path.size(); end = deep.rfind('\\', end - 1))
        RemoveDirectoryW((L"\\\\?\\" + wide(deep.substr(0, end))).c_str());
}

} // namespace
