// The lag measurement on a display read as a camera sees a screen: flashes in
// a real window, grabbed through FFmpeg's screen device. A grab follows the
// picture by less than one frame, and a camera pipeline that holds its frames
// 40 ms longer measures 40 ms more.
#include "camera/Calibration.h"
#include "camera/CaptureSource.h"
#include "camera/FlashWindow.h"
#include "camera/HeldSource.h"
#include "camera/LatencyMeter.h"
#include "config/CameraLag.h"
#include "tests/support/Xvfb.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace
{

// One display for the whole program, and SDL's video kept started on it:
// SDL unloads its D-Bus library when its video stops, after which the leak
// checker can no longer name the library's own buffers.
const testsupport::Xvfb& sharedDisplay()
{
    static testsupport::Xvfb display("640x240x24", {"-br"});
    static const bool video = display.running() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)video;
    return display;
}

struct Measured
{
    bool ok = false;
    std::string error;
    camera::LatencyResult result;
};

Measured measureOnScreen(const testsupport::Xvfb& display, int fps, int holdMs)
{
    Measured measured;
    std::unique_ptr<camera::FrameSource> source =
        camera::openCapture({"x11grab:" + display.display(), 320, 240, fps}, &measured.error);
    if (!source)
        return measured;
    source = camera::holdFrames(std::move(source), holdMs);
    std::unique_ptr<camera::FlashWindow> window = camera::FlashWindow::open(0, 0, 320, 240);
    if (!window)
    {
        measured.error = "no flash window";
        return measured;
    }
    camera::LatencySettings settings;
    settings.flashes = 8;
    settings.flashMs = 80;
    settings.minGapMs = 120;
    settings.maxGapMs = 220;
    measured.ok = camera::measureLatency(*source, *window, settings, &measured.result, &measured.error);
    return measured;
}

TEST(LatencyMeterTest, AScreenGrabSeesEachFlashWithinAFrameAndAHeldPipelineMeasuresItsHold)
{
    const testsupport::Xvfb& display = sharedDisplay();
    ASSERT_TRUE(display.running());
    const int fps = 60;
    const double frameMs = 1000.0 / fps;

    const Measured direct = measureOnScreen(display, fps, 0);
    ASSERT_TRUE(direct.ok) << direct.error;
    EXPECT_LT(direct.result.darkLevel, 10.0);
    EXPECT_GT(direct.result.brightLevel, 245.0);
    ASSERT_EQ(direct.result.lagsMs.size(), 8u);
    for (double lag : direct.result.lagsMs)
    {
        // The first grab after the flash was presented: within a frame,
        // and not before it but for the grabber's stamp taken just ahead of
        // its read of the screen.
        EXPECT_GE(lag, -2.0);
        EXPECT_LE(lag, frameMs + 3.0);
    }

    const Measured held = measureOnScreen(display, fps, 40);
    ASSERT_TRUE(held.ok) << held.error;
    EXPECT_NEAR(held.result.medianMs - direct.result.medianMs, 40.0, 5.0 + frameMs / 2)
        << "direct " << direct.result.medianMs << " ms, held " << held.result.medianMs << " ms";
    for (double lag : held.result.lagsMs)
        EXPECT_NEAR(lag, 40.0 + frameMs / 2, frameMs / 2 + 3.0);
}

TEST(LatencyMeterTest, ACameraThatSeesNoFlashSaysSo)
{
    // The grab looks at a part of the screen the flash window does not cover.
    const testsupport::Xvfb& display = sharedDisplay();
    ASSERT_TRUE(display.running());
    std::string error;
    std::unique_ptr<camera::FrameSource> source =
        camera::openCapture({"x11grab:" + display.display() + "+400,0", 200, 200, 30}, &error);
    ASSERT_NE(source, nullptr) << error;
    std::unique_ptr<camera::FlashWindow> window = camera::FlashWindow::open(0, 0, 320, 240);
    ASSERT_NE(window, nullptr);
    camera::LatencyResult result;
    EXPECT_FALSE(camera::measureLatency(*source, *window, camera::LatencySettings(), &result, &error));
    EXPECT_NE(error.find("cannot tell the flashes apart"), std::string::npos) << error;
}

TEST(LatencyMeterTest, TheStoredLagIsTheOneTheDrillReads)
{
    char pattern[] = "/tmp/drawcam-lag-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/Camera/Calibration.ini";
    camera::Calibration calibration;
    calibration.windowWidth = 1920;
    calibration.windowHeight = 1080;
    calibration.date = "2027-01-03 16:00:00";
    ASSERT_TRUE(calibration.save(path));
    EXPECT_FALSE(CameraLag::load(path).measured) << "a calibration without a lag measured";

    calibration.latencyMs = 42.25;
    calibration.latencySpreadMs = 4.5;
    calibration.latencyDate = "2027-01-03 16:05:00";
    ASSERT_TRUE(calibration.save(path));
    camera::Calibration reread;
    std::string error;
    ASSERT_TRUE(camera::Calibration::load(path, &reread, &error)) << error;
    EXPECT_DOUBLE_EQ(reread.latencyMs, 42.25);
    EXPECT_DOUBLE_EQ(reread.latencySpreadMs, 4.5);
    EXPECT_EQ(reread.latencyDate, "2027-01-03 16:05:00");
    const CameraLag lag = CameraLag::load(path);
    EXPECT_TRUE(lag.measured);
    EXPECT_DOUBLE_EQ(lag.ms, 42.25);
    EXPECT_EQ(lag.date, "2027-01-03");
    std::filesystem::remove_all(pattern);
}

} // namespace
