// test-deps: drawdrill_os
#include <gtest/gtest.h>

#include "os/Files.h"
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
