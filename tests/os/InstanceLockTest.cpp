// One drill per ring: a second claim finds the lock taken while the first
// holds it, and free again once the holder lets go (or ends). Windows keys
// the lock by the ring's name, Linux by the program's folder.
#include "os/InstanceLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#if !defined(_WIN32)
#include "os/Process.h"
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

using Outcome = os::InstanceLock::Outcome;

struct InstanceLockTest : ::testing::Test
{
    std::string ring = "drawdrill-lock-test-" + std::to_string(std::random_device()());
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ring;

    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::unique_ptr<os::InstanceLock> claim(Outcome& outcome, const std::string& ringName,
                                            const std::filesystem::path& in)
    {
        return os::InstanceLock::claim(ringName, in.string(), outcome);
    }
};

TEST_F(InstanceLockTest, ASecondClaimFindsTheLockHeldUntilTheFirstLetsGo)
{
    Outcome first = Outcome::Unavailable;
    std::unique_ptr<os::InstanceLock> holder = claim(first, ring, folder);
    ASSERT_EQ(first, Outcome::Claimed);
    ASSERT_TRUE(holder);

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Outcome second = Outcome::Claimed;
        EXPECT_FALSE(claim(second, ring, folder)) << "attempt " << attempt;
        EXPECT_EQ(second, Outcome::HeldElsewhere) << "attempt " << attempt;
    }

    holder.reset();
    Outcome again = Outcome::Unavailable;
    EXPECT_TRUE(claim(again, ring, folder));
    EXPECT_EQ(again, Outcome::Claimed) << "the lock is free once its holder let go";
}

TEST_F(InstanceLockTest, DrillsOnAnotherRingOrInAnotherFolderDoNotMeet)
{
    Outcome first = Outcome::Unavailable;
    std::unique_ptr<os::InstanceLock> holder = claim(first, ring, folder);
    ASSERT_EQ(first, Outcome::Claimed);
    const std::filesystem::path other = folder / "other";
    std::filesystem::create_directories(other);
    Outcome second = Outcome::Unavailable;
#if defined(_WIN32)
    // The mutex is the ring's: another folder on the same ring is the same
    // drill, another ring is not.
    EXPECT_FALSE(claim(second, ring, other));
    EXPECT_EQ(second, Outcome::HeldElsewhere);
    EXPECT_TRUE(claim(second, ring + "-b", folder));
    EXPECT_EQ(second, Outcome::Claimed);
#else
    EXPECT_TRUE(claim(second, ring, other));
    EXPECT_EQ(second, Outcome::Claimed) << "the lock file is the folder's";
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / os::InstanceLock::FILE_NAME));
#endif
}

#if !defined(_WIN32)
TEST_F(InstanceLockTest, AFolderItCannotWriteLocksInTheRuntimeFolderElseGivesNoAnswer)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes every folder";
    const std::filesystem::path closed = folder / "closed";
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directories(closed);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(closed,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved != nullptr ? saved : "";

    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Outcome first = Outcome::Unavailable;
    std::unique_ptr<os::InstanceLock> holder = claim(first, ring, closed);
    Outcome second = Outcome::Claimed;
    std::unique_ptr<os::InstanceLock> other = claim(second, ring, closed);
    unsetenv("XDG_RUNTIME_DIR");
    Outcome without = Outcome::Claimed;
    std::unique_ptr<os::InstanceLock> none = claim(without, ring, closed);
    if (saved != nullptr)
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);

    EXPECT_EQ(first, Outcome::Claimed);
    EXPECT_EQ(second, Outcome::HeldElsewhere);
    EXPECT_EQ(without, Outcome::Unavailable) << "no runtime folder: no answer, and the drill runs";
}

TEST_F(InstanceLockTest, AMissingFolderGivesNoAnswerAndAChildDoesNotInheritTheLock)
{
    Outcome missing = Outcome::Claimed;
    EXPECT_FALSE(claim(missing, ring, folder / "no" / "such"));
    EXPECT_EQ(missing, Outcome::Unavailable);

    // The launcher the drill starts at its end runs on after it: it must not
    // keep the next drill from starting.
    Outcome first = Outcome::Unavailable;
    std::unique_ptr<os::InstanceLock> holder = claim(first, ring, folder);
    ASSERT_EQ(first, Outcome::Claimed);
    std::unique_ptr<os::ChildProcess> child = os::ChildProcess::start({"/bin/sleep", "10"});
    ASSERT_TRUE(child);
    holder.reset();
    Outcome next = Outcome::Unavailable;
    EXPECT_TRUE(claim(next, ring, folder));
    EXPECT_EQ(next, Outcome::Claimed) << "the child still holds the lock";
}
#endif

} // namespace
