// The single-holder lock beside a named resource: one holder at a time, the
// holder named to whoever is refused, and the lock free again once its
// holder lets go. Across processes it is exercised by the camera process and
// the simulator (tests/camera, tests/tools).
#include "os/ProcessLock.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace
{

std::string uniqueName()
{
    return "/drawdrill-lock-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device()());
}

TEST(ProcessLock, OneHolderAtATimeAndTheRefusedOneLearnsWhoHoldsIt)
{
    const std::string name = uniqueName();
    long holder = 99;
    std::unique_ptr<os::ProcessLock> first = os::ProcessLock::acquire(name, &holder);
    ASSERT_TRUE(first);
    EXPECT_EQ(holder, 0);
    EXPECT_EQ(first->name(), name);

    // A second taker, even in the same process, is refused and told the holder.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::unique_ptr<os::ProcessLock> second = os::ProcessLock::acquire(name, &holder);
        EXPECT_FALSE(second) << "two holders at once";
        EXPECT_EQ(holder, static_cast<long>(getpid()));
    }
    // Another name is another lock.
    std::unique_ptr<os::ProcessLock> other = os::ProcessLock::acquire(name + "-other", &holder);
    EXPECT_TRUE(other);

    first.reset();
    std::unique_ptr<os::ProcessLock> again = os::ProcessLock::acquire(name, &holder);
    EXPECT_TRUE(again) << "the lock stayed taken after its holder let go";
}

TEST(ProcessLock, AnEmptyNameIsRefused)
{
    long holder = 0;
    EXPECT_FALSE(os::ProcessLock::acquire("", &holder));
    EXPECT_EQ(holder, -1);
}

} // namespace
