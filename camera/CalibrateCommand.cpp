#include "camera/CalibrateCommand.h"

#include "camera/Calibration.h"
#include "camera/CounterClock.h"
#include "camera/ExitStatus.h"
#include "camera/FlashWindow.h"
#include "camera/LatencyCommand.h"
#include "camera/OpenSource.h"
#include "camera/Pattern.h"
#include "camera/Preview.h"
#include "camera/ViewWindow.h"
#include "config/GlobalSettings.h"
#include "os/Signals.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace camera
{

namespace
{

struct Points
{
    std::vector<cv::Point2d> camera, window;
    cv::Mat lastImage;
};

// The board, averaged over several sightings to beat the sensor noise; false
// with the reason told when it was never seen.
bool findBoard(FrameSource& source, ViewWindow* window, bool live, int windowWidth, int windowHeight,
               Points* points)
{
    const int64_t frequency = counterFrequency();
    const int64_t started = counterNow();
    const int64_t limit = started + 60 * frequency;
    const PatternLayout layout = patternLayout(windowWidth, windowHeight);
    points->window = layout.corners();
    std::vector<cv::Point2d> sum(points->window.size());
    int sightings = 0;
    long looked = 0;
    Frame frame;
    while (sightings < 8 && counterNow() < limit && !os::stopRequested())
    {
        if (window != nullptr && !window->pump())
            break;
        if (source.read(&frame) != FrameSource::Read::Got)
            break;
        points->lastImage = frame.image.clone();
        // Give a live camera a second to settle on the new picture.
        if (live && frame.stamp - started < frequency)
            continue;
        if (looked++ % 3 != 0)
            continue;
        std::vector<cv::Point2d> found;
        if (!findPattern(frame.image, layout, &found))
            continue;
        for (size_t i = 0; i < found.size(); ++i)
            sum[i] += found[i];
        ++sightings;
    }
    if (sightings == 0)
    {
        std::fprintf(
            stderr,
            "drawcam: the pattern was not found in the camera image: looked in %ld frames of "
            "%s for a chessboard of %dx%d inner corners, squares of %d window pixels, as "
            "drawn for a %dx%d window; check that the camera sees the whole screen in focus and that "
            "--window is the drill's window, or use --manual\n",
            (looked + 2) / 3, source.mode().c_str(), layout.columns, layout.rows, layout.square, windowWidth,
            windowHeight);
        return false;
    }
    for (const cv::Point2d& point : sum)
        points->camera.push_back(point / sightings);
    return true;
}

// The operator fires at each mark in turn; the detector sees the whole
// frame, since there is no calibration to mask it with yet.
bool shootMarks(const Arguments& arguments, FrameSource& source, ViewWindow* window, int windowWidth,
                int windowHeight, Points* points)
{
    points->window = manualMarks(windowWidth, windowHeight);
    DetectorSettings settings = arguments.detector;
    settings.minGapMs = std::max(settings.minGapMs, 500.0);
    ShotDetector detector(settings, source.width(), source.height());
    std::vector<DetectedShot> shots;
    Frame frame;
    std::fprintf(stderr, "drawcam: fire once at each of the four marks, top left first, clockwise\n");
    while (points->camera.size() < 4 && !os::stopRequested())
    {
        if (window != nullptr && !window->pump())
            break;
        if (source.read(&frame) != FrameSource::Read::Got)
            break;
        points->lastImage = frame.image.clone();
        shots.clear();
        detector.process(frame.image.data, frame.image.step, frame.stamp, counterFrequency(), &shots);
        for (const DetectedShot& shot : shots)
            if (points->camera.size() < 4)
            {
                points->camera.emplace_back(shot.x, shot.y);
                std::fprintf(stderr, "drawcam: mark %zu seen at camera %.1f %.1f\n", points->camera.size(),
                             shot.x, shot.y);
                if (window != nullptr)
                    window->show(renderManualMarks(windowWidth, windowHeight,
                                                   static_cast<int>(points->camera.size())));
            }
    }
    if (points->camera.size() < 4)
    {
        std::fprintf(stderr, "drawcam: only %zu of the four marks were shot\n", points->camera.size());
        return false;
    }
    return true;
}

// The result for the operator: the camera view with the outline found.
void showResult(const Points& points, const Calibration& result, double rms)
{
    cv::Mat view = points.lastImage.clone();
    drawWindowOutline(view, result.cameraToWindow, result.windowWidth, result.windowHeight);
    for (const cv::Point2d& point : points.camera)
        cv::circle(view, cv::Point(static_cast<int>(point.x), static_cast<int>(point.y)), 3,
                   cv::Scalar(0, 255, 0), cv::FILLED);
    char text[96];
    std::snprintf(text, sizeof text, "calibrated: error %.2f px, saved", rms);
    cv::putText(view, text, cv::Point(10, 30), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(0, 255, 255), 2);
    std::unique_ptr<ViewWindow> shown =
        ViewWindow::open("drawcam calibration result", 40, 40, view.cols, view.rows, false);
    const int64_t until = counterNow() + 4 * counterFrequency();
    while (shown && counterNow() < until && shown->pump() && !os::stopRequested())
    {
        shown->show(view);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

int writePattern(const Arguments& arguments)
{
    const cv::Mat pattern = renderPattern(arguments.windowWidth, arguments.windowHeight);
    if (!cv::imwrite(arguments.output, pattern))
    {
        std::fprintf(stderr, "drawcam: cannot write %s\n", arguments.output.c_str());
        return EXIT_BAD_ARGUMENTS;
    }
    std::printf("pattern %dx%d written to %s\n", arguments.windowWidth, arguments.windowHeight,
                arguments.output.c_str());
    return EXIT_DONE;
}

int runCalibrate(const Arguments& arguments)
{
    // The window the homography is made for: --window, else the drill's
    // monitor. Without either, any size would be a guess that puts every
    // shot in the wrong place. A replay with --window needs no display at all.
    const bool live = arguments.replay.empty();
    int windowX = 0, windowY = 0, monitorWidth = 0, monitorHeight = 0;
    const bool monitorKnown =
        (live || arguments.windowWidth == 0) &&
        drillMonitor(GlobalSettings::defaultPath, &windowX, &windowY, &monitorWidth, &monitorHeight);
    int windowWidth = arguments.windowWidth, windowHeight = arguments.windowHeight;
    if (windowWidth == 0 && monitorKnown)
    {
        windowWidth = monitorWidth;
        windowHeight = monitorHeight;
    }
    if (windowWidth == 0)
    {
        std::fprintf(stderr,
                     "drawcam: there is no display to find the drill's monitor on, so the window size "
                     "is unknown; give --window WxH (the drill's window, 1280x720 in TestMode)\n");
        return EXIT_CALIBRATION;
    }

    std::string error;
    std::unique_ptr<FrameSource> source = openSource(arguments, &error);
    if (!source)
    {
        std::fprintf(stderr, "drawcam: %s\n", error.c_str());
        return EXIT_NO_SOURCE;
    }

    // A live calibration shows what the camera must see on the drill's
    // monitor; a replay already shows it.
    std::unique_ptr<ViewWindow> window;
    if (live)
    {
        if (!monitorKnown)
        {
            std::fprintf(stderr,
                         "drawcam: a live calibration shows its pattern on the drill's monitor, and there "
                         "is no display to show it on\n");
            return EXIT_CALIBRATION;
        }
        window = ViewWindow::open("drawcam calibration", windowX, windowY, windowWidth, windowHeight, true);
        if (!window)
        {
            std::fprintf(stderr, "drawcam: cannot open the calibration window\n");
            return EXIT_CALIBRATION;
        }
        window->show(arguments.manual ? renderManualMarks(windowWidth, windowHeight, 0)
                                      : renderPattern(windowWidth, windowHeight));
    }

    Points points;
    const bool found = arguments.manual
                           ? shootMarks(arguments, *source, window.get(), windowWidth, windowHeight, &points)
                           : findBoard(*source, window.get(), live, windowWidth, windowHeight, &points);
    if (!found)
        return EXIT_CALIBRATION;

    Calibration result;
    double rms = 0.0, worst = 0.0;
    if (!fitHomography(points.camera, points.window, &result.cameraToWindow, &rms, &worst))
    {
        std::fprintf(stderr, "drawcam: the points found give no usable mapping; calibrate again\n");
        return EXIT_CALIBRATION;
    }
    result.windowWidth = windowWidth;
    result.windowHeight = windowHeight;
    result.cameraMode = source->mode();
    result.date = localDateTime();
    const std::string path = calibrationPath(arguments);
    // A live calibration measures the lag at its end, on the same window
    // and camera, so a range that calibrates has its lag too.
    if (window)
    {
        FlashWindow flashes(*window, windowWidth, windowHeight);
        if (!measureLag(*source, flashes, arguments.flashes, &result))
            std::fprintf(stderr, "drawcam: the calibration is saved without a lag; run \"drawcam latency\" "
                                 "to measure it\n");
    }
    if (!result.save(path))
    {
        std::fprintf(stderr, "drawcam: cannot write %s\n", path.c_str());
        return EXIT_CALIBRATION;
    }
    std::printf("calibrated %dx%d window from %zu points: reprojection error %.3f px (largest %.3f px)\n",
                windowWidth, windowHeight, points.camera.size(), rms, worst);
    std::printf("saved %s\n", path.c_str());
    std::fflush(stdout);
    if ((window || arguments.preview) && !points.lastImage.empty())
    {
        window.reset();
        showResult(points, result, rms);
    }
    return EXIT_DONE;
}

} // namespace camera
