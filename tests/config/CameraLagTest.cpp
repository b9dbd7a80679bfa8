// The lag the camera process stored: read as measured only when it is a
// plausible number of milliseconds, else 0, as before any measurement.
#include "config/CameraLag.h"
#include "tests/config/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

TEST(CameraLagTest, OnlyAPlausibleStoredLagCountsAsMeasured)
{
    struct Case
    {
        const char* text; // the file's text; nullptr: no file
        bool measured;
        double ms, spreadMs;
        const char* date;
    };
    const Case cases[] = {
        {"[Calibration]\nWindowWidth=1280\nLatencyMs=42.500000\nLatencySpreadMs=4.100000\n"
         "LatencyDate=2027-01-03 16:40:00\n",
         true, 42.5, 4.1, "2027-01-03"},
        {"[Calibration]\nLatencyMs=0\n", true, 0.0, 0.0, ""},
        {nullptr, false, 0.0, 0.0, ""},
        {"[Calibration]\nWindowWidth=1280\n", false, 0.0, 0.0, ""},
        {"[Calibration]\nLatencyMs=-3\n", false, 0.0, 0.0, ""},
        {"[Calibration]\nLatencyMs=12,5\n", false, 0.0, 0.0, ""},
        {"[Calibration]\nLatencyMs=nan\n", false, 0.0, 0.0, ""},
        {"[Calibration]\nLatencyMs=20000\n", false, 0.0, 0.0, ""},
        {"[Calibration]\nLatencyMs=30\nthis line is broken\n", false, 0.0, 0.0, ""},
    };
    LoggingScratchDirectory scratch;
    for (const Case& c : cases)
    {
        std::filesystem::remove_all("Camera");
        if (c.text)
        {
            std::filesystem::create_directories("Camera");
            writeTextFile(CameraLag::path, c.text);
        }
        const CameraLag lag = CameraLag::load();
        const std::string what = c.text ? c.text : "(no file)";
        EXPECT_EQ(lag.measured, c.measured) << what;
        EXPECT_DOUBLE_EQ(lag.ms, c.ms) << what;
        EXPECT_DOUBLE_EQ(lag.spreadMs, c.spreadMs) << what;
        EXPECT_EQ(lag.date, c.date) << what;
    }
}

} // namespace
