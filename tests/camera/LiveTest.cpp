// drawcam live, as a process, on a private X server read through FFmpeg's
// screen device as a camera sees a screen: calibration shows its board and
// finds the display's own mapping (identity), the lag measurement sees a
// camera pipeline that holds its frames 40 ms longer as 40 ms more, and a
// camera that goes away (the display killed) is waited for and used again
// once it is back, and the preview shows what the camera sees with the
// screen's outline and the shots.
#include "camera/Calibration.h"
#include "tests/camera/CameraRun.h"
#include "tests/support/Xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>

namespace cameratest
{
namespace
{

const std::string LASERDOT = std::string(DRAWDRILL_TOOLS_DIR) + "/laserdot";

std::string identityCalibration(int width, int height)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return calibrationText(identity, width, height);
}

// The latency line drawcam prints: the median lag, ms; -1 when absent.
double printedLatency(const std::string& output)
{
    for (const std::string& line : lines(output))
    {
        double ms = 0;
        if (std::sscanf(line.c_str(), "latency %lf ms", &ms) == 1)
            return ms;
    }
    return -1;
}

TEST(LiveTest, CalibrationOnAScreenGrabFindsTheDisplaysOwnMappingAndItsLag)
{
    testsupport::Xvfb display("1280x720x24", {"-br"});
    ASSERT_TRUE(display.running());
    Scratch scratch;
    const std::string path = scratch.file("Calibration.ini");
    Child calibrate({DRAWCAM, "calibrate", "--capture", "x11grab:" + display.display(), "--fps", "30",
                     "--calibration", path, "--flashes", "6"},
                    scratch.file("out"), scratch.file("err"));
    ASSERT_EQ(calibrate.wait(120000), 0) << readText(scratch.file("out")) << readText(scratch.file("err"));

    camera::Calibration calibration;
    std::string error;
    ASSERT_TRUE(camera::Calibration::load(path, &calibration, &error)) << error;
    EXPECT_EQ(calibration.windowWidth, 1280);
    EXPECT_EQ(calibration.windowHeight, 720);
    // The grab reads the window's own pixels, so the mapping is the identity.
    const double points[][2] = {{0.5, 0.5},   {640, 360},      {1279.5, 0.5},
                                {0.5, 719.5}, {1279.5, 719.5}, {200, 600}};
    for (const auto& point : points)
    {
        double x = 0, y = 0;
        ASSERT_TRUE(calibration.cameraToWindow.apply(point[0], point[1], &x, &y));
        EXPECT_NEAR(x, point[0], 1.0) << "camera " << point[0] << "," << point[1];
        EXPECT_NEAR(y, point[1], 1.0) << "camera " << point[0] << "," << point[1];
    }
    // Its end measured the lag: a grab sees a picture within a frame.
    const std::string printed = readText(scratch.file("out"));
    const double lag = printedLatency(printed);
    EXPECT_NE(printed.find(", 6 flashes,"), std::string::npos) << printed;
    EXPECT_NEAR(calibration.latencyMs, lag, 0.05);
    EXPECT_GE(calibration.latencyMs, 0.0);
    EXPECT_LE(calibration.latencyMs, 1000.0 / 30 + 3.0);
    EXPECT_FALSE(calibration.latencyDate.empty());
}

TEST(LiveTest, APipelineThatHoldsItsFramesLongerMeasuresThatMuchMoreLag)
{
    testsupport::Xvfb display("640x480x24", {"-br"});
    ASSERT_TRUE(display.running());
    Scratch scratch;
    ASSERT_TRUE(scratch.write("Calibration.ini", identityCalibration(640, 480)));
    // A small grab at a high rate: its frame period (5 ms) is what the
    // measurement's own spread comes from.
    auto measure = [&](const std::string& hold)
    {
        std::vector<std::string> command = {
            DRAWCAM, "latency", "--capture",     "x11grab:" + display.display(),  "--size",    "320x240",
            "--fps", "200",     "--calibration", scratch.file("Calibration.ini"), "--flashes", "8"};
        if (!hold.empty())
            command.insert(command.end(), {"--hold-ms", hold});
        Child run(command, scratch.file("out"), scratch.file("err"));
        EXPECT_EQ(run.wait(60000), 0) << readText(scratch.file("err"));
        return printedLatency(readText(scratch.file("out")));
    };
    const double direct = measure("");
    const double held = measure("40");
    ASSERT_GE(direct, 0.0);
    ASSERT_GE(held, 0.0);
    EXPECT_NEAR(held - direct, 40.0, 5.0) << "direct " << direct << " ms, held " << held << " ms";
}

// Starts Xvfb on a display number of the test's choosing (so it can come
// back under the same name).
std::unique_ptr<Child> startServer(const std::string& name, const Scratch& scratch)
{
    auto server =
        std::make_unique<Child>(std::vector<std::string>{"/usr/bin/Xvfb", name, "-screen", "0", "640x480x24",
                                                         "-br", "-noreset", "-nolisten", "tcp"},
                                "/dev/null", scratch.file("xvfb.err"));
    // Up once a client can connect.
    for (int i = 0; i < 100; ++i)
    {
        Child probe({"/usr/bin/xdpyinfo", "-display", name}, "/dev/null", "/dev/null");
        if (probe.wait(5000) == 0)
            return server;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

TEST(LiveTest, ACameraThatGoesAwayIsWaitedForAndUsedAgain)
{
    Scratch scratch;
    // A display number no other test picks: the private servers count up from 0.
    const std::string name = ":" + std::to_string(400 + getpid() % 400);
    std::unique_ptr<Child> server = startServer(name, scratch);
    ASSERT_NE(server, nullptr) << readText(scratch.file("xvfb.err"));
    ASSERT_TRUE(scratch.write("Calibration.ini", identityCalibration(640, 480)));
    const std::string ring = uniqueRing();
    Child drawcam({DRAWCAM, "--capture", "x11grab:" + name, "--fps", "30", "--window", "640x480",
                   "--calibration", scratch.file("Calibration.ini"), "--name", ring, "--laser", "any"},
                  scratch.file("out"), scratch.file("err"));
    ASSERT_TRUE(drawcam.started());
    auto waitFor = [&](const std::string& file, const std::string& text, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            if (readText(scratch.file(file)).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    ASSERT_TRUE(waitFor("out", "source ", 20000)) << readText(scratch.file("err"));

    server.reset(); // the camera unplugged
    ASSERT_TRUE(waitFor("err", "stopped delivering frames (unplugged?); retrying every second", 10000))
        << readText(scratch.file("err"));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_NE(readText(scratch.file("err")).find("still no camera"), std::string::npos)
        << "each retry says so: " << readText(scratch.file("err"));

    server = startServer(name, scratch);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(waitFor("err", "the camera is back", 10000)) << readText(scratch.file("err"));
    // And it sees again: a spot on the display comes out as a shot where it was.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", name.c_str(), 1);
    Child dot({LASERDOT, "--radius", "6", "--ms", "120", "300,200"}, scratch.file("dot.out"),
              scratch.file("dot.err"));
    setenv("DISPLAY", display.c_str(), 1);
    ASSERT_EQ(dot.wait(10000), 0) << readText(scratch.file("dot.err"));
    ASSERT_TRUE(waitFor("out", "shot ", 5000))
        << readText(scratch.file("out")) << readText(scratch.file("err"));
    double x = 0, y = 0;
    long long stamp = 0;
    for (const std::string& line : lines(readText(scratch.file("out"))))
        std::sscanf(line.c_str(), "shot %lf %lf %lld", &x, &y, &stamp);
    EXPECT_NEAR(x, 300.5, 2.0);
    EXPECT_NEAR(y, 200.5, 2.0);
    drawcam.stop();
    EXPECT_EQ(drawcam.wait(10000), 0) << readText(scratch.file("err"));
    server.reset();
    std::vector<std::string> unlink = {"/bin/rm", "-f", "/dev/shm" + ring};
    Child(unlink, "/dev/null", "/dev/null").wait(5000);
}

// The root window of a display as BGR, empty when it cannot be read.
cv::Mat screenOf(const std::string& name)
{
    cv::Mat picture;
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr)
        return picture;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image != nullptr)
    {
        picture.create(attributes.height, attributes.width, CV_8UC3);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                picture.at<cv::Vec3b>(y, x) =
                    cv::Vec3b(static_cast<uint8_t>(pixel & 0xff), static_cast<uint8_t>((pixel >> 8) & 0xff),
                              static_cast<uint8_t>((pixel >> 16) & 0xff));
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

int countColour(const cv::Mat& picture, const cv::Rect& area, const cv::Vec3b& low, const cv::Vec3b& high)
{
    int count = 0;
    const cv::Rect inside = area & cv::Rect(0, 0, picture.cols, picture.rows);
    for (int y = inside.y; y < inside.y + inside.height; ++y)
        for (int x = inside.x; x < inside.x + inside.width; ++x)
        {
            const cv::Vec3b p = picture.at<cv::Vec3b>(y, x);
            if (p[0] >= low[0] && p[0] <= high[0] && p[1] >= low[1] && p[1] <= high[1] && p[2] >= low[2] &&
                p[2] <= high[2])
                ++count;
        }
    return count;
}

TEST(LiveTest, ThePreviewShowsTheCameraViewTheOutlineAndTheShot)
{
    // The preview on one display, the "camera" reading another.
    testsupport::Xvfb operatorScreen("1280x720x24", {"-br"});
    testsupport::Xvfb range("640x480x24", {"-br"});
    ASSERT_TRUE(operatorScreen.running() && range.running());
    Scratch scratch;
    ASSERT_TRUE(scratch.write("Calibration.ini", identityCalibration(640, 480)));
    const std::string ring = uniqueRing();
    setenv("DISPLAY", operatorScreen.display().c_str(), 1);
    Child drawcam({DRAWCAM, "--capture", "x11grab:" + range.display(), "--fps", "30", "--window", "640x480",
                   "--calibration", scratch.file("Calibration.ini"), "--name", ring, "--laser", "any",
                   "--preview", "--status"},
                  scratch.file("out"), scratch.file("err"));
    setenv("DISPLAY", range.display().c_str(), 1);
    Child dot({LASERDOT, "--radius", "6", "--ms", "150", "300,200,1500"}, scratch.file("dot.out"),
              scratch.file("dot.err"));
    ASSERT_EQ(dot.wait(15000), 0) << readText(scratch.file("dot.err"));
    // The shot's ring is held a second and a half on the preview.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const cv::Mat picture = screenOf(operatorScreen.display());
    ASSERT_FALSE(picture.empty());
    cv::imwrite(scratch.file("preview.png"), picture);
    const std::string output = readText(scratch.file("out"));
    EXPECT_NE(output.find("shot "), std::string::npos) << output << readText(scratch.file("err"));
    drawcam.stop();
    EXPECT_EQ(drawcam.wait(10000), 0) << readText(scratch.file("err"));
    Child({"/bin/rm", "-f", "/dev/shm" + ring, "/dev/shm" + ring + ".lock"}, "/dev/null", "/dev/null")
        .wait(5000);

    // The preview window stands at (40, 40) with the camera's size.
    const cv::Rect window(40, 40, 640, 480);
    // The calibrated outline (yellow) along the window's edges.
    EXPECT_GT(countColour(picture, cv::Rect(40, 40, 640, 4), {0, 200, 200}, {80, 255, 255}), 300)
        << "no outline along the top; " << scratch.file("preview.png");
    // The shot's ring (green) around where the spot was.
    EXPECT_GT(
        countColour(picture, cv::Rect(40 + 300 - 14, 40 + 200 - 14, 28, 28), {0, 150, 0}, {120, 255, 120}),
        20)
        << "no shot ring around the spot; " << scratch.file("preview.png");
    // The status line in white text in the top rows.
    EXPECT_GT(countColour(picture, cv::Rect(40, 40, 640, 40), {200, 200, 200}, {255, 255, 255}), 100)
        << "no status line; " << scratch.file("preview.png");
    EXPECT_EQ(countColour(picture, cv::Rect(700, 0, 580, 720), {1, 1, 1}, {255, 255, 255}), 0)
        << "the preview stays in its window";
    (void)window;
}

} // namespace
} // namespace cameratest
