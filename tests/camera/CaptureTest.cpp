// The live source through FFmpeg's input devices, on a display read as a
// camera sees a screen: a spot that laserdot puts on a private X server shows
// in the first frame grabbed after it was drawn, stamped within one frame of
// the moment laserdot saw it on the screen (a clock the source never read).
#include "camera/CaptureSource.h"
#include "tests/camera/CameraRun.h"
#include "tests/support/Xvfb.h"

#include <algorithm>

namespace cameratest
{
namespace
{

const std::string LASERDOT = std::string(DRAWDRILL_TOOLS_DIR) + "/laserdot";

TEST(CaptureAddressTest, FormatIsEverythingBeforeTheFirstColon)
{
    struct Case
    {
        const char* address;
        bool valid;
        const char* format;
        const char* device;
    };
    const Case cases[] = {
        {"v4l2:/dev/video0", true, "v4l2", "/dev/video0"},
        {"x11grab::99", true, "x11grab", ":99"},
        {"x11grab::99.0+10,20", true, "x11grab", ":99.0+10,20"},
        {"dshow:video=USB Camera", true, "dshow", "video=USB Camera"},
        {"gdigrab:desktop", true, "gdigrab", "desktop"},
        {"/dev/video0", false, "", ""},
        {":0", false, "", ""},
        {"v4l2:", false, "", ""},
    };
    for (const Case& c : cases)
    {
        std::string format, device;
        ASSERT_EQ(camera::parseCaptureAddress(c.address, &format, &device), c.valid) << c.address;
        if (c.valid)
        {
            EXPECT_EQ(format, c.format) << c.address;
            EXPECT_EQ(device, c.device) << c.address;
        }
    }
}

TEST(CaptureSourceTest, UnknownFormatsAndMissingDevicesSayWhy)
{
    std::string error;
    EXPECT_EQ(camera::openCapture({"nosuchgrab:0", 0, 0, 0}, &error), nullptr);
    EXPECT_NE(error.find("nosuchgrab"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(camera::openCapture({"x11grab::9999", 0, 0, 30}, &error), nullptr);
    EXPECT_NE(error.find("cannot open x11grab::9999"), std::string::npos) << error;
    const std::vector<std::string> devices = camera::listCaptureDevices();
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(),
                            [](const std::string& line) { return line.rfind("x11grab:", 0) == 0; }))
        << "x11grab is among the formats listed";
}

struct SpotShown
{
    long long on = 0, off = 0;
};

std::vector<SpotShown> spotsFrom(const std::string& output)
{
    std::vector<SpotShown> spots;
    for (const std::string& line : lines(output))
    {
        SpotShown spot;
        int n = 0, x = 0, y = 0;
        if (std::sscanf(line.c_str(), "spot %d x=%d y=%d on=%lld off=%lld", &n, &x, &y, &spot.on,
                        &spot.off) == 5)
            spots.push_back(spot);
    }
    return spots;
}

// Red well above green at the point: the spot, not the black root.
bool redAt(const cv::Mat& image, int x, int y)
{
    const cv::Vec3b bgr = image.at<cv::Vec3b>(y, x);
    return bgr[2] > 200 && bgr[1] < 100;
}

TEST(CaptureSourceTest, AScreenGrabIsStampedWhenTheSpotWasOnTheScreen)
{
    testsupport::Xvfb display("640x480x24", {"-br"});
    ASSERT_TRUE(display.running());
    const int fps = 60;
    std::string error;
    std::unique_ptr<camera::FrameSource> source =
        camera::openCapture({"x11grab:" + display.display(), 0, 0, fps}, &error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->width(), 640);
    EXPECT_EQ(source->height(), 480);
    EXPECT_EQ(source->stampSource(), "device stamp (time of day, aged at arrival)");

    Scratch scratch;
    // Three spots, each on for 100 ms, 300 ms apart.
    Child dot({LASERDOT, "--radius", "8", "--ms", "100", "200,150,300", "400,300,300", "320,240,300"},
              scratch.file("dot.out"), scratch.file("dot.err"));
    ASSERT_TRUE(dot.started());
    const int points[3][2] = {{200, 150}, {400, 300}, {320, 240}};
    std::vector<long long> firstSeen(3, 0);
    int next = 0;
    bool lit = false;
    long long previous = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (next < 3 && std::chrono::steady_clock::now() < end)
    {
        camera::Frame frame;
        ASSERT_EQ(source->read(&frame), camera::FrameSource::Read::Got);
        ASSERT_GT(frame.stamp, previous) << "stamps rise from frame to frame";
        previous = frame.stamp;
        const bool shows = redAt(frame.image, points[next][0], points[next][1]);
        if (shows && !lit)
            firstSeen[static_cast<size_t>(next)] = frame.stamp;
        if (!shows && lit)
            ++next;
        lit = shows;
    }
    ASSERT_EQ(dot.wait(10000), 0) << readText(scratch.file("dot.err"));
    const std::vector<SpotShown> shown = spotsFrom(readText(scratch.file("dot.out")));
    ASSERT_EQ(shown.size(), 3u) << readText(scratch.file("dot.out"));
    const double frameTicks = TICKS_PER_SECOND / fps;
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_GT(firstSeen[i], 0) << "spot " << i + 1 << " never showed in a frame";
        const double lagMs = static_cast<double>(firstSeen[i] - shown[i].on) / 1e6;
        // The first frame grabbed after the spot was drawn: not before it
        // (less the two processes' few hundred microseconds between drawing
        // and stamping), and less than one frame period after it.
        EXPECT_GE(lagMs, -2.0) << "spot " << i + 1;
        EXPECT_LE(lagMs, frameTicks / 1e6 + 2.0) << "spot " << i + 1;
    }
}

} // namespace
} // namespace cameratest
