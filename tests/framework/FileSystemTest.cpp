#include "framework/FileSystem.h"
#include "framework/FileStream.h"
#include "framework/Properties.h"
#include "tests/framework/FileSystemFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace
{

namespace fs = std::filesystem;
using engine::FileSystem;

using filesystemtest::FileSystemFiles;

TEST(FileSystemPaths, AliasesAndResourcePathMakeTheFullPath)
{
    engine::Properties aliases;
    aliases.setText("logo", "res/old.png");
    aliases.setText("sound", "res/Sounds/Hit.wav");
    FileSystem::registerAliases(&aliases);
    engine::Properties newer;
    newer.setText("logo", "res/logo.png");
    FileSystem::registerAliases(&newer);
    FileSystem::registerAliases(nullptr);
    FileSystem::setResourcePath("./");

    struct Case
    {
        const char* path;
        const char* full;
    } cases[] = {
        {"@logo", "./res/logo.png"}, {"@sound", "./res/Sounds/Hit.wav"},
        {"@unknown", "./@unknown"},  {"@", "./@"},
        {"logo", "./logo"},          {"C:/x.png", "C:/x.png"},
        {"d:\\x.png", "d:\\x.png"},  {"/usr/share/x.png", "/usr/share/x.png"},
        {"1:/x.png", "./1:/x.png"},  {"", "./"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::fullPath(c.path), c.full) << c.path;
    EXPECT_EQ(FileSystem::expandAlias("@logo"), "res/logo.png");

    FileSystem::setResourcePath(nullptr);
    EXPECT_STREQ(FileSystem::getResourcePath(), "");
    EXPECT_EQ(FileSystem::fullPath("@logo"), "res/logo.png");
}

TEST(FileSystemPaths, DirectoryPartEndsInASlash)
{
    struct Case
    {
        const char* path;
        const char* directory;
    } cases[] = {
        {"res/Textures/Title.png", "res/Textures/"},
        {"res\\Sounds\\Hit.wav", "res/Sounds/"},
        {"C:\\game\\game.config", "C:/game/"},
        {"/abs/file", "/abs/"},
        {"game.config", ""},
        {"", ""},
        {"dir/", "dir/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::directoryPart(c.path), c.directory) << c.path;
}

TEST_F(FileSystemFiles, StreamsReadAndWriteThroughTheResourcePath)
{
    std::unique_ptr<engine::Stream> out(FileSystem::openStream("out.bin", FileSystem::WRITE));
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->canWrite());
    EXPECT_FALSE(out->canRead());
    EXPECT_EQ(out->write("line one\nline two", 1, 17), 17u);
    out.reset();
    EXPECT_TRUE(FileSystem::pathExists("out.bin"));
    EXPECT_FALSE(FileSystem::pathExists("absent.bin"));

    std::unique_ptr<engine::Stream> in(FileSystem::openStream("out.bin"));
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->canRead());
    EXPECT_FALSE(in->canWrite());
    EXPECT_TRUE(in->canSeek());
    EXPECT_EQ(in->length(), 17u);
    EXPECT_FALSE(in->eof());
    char line[64];
    ASSERT_NE(in->readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "line one\n");
    EXPECT_EQ(in->position(), 9);
    EXPECT_TRUE(in->seek(-3, SEEK_END));
    char tail[4] = {};
    EXPECT_EQ(in->read(tail, 1, 3), 3u);
    EXPECT_STREQ(tail, "two");
    EXPECT_TRUE(in->eof()) << "at the length, before any failed read";
    EXPECT_EQ(in->readLine(line, sizeof line), nullptr);
    EXPECT_TRUE(in->rewind());
    EXPECT_EQ(in->position(), 0);

    in->close();
    EXPECT_TRUE(in->eof());
    EXPECT_FALSE(in->canRead());
    EXPECT_FALSE(in->canSeek());
    EXPECT_EQ(in->read(tail, 1, 3), 0u);
    EXPECT_FALSE(in->seek(0, SEEK_SET));

    EXPECT_EQ(FileSystem::openStream("absent.bin"), nullptr);
    EXPECT_EQ(engine::FileStream::create((dir / "out.bin").string().c_str(), nullptr), nullptr);
}

TEST_F(FileSystemFiles, WriteModeTruncates)
{
    write("t.txt", "a much longer old content");
    std::unique_ptr<engine::Stream> out(
        FileSystem::openStream("t.txt", FileSystem::READ | FileSystem::WRITE));
    ASSERT_TRUE(out);
    out->write("new", 1, 3);
    out.reset();
    size_t size = 0;
    std::unique_ptr<char[]> data(FileSystem::readAll("t.txt", &size));
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(data.get(), "new");
}

TEST_F(FileSystemFiles, ReadAllAddsAZeroByteAndReportsTheLength)
{
    std::string binary("a\0b\nc", 5);
    write("sub/data.bin", binary);
    size_t size = 0;
    std::unique_ptr<char[]> data(FileSystem::readAll("sub/data.bin", &size));
    ASSERT_TRUE(data);
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(std::string(data.get(), size), binary);
    EXPECT_EQ(data[5], '\0');

    write("empty.txt", "");
    std::unique_ptr<char[]> empty(FileSystem::readAll("empty.txt"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty[0], '\0');
}

} // namespace
