// The system's reason for a failed call, as messages quote it: each backend
// reads its own error code, so a failure never reads as success.
#include "os/SystemError.h"
#include "os/Files.h"
#include "os/SharedMemory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace
{

std::string successText()
{
#if defined(_WIN32)
    SetLastError(0);
#endif
    errno = 0;
    return os::lastSystemError();
}

TEST(SystemError, AFailedOpenIsReportedWithTheSystemsReasonNotAsSuccess)
{
    const std::string success = successText();
    struct Case
    {
        const char* what;
        bool (*fail)();
    };
    const Case cases[] = {
        {"a file that is not there",
         [] { return os::openFile("no-such-folder-for-this-test/none.ini", "r") == nullptr; }},
        // A name the system refuses for a shared block: a folder inside a
        // POSIX name, a namespace that does not exist in a Windows one.
        {"a shared block under an impossible name",
         [] { return os::SharedMemory::openOrCreate("/drawdrill/no\\such\\block", 64) == nullptr; }},
    };
    for (const Case& test : cases)
    {
        successText();
        ASSERT_TRUE(test.fail()) << test.what << " did not fail";
        const std::string reason = os::lastSystemError();
        EXPECT_FALSE(reason.empty()) << test.what;
        EXPECT_NE(reason, success) << test.what << ": the reason reads as the success text";
        EXPECT_NE(reason.back(), '\n') << test.what;
        EXPECT_NE(reason.back(), '.') << test.what;
    }
}

TEST(SystemError, ReadingTheReasonKeepsTheCodeForTheNextReader)
{
    successText();
    ASSERT_EQ(os::openFile("no-such-folder-for-this-test/none.ini", "r"), nullptr);
    const std::string first = os::lastSystemError();
    EXPECT_EQ(os::lastSystemError(), first);
}

} // namespace
