#include "os/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace
{

namespace fs = std::filesystem;

TEST(ProgramPaths, ModulePathNamesThisProgram)
{
    std::string path;
    ASSERT_TRUE(os::modulePath(path));
    // Windows executables carry their ".exe".
    EXPECT_EQ(fs::path(path).stem(), "PathsTest");
    EXPECT_TRUE(fs::path(path).is_absolute());
    EXPECT_TRUE(fs::is_regular_file(path));
}

TEST(ProgramPaths, WorkingDirectoryCanBeReadAndChanged)
{
    std::string original;
    ASSERT_TRUE(os::currentDirectory(original));
    fs::path dir = fs::temp_directory_path() / ("drawdrill-cwd-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);

    ASSERT_TRUE(os::setCurrentDirectory(dir.string()));
    std::string now;
    ASSERT_TRUE(os::currentDirectory(now));
    EXPECT_EQ(fs::path(now), fs::canonical(dir));

    std::string unchanged = now;
    EXPECT_FALSE(os::setCurrentDirectory((dir / "missing").string()));
    EXPECT_FALSE(os::setCurrentDirectory(""));
    ASSERT_TRUE(os::currentDirectory(now));
    EXPECT_EQ(now, unchanged);

    EXPECT_TRUE(os::setCurrentDirectory(original));
    fs::remove_all(dir);
}

} // namespace
