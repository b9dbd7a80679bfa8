// The event trace writes only when DRAWDRILL_TRACE names a file, appends to
// what is there, and has every line on disk as soon as it is traced.

#include "config/EventTrace.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class EventTraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device random;
        folder_ = fs::temp_directory_path() /
                  ("drawdrill-trace-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(folder_);
        path_ = folder_ / "trace.txt";
        stopEventTrace();
    }

    void TearDown() override
    {
        stopEventTrace();
        testsupport::unsetEnvironment("DRAWDRILL_TRACE");
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::vector<std::string> lines() const
    {
        std::ifstream in(path_);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line))
            out.push_back(line);
        return out;
    }

    fs::path folder_;
    fs::path path_;
};

TEST_F(EventTraceTest, WithoutTheVariableNothingIsWritten)
{
    testsupport::unsetEnvironment("DRAWDRILL_TRACE");
    startEventTrace();
    EXPECT_FALSE(eventTraceEnabled());
    traceEvent("quit");
    EXPECT_TRUE(fs::is_empty(folder_));

    testsupport::setEnvironment("DRAWDRILL_TRACE", "");
    stopEventTrace();
    startEventTrace();
    EXPECT_FALSE(eventTraceEnabled()) << "an empty name is no file";
}

TEST_F(EventTraceTest, EachLineIsMillisecondsThenTheEventAndIsOnDiskAtOnce)
{
    std::ofstream(path_) << "earlier run\n";
    testsupport::setEnvironment("DRAWDRILL_TRACE", path_.string());
    startEventTrace();
    ASSERT_TRUE(eventTraceEnabled());

    traceEvent("screen %s", "MainMenu");
    // Read while the trace is still open: the line must already be there.
    std::vector<std::string> now = lines();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0], "earlier run") << "the trace appends";

    traceEvent("time %d %.3f", 2, 0.4125);
    traceEvent("shot camera %d %d hit %d", 640, 360, 1);
    now = lines();
    ASSERT_EQ(now.size(), 4u);
    const char* events[] = {"screen MainMenu", "time 2 0.412", "shot camera 640 360 hit 1"};
    long long previous = 0;
    for (int i = 0; i < 3; ++i)
    {
        std::istringstream words(now[i + 1]);
        long long ms = -1;
        words >> ms;
        EXPECT_GE(ms, previous) << now[i + 1];
        EXPECT_LT(ms, 60000) << "milliseconds since the trace started, not since boot";
        previous = ms;
        std::string rest;
        std::getline(words, rest);
        EXPECT_EQ(rest, std::string(" ") + events[i]);
    }
}

} // namespace
