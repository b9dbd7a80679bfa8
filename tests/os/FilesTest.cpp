#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "os/Files.h"
#include "os/Signals.h"
#include "tests/config/ScratchDirectory.h"

namespace
{
std::vector<std::string> names(const std::vector<os::DirectoryEntry>& entries)
{
    std::vector<std::string> result;
    for (const os::DirectoryEntry& entry : entries)
        result.push_back(entry.name + (entry.directory ? "/" : ""));
    return result;
}
} // namespace

TEST(Files, AttributesTellFilesFoldersAndAbsentPaths)
{
    ScratchDirectory scratch;
    writeTextFile("plain.txt", "x");
    ASSERT_TRUE(os::createDirectory("folder"));

    EXPECT_TRUE(os::isFile("plain.txt"));
    EXPECT_FALSE(os::isDirectory("plain.txt"));
    EXPECT_TRUE(os::isDirectory("folder"));
    EXPECT_FALSE(os::isFile("folder"));
    EXPECT_FALSE(os::fileAttributes("missing").exists);
    EXPECT_FALSE(os::fileAttributes("").exists);
    EXPECT_TRUE(os::fileAttributes(scratch.path().string() + "/folder").directory);
}

TEST(Files, CreateDirectoryMakesOneLevelOnly)
{
    ScratchDirectory scratch;
    EXPECT_TRUE(os::createDirectory("a"));
    EXPECT_FALSE(os::createDirectory("a")) << "an existing folder is not created again";
    EXPECT_FALSE(os::createDirectory("x/y")) << "parents are not made";
    EXPECT_FALSE(os::isDirectory("x"));
}

TEST(Files, DeleteFileRemovesFilesButNotFolders)
{
    ScratchDirectory scratch;
    writeTextFile("Log.html", "old");
    os::createDirectory("folder");

    EXPECT_TRUE(os::deleteFile("Log.html"));
    EXPECT_FALSE(os::fileAttributes("Log.html").exists);
    EXPECT_FALSE(os::deleteFile("Log.html")) << "an absent file";
    EXPECT_FALSE(os::deleteFile("folder"));
    EXPECT_TRUE(os::isDirectory("folder"));
}

TEST(Files, WildcardRules)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.ini", "English.ini", true},
        {"*.ini", "English.INI", true},
        {"*.ini", "English.ini.bak", false},
        {"*.ini", ".ini", true},
        {"*.ini", "ini", false},
        {"*", "anything", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "abbc", false},
        {"*b*b*", "abxxb", true},
        {"*b*b*", "ab", false},
        {"Log.html", "log.HTML", true},
        {"**?", "", false},
        {"*", "", true},
        {"a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
}

TEST(Files, FindFilesListsMatchesSortedWithTheirKind)
{
    ScratchDirectory scratch;
    os::createDirectory("T");
    writeTextFile("T/b.ini", "");
    writeTextFile("T/a.ini", "");
    writeTextFile("T/c.txt", "");
    os::createDirectory("T/d.ini");

    std::vector<os::DirectoryEntry> entries;
    ASSERT_TRUE(os::findFiles("T/*.ini", entries));
    EXPECT_EQ(names(entries), (std::vector<std::string>{"a.ini", "b.ini", "d.ini/"}));

    ASSERT_TRUE(os::findFiles("T\\*.txt", entries)) << "a backslash separates folders as well";
    EXPECT_EQ(names(entries), (std::vector<std::string>{"c.txt"}));

    EXPECT_FALSE(os::findFiles("T/*.xml", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(os::findFiles("missing/*.ini", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(Files, FindFilesWithoutFolderSearchesTheWorkingDirectory)
{
    ScratchDirectory scratch;
    writeTextFile("StandAlone.ini", "");
    std::vector<os::DirectoryEntry> entries;
    ASSERT_TRUE(os::findFiles("*.ini", entries));
    EXPECT_EQ(names(entries), (std::vector<std::string>{"StandAlone.ini"}));
}

TEST(Files, ReplaceFileContentsPutsTheNewBytesInPlaceWhole)
{
    struct Case
    {
        const char* name;
        const char* old;       // nullptr: no file before
        const char* temporary; // a leftover of a killed save, or nullptr
        const char* bytes;
    };
    const Case cases[] = {
        {"a new file", nullptr, nullptr, "[Options]\nShooters = 2\n"},
        {"an old file", "old content, longer than the new", nullptr, "new"},
        {"a stale temporary file", "old", "torn half of an earlier sa", "whole"},
        {"nothing", "old", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        ScratchDirectory scratch;
        if (c.old != nullptr)
            writeTextFile("Options.ini", c.old);
        if (c.temporary != nullptr)
            writeTextFile(os::temporaryPathFor("Options.ini"), c.temporary);
        EXPECT_TRUE(os::replaceFileContents("Options.ini", c.bytes, std::strlen(c.bytes))) << c.name;
        EXPECT_EQ(readTextFile("Options.ini"), c.bytes) << c.name;
        EXPECT_FALSE(std::filesystem::exists("Options.ini.tmp")) << c.name;
    }
}

TEST(Files, ReplaceFileContentsThatFailsLeavesTheOldState)
{
    ScratchDirectory scratch;
    std::filesystem::create_directories("folder/inside");
    writeTextFile("kept.ini", "old");
    std::filesystem::create_directory("kept.ini.tmp");

    EXPECT_FALSE(os::replaceFileContents("folder", "x", 1)) << "a folder in the file's place";
    EXPECT_TRUE(std::filesystem::is_directory("folder/inside"));
    EXPECT_FALSE(std::filesystem::exists("folder.tmp"));
    EXPECT_FALSE(os::replaceFileContents("missing/Options.ini", "x", 1)) << "no folder for the file";
    EXPECT_FALSE(std::filesystem::exists("missing"));
    EXPECT_FALSE(os::replaceFileContents("kept.ini", "x", 1)) << "no temporary file can be made";
    EXPECT_EQ(readTextFile("kept.ini"), "old");
    EXPECT_FALSE(os::replaceFileContents("", "x", 1));
}

#if !defined(_WIN32)
TEST(Files, ReplaceFileContentsKeepsThePermissionsOfTheOldFile)
{
    ScratchDirectory scratch;
    writeTextFile("Options.ini", "old");
    namespace fs = std::filesystem;
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions("Options.ini", mode);
    ASSERT_TRUE(os::replaceFileContents("Options.ini", "new", 3));
    EXPECT_EQ(fs::status("Options.ini").permissions(), mode);
}
#endif

TEST(Files, MoveFileReplacingTakesTheOldNameInOneStep)
{
    ScratchDirectory scratch;
    writeTextFile("Options.ini", "damaged");
    writeTextFile("Options.ini.bad", "older");
    std::filesystem::create_directory("folder");

    EXPECT_TRUE(os::moveFileReplacing("Options.ini", "Options.ini.bad"));
    EXPECT_EQ(readTextFile("Options.ini.bad"), "damaged");
    EXPECT_FALSE(std::filesystem::exists("Options.ini"));
    EXPECT_FALSE(os::moveFileReplacing("Options.ini", "Options.ini.bad")) << "nothing to move";
    EXPECT_FALSE(os::moveFileReplacing("Options.ini.bad", "folder")) << "a folder is not replaced";
    EXPECT_FALSE(os::moveFileReplacing("folder", "moved")) << "a folder is not moved";
    EXPECT_EQ(readTextFile("Options.ini.bad"), "damaged");
    EXPECT_TRUE(std::filesystem::is_directory("folder"));
}

TEST(Files, FlushFileToDiskPutsWhatTheStreamHoldsIntoTheFile)
{
    ScratchDirectory scratch;
    std::FILE* out = os::openFile("Results.csv", "ab");
    ASSERT_NE(out, nullptr);
    ASSERT_GE(std::fputs("round 1\r\n", out), 0);
    EXPECT_TRUE(os::flushFileToDisk(out));
    EXPECT_EQ(readTextFile("Results.csv"), "round 1\r\n")
        << "the bytes reached the file before the stream closed";
    std::fclose(out);
    EXPECT_FALSE(os::flushFileToDisk(nullptr));
}

TEST(Files, OnlyARegularFileWithinItsBoundOpensForReadingAndNeverBlocks)
{
    ScratchDirectory scratch;
    writeTextFile("small.txt", "0123456789");
    ASSERT_TRUE(os::createDirectory("folder"));
#if !defined(_WIN32)
    // A pipe without a writer: a blocking open would hang this test.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "zero");
#endif
    struct Case
    {
        const char* path;
        std::uint64_t limit;
        os::ReadRefusal refusal;
        const char* reason;
    } cases[] = {
        {"small.txt", 10, os::ReadRefusal::None, ""},
        {"small.txt", 9, os::ReadRefusal::TooLarge, "is larger than 9 bytes (10)"},
        {"missing.txt", 10, os::ReadRefusal::Missing, "does not exist"},
        {"folder", 10, os::ReadRefusal::NotRegular, "is a folder, not a file"},
#if !defined(_WIN32)
        {"pipe", 10, os::ReadRefusal::NotRegular, "is a pipe, not a file"},
        {"zero", 10, os::ReadRefusal::NotRegular, "is a device, not a file"},
#endif
    };
    for (const Case& c : cases)
    {
        os::ReadCheck check;
        std::FILE* file = os::openRegularFile(c.path, "rb", c.limit, check);
        EXPECT_EQ(file != nullptr, c.refusal == os::ReadRefusal::None) << c.path;
        EXPECT_EQ(check.refusal, c.refusal) << c.path;
        EXPECT_EQ(check.reason, c.reason) << c.path;
        if (file != nullptr)
        {
            EXPECT_EQ(check.size, 10u);
            char bytes[11] = {};
            EXPECT_EQ(std::fread(bytes, 1, 11, file), 10u) << "reads as an ordinary stream";
            EXPECT_STREQ(bytes, "0123456789");
            std::fclose(file);
        }

        std::string whole;
        EXPECT_EQ(os::readRegularFile(c.path, c.limit, whole, check), c.refusal == os::ReadRefusal::None)
            << c.path;
        EXPECT_EQ(whole, c.refusal == os::ReadRefusal::None ? "0123456789" : "") << c.path;
        EXPECT_EQ(check.reason, c.reason) << c.path;
    }
}

#if !defined(_WIN32)
TEST(Files, AStopSignalEndsAWholeRead)
{
    ScratchDirectory scratch;
    writeTextFile("large.bin", std::string(3u << 20, 'x'));
    os::catchStopSignals();
    std::raise(SIGTERM);
    std::string bytes;
    os::ReadCheck check;
    EXPECT_FALSE(os::readRegularFile("large.bin", 4u << 20, bytes, check));
    EXPECT_EQ(check.refusal, os::ReadRefusal::Stopped);
    EXPECT_TRUE(bytes.empty());
    os::restoreStopSignals();
    EXPECT_TRUE(os::readRegularFile("large.bin", 4u << 20, bytes, check))
        << "read whole once the stop is over";
    EXPECT_EQ(bytes.size(), 3u << 20);
}
#endif
