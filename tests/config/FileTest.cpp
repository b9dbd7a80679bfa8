#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "config/File.h"
#include "tests/config/LogCapture.h"

namespace
{
class FileTest : public ::testing::Test
{
protected:
    LoggingScratchDirectory scratch;
};

const std::vector<std::string> invalidHandle = {"FILE handle is invalid"};
} // namespace

TEST_F(FileTest, WritesAndReadsBackExactly)
{
    std::shared_ptr<File> file = File::create();
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->isOpen());

    file->open("data.bin", "wt");
    ASSERT_TRUE(file->isOpen());
    EXPECT_FALSE(file->binary());
    const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12, 'a', 'b', '\n', 'c'};
    EXPECT_TRUE(file->write(bytes, sizeof(bytes)));
    file->close();
    EXPECT_FALSE(file->isOpen());
    // Text mode stores a line feed as the system's line end.
#if defined(_WIN32)
    const std::string stored("\x78\x56\x34\x12"
                             "ab\r\nc",
                             9);
#else
    const std::string stored(reinterpret_cast<const char*>(bytes), sizeof(bytes));
#endif
    EXPECT_EQ(readTextFile("data.bin"), stored);

    file->open("data.bin", "rb");
    ASSERT_TRUE(file->isOpen());
    EXPECT_TRUE(file->binary());
    EXPECT_EQ(file->size(), static_cast<int>(stored.size()));
    std::uint32_t word = 0;
    EXPECT_TRUE(file->readUint32(&word));
    EXPECT_EQ(word, 0x12345678u);
    EXPECT_EQ(file->size(), static_cast<int>(stored.size())) << "size keeps the position";
    std::uint8_t* buffer = nullptr;
    EXPECT_TRUE(file->readAllocated(&buffer, 3));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::memcmp(buffer, stored.data() + 4, 3), 0);
    EXPECT_FALSE(file->read(buffer, 3)) << "only one byte is left";
    delete[] buffer;

    EXPECT_TRUE(file->seek(4));
    char two[2];
    EXPECT_TRUE(file->read(two, 2));
    EXPECT_EQ(std::string(two, 2), "ab");
    EXPECT_FALSE(file->seek(-1));
    EXPECT_FALSE(file->readUint32(&word)) << "a short item";
    EXPECT_TRUE(loggedErrors().empty()) << "short reads are not logged";
}

TEST_F(FileTest, ReadAllocatedUsesAGivenBuffer)
{
    writeTextFile("four", "wxyz");
    std::shared_ptr<File> file = File::create();
    file->open("four", "rb");
    std::uint8_t own[4] = {0, 0, 0, 0};
    std::uint8_t* buffer = own;
    EXPECT_TRUE(file->readAllocated(&buffer, 4));
    EXPECT_EQ(buffer, own);
    EXPECT_EQ(std::memcmp(own, "wxyz", 4), 0);
}

TEST_F(FileTest, EmptyFileHasSizeZero)
{
    writeTextFile("empty", "");
    std::shared_ptr<File> file = File::create();
    file->open("empty", "rt");
    ASSERT_TRUE(file->isOpen());
    EXPECT_EQ(file->size(), 0);
    EXPECT_TRUE(loggedErrors().empty());
}

TEST_F(FileTest, OpeningAgainClosesTheFirstStreamAndAFailedOpenLeavesNoHandle)
{
    writeTextFile("a", "A");
    std::shared_ptr<File> file = File::create();
    file->open("a", "rb");
    ASSERT_TRUE(file->isOpen());
    file->open("missing", "rt");
    EXPECT_EQ(file->handle(), nullptr);
    EXPECT_FALSE(file->binary());
    file->open("no-such-folder/x", "wt");
    EXPECT_FALSE(file->isOpen());
    EXPECT_TRUE(loggedErrors().empty()) << "a failed open is the user's to report";
}

TEST_F(FileTest, EveryOperationWithoutAStreamReportsTheInvalidHandle)
{
    std::shared_ptr<File> never = File::create();
    std::shared_ptr<File> closed = File::create();
    writeTextFile("x", "1234");
    closed->open("x", "rb");
    closed->close();

    for (const std::shared_ptr<File>& file : {never, closed})
    {
        std::uint32_t word = 0;
        char buffer[4];
        std::uint8_t* allocated = nullptr;
        clearLoggedErrors();
        EXPECT_EQ(file->size(), 0);
        EXPECT_EQ(loggedErrors(), invalidHandle) << "size";
        struct Check
        {
            const char* name;
            std::function<bool()> run;
        };
        const Check checks[] = {
            {"readUint32", [&] { return file->readUint32(&word); }},
            {"read", [&] { return file->read(buffer, 4); }},
            {"readAllocated", [&] { return file->readAllocated(&allocated, 4); }},
            {"write", [&] { return file->write("abcd", 4); }},
            {"seek", [&] { return file->seek(0); }},
        };
        for (const Check& check : checks)
        {
            clearLoggedErrors();
            EXPECT_FALSE(check.run()) << check.name;
            EXPECT_EQ(loggedErrors(), invalidHandle) << check.name;
        }
        EXPECT_EQ(allocated, nullptr) << "the check comes before the allocation";
    }
}

TEST_F(FileTest, ListFilesGivesFilesOnly)
{
    std::filesystem::create_directories("Translations/Sub.ini");
    writeTextFile("Translations/German.ini", "");
    writeTextFile("Translations/English.ini", "");
    writeTextFile("Translations/readme.txt", "");
    std::filesystem::create_directories("OnlyFolders/a.ini");

    std::vector<std::string> names = {"stale"};
    EXPECT_TRUE(listFiles("Translations/*.ini", names));
    EXPECT_EQ(names, (std::vector<std::string>{"English.ini", "German.ini"}));

    EXPECT_TRUE(listFiles("OnlyFolders/*.ini", names)) << "a match that is a folder still counts as found";
    EXPECT_TRUE(names.empty());

    names = {"stale"};
    EXPECT_FALSE(listFiles("Missing/*.ini", names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(listFiles("Translations/*.xml", names));
}

TEST(DirectoryOf, KeepsDriveAndFolderWithTheirSeparator)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Range\\Menu\\Menu.exe", "C:\\Range\\Menu\\"},
        {"../../Menu.exe", "../../"},
        {"/opt/range/drawdrill", "/opt/range/"},
        {"Settings/Launcher.ini", "Settings/"},
        {"mixed/folder\\file.txt", "mixed/folder\\"},
        {"Menu.exe", ""},
        {"", ""},
        {"folder/", "folder/"},
        {"D:Menu.exe", "D:"},
        {"/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directoryOf(c.path), c.expected) << c.path;
}
