#include <gtest/gtest.h>

#include <regex>

#include "os/TimeOfDay.h"

namespace
{
std::tm at(int hour, int minute, int second)
{
    std::tm time{};
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 24;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}
} // namespace

TEST(TimeOfDay, TwelveHourClockWithDesignatorInTheCLocale)
{
    struct Case
    {
        int hour, minute, second;
        const char* expected;
    };
    const Case cases[] = {
        {0, 5, 9, "12:05:09 AM"},   {1, 0, 0, "01:00:00 AM"},  {11, 59, 59, "11:59:59 AM"},
        {12, 30, 0, "12:30:00 PM"}, {13, 0, 0, "01:00:00 PM"}, {23, 59, 59, "11:59:59 PM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::formatTimeOfDay(at(c.hour, c.minute, c.second), "C"), c.expected);
}

TEST(TimeOfDay, UnknownLocaleFallsBackToC)
{
    EXPECT_EQ(os::formatTimeOfDay(at(15, 4, 5), "xx_NOWHERE.UTF-8"), "03:04:05 PM");
}

TEST(TimeOfDay, CurrentTimeHasThePicture)
{
    std::string now = os::currentTimeOfDay();
    EXPECT_TRUE(std::regex_match(now, std::regex("(0[1-9]|1[0-2]):[0-5][0-9]:[0-6][0-9] .*"))) << now;
    EXPECT_LE(now.size(), 255u);
}
