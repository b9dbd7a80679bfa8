// drawcam: the camera process. It watches the projection through a camera
// (or replays a recording of it), finds each laser pulse, maps it to the
// drill window's client pixels with the stored calibration and writes it
// into the shot ring, stamped with the moment its frame was captured.
//
// [arguments]   the command line
// [calibrate]   pattern, automatic and manual calibration
// [run]         capture, detect, write, status and preview

#include "camera/Calibration.h"
#include "camera/CameraSource.h"
#include "camera/FrameSource.h"
#include "camera/Pattern.h"
#include "camera/ShotDetector.h"
#include "camera/ViewWindow.h"
#include "config/GlobalSettings.h"
#include "os/Clock.h"
#include "os/Paths.h"
#include "shot/ShotWriter.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace camera;

const char* const USAGE =
    "Usage: drawcam [options]                      find laser shots and write them into the shot ring\n"
    "       drawcam calibrate [options] [--manual] calibrate the camera against the drill's window\n"
    "       drawcam pattern --size WxH --output FILE.png\n"
    "\n"
    "Source (one of):\n"
    "  --device DEV       live camera (default /dev/video0)\n"
    "  --size WxH         camera resolution (default 1280x720)\n"
    "  --fps N            camera frame rate (default 60)\n"
    "  --format F         mjpeg or yuyv (default mjpeg)\n"
    "  --exposure N       manual exposure in the driver's units (UVC: 100 us); automatic\n"
    "                     exposure is switched off either way where the driver allows\n"
    "  --gain N           manual gain\n"
    "  --replay FILE      a recording (any video FFmpeg reads), paced in real time\n"
    "  --fast             replay as fast as possible, with the same stamps\n"
    "\n"
    "Detection:\n"
    "  --laser C          red, green, ir or any (default red)\n"
    "  --rise N           brightness rise a pulse needs over the frame before, 1-255\n"
    "                     (default: each place's own, from its brightness and noise)\n"
    "  --peak N           brightness a pulse's core needs besides, 1-255 (default none)\n"
    "  --min-area N       smallest pulse, camera pixels (default 3)\n"
    "  --max-area N       largest pulse, camera pixels (default: a 32nd of the image\n"
    "                     width, squared)\n"
    "  --min-gap MS       shots at one place closer together are one (default 60)\n"
    "\n"
    "Other:\n"
    "  --calibration FILE calibration file (default Camera/Calibration.ini beside drawcam)\n"
    "  --window WxH       the drill's window size (default: its monitor's, as the drill\n"
    "                     chooses it; give 1280x720 for a drill in TestMode)\n"
    "  --name NAME        shot ring (default $DRAWDRILL_SHM_NAME, else /CameraInterfaceHandle)\n"
    "  --preview          show the camera view with the screen outline and the shots\n"
    "  --status           print the status line once a second\n"
    "  --manual           calibrate: fire at four marked corners instead of the pattern\n"
    "  --help             show this text\n"
    "\n"
    "Each shot is printed as: shot X Y STAMP (window client pixels, performance-counter\n"
    "ticks, 1000000000 per second on Linux). Exit status: 0 done, 1 bad arguments, 2 source cannot be\n"
    "opened, 3 calibration missing, damaged or failed, 4 shot ring not available.\n";

enum class Command
{
    Run,
    Calibrate,
    Pattern,
};

struct Options
{
    Command command = Command::Run;
    CameraSettings camera;
    bool deviceGiven = false;
    std::string replay;
    bool fast = false;
    DetectorSettings detector;
    std::string calibration;
    int windowWidth = 0, windowHeight = 0;
    std::string ring;
    bool preview = false;
    bool status = false;
    bool manual = false;
    std::string output;
    int patternWidth = 0, patternHeight = 0;
};

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

int64_t now()
{
    int64_t ticks = 0;
    os::queryPerformanceCounter(ticks);
    return ticks;
}

// The counter's ticks per second; without a known rate, ticks count as
// milliseconds.
int64_t frequency()
{
    int64_t ticks = 0;
    if (!os::queryPerformanceFrequency(ticks) || ticks <= 0)
        ticks = 1000;
    return ticks;
}

// [arguments] ---------------------------------------------------------------

bool parseInt(const std::string& text, int low, int high, int* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool parseSize(const std::string& text, int* width, int* height)
{
    const size_t x = text.find('x');
    return x != std::string::npos && parseInt(text.substr(0, x), 1, 65535, width) &&
           parseInt(text.substr(x + 1), 1, 65535, height);
}

// 0 to go on, otherwise the exit status (after --help: 0 through `done`).
int parseArguments(int argc, char** argv, Options* options, bool* done)
{
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "calibrate")
    {
        options->command = Command::Calibrate;
        first = 2;
    }
    else if (argc > 1 && std::string(argv[1]) == "pattern")
    {
        options->command = Command::Pattern;
        first = 2;
    }
    for (int i = first; i < argc; ++i)
    {
        const std::string argument = argv[i];
        std::string value;
        auto take = [&]()
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "drawcam: %s needs a value\n", argument.c_str());
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto bad = [&](const char* what)
        {
            std::fprintf(stderr, "drawcam: %s needs %s, not '%s'\n", argument.c_str(), what, value.c_str());
            return 1;
        };
        if (argument == "--help" || argument == "-h")
        {
            std::fputs(USAGE, stdout);
            *done = true;
            return 0;
        }
        else if (argument == "--fast")
            options->fast = true;
        else if (argument == "--preview")
            options->preview = true;
        else if (argument == "--status")
            options->status = true;
        else if (argument == "--manual")
            options->manual = true;
        else if (argument == "--device" || argument == "--replay" || argument == "--calibration" ||
                 argument == "--name" || argument == "--output" || argument == "--format" ||
                 argument == "--laser")
        {
            if (!take())
                return 1;
            if (value.empty())
                return bad("a value");
            if (argument == "--device")
            {
                options->camera.device = value;
                options->deviceGiven = true;
            }
            else if (argument == "--replay")
                options->replay = value;
            else if (argument == "--calibration")
                options->calibration = value;
            else if (argument == "--name")
                options->ring = value[0] == '/' ? value : "/" + value;
            else if (argument == "--output")
                options->output = value;
            else if (argument == "--format")
            {
                if (value != "mjpeg" && value != "yuyv")
                    return bad("mjpeg or yuyv");
                options->camera.format = value;
            }
            else if (!parseLaserColour(value, &options->detector.laser))
                return bad("red, green, ir or any");
        }
        else if (argument == "--size" || argument == "--window")
        {
            int w = 0, h = 0;
            if (!take() || !parseSize(value, &w, &h))
                return value.empty() ? 1 : bad("WIDTHxHEIGHT");
            if (argument == "--window")
            {
                options->windowWidth = w;
                options->windowHeight = h;
            }
            else
            {
                options->camera.width = options->patternWidth = w;
                options->camera.height = options->patternHeight = h;
            }
        }
        else if (argument == "--fps" || argument == "--exposure" || argument == "--gain" ||
                 argument == "--rise" || argument == "--peak" || argument == "--min-area" ||
                 argument == "--max-area" || argument == "--min-gap")
        {
            int number = 0;
            const bool byte = argument == "--rise" || argument == "--peak";
            if (!take() || !parseInt(value, byte ? 1 : 0, byte ? 255 : 1000000, &number))
                return value.empty() ? 1 : bad(byte ? "a number from 1 to 255" : "a number");
            if (argument == "--fps")
                options->camera.fps = std::max(1, number);
            else if (argument == "--exposure")
                options->camera.exposure = number;
            else if (argument == "--gain")
                options->camera.gain = number;
            else if (argument == "--rise")
                options->detector.riseThreshold = number;
            else if (argument == "--peak")
                options->detector.peakThreshold = number;
            else if (argument == "--min-area")
                options->detector.minArea = std::max(1, number);
            else if (argument == "--max-area")
                options->detector.maxArea = std::max(1, number);
            else
                options->detector.minGapMs = number;
        }
        else
        {
            std::fprintf(stderr, "drawcam: unknown argument %s (see --help)\n", argument.c_str());
            return 1;
        }
    }
    if (!options->replay.empty() && options->deviceGiven)
    {
        std::fprintf(stderr, "drawcam: --replay and --device exclude each other\n");
        return 1;
    }
    if (options->command == Command::Pattern && (options->output.empty() || options->patternWidth == 0))
    {
        std::fprintf(stderr, "drawcam: pattern needs --size WxH and --output FILE.png\n");
        return 1;
    }
    return 0;
}

std::string defaultCalibrationPath()
{
    std::string program;
    if (os::modulePath(program))
    {
        const size_t slash = program.find_last_of('/');
        if (slash != std::string::npos)
            return program.substr(0, slash + 1) + Calibration::DEFAULT_PATH;
    }
    return Calibration::DEFAULT_PATH;
}

// The drill's window size: --window, else its monitor's.
bool drillWindowSize(const Options& options, int* width, int* height)
{
    if (options.windowWidth > 0)
    {
        *width = options.windowWidth;
        *height = options.windowHeight;
        return true;
    }
    int x = 0, y = 0;
    return drillMonitor(GlobalSettings::defaultPath, &x, &y, width, height);
}

std::unique_ptr<FrameSource> openSource(const Options& options, std::string* error)
{
    if (!options.replay.empty())
    {
        std::unique_ptr<FrameSource> source = openReplay(options.replay, options.fast);
        if (!source)
            *error = "cannot open the replay file " + options.replay + " (missing, or no video FFmpeg reads)";
        return source;
    }
    std::unique_ptr<FrameSource> source = openCamera(options.camera, error);
    if (!source)
        *error = "cannot open the camera: " + *error;
    return source;
}

std::string localDate()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The window's outline in the camera image, for the operator's eyes.
void drawOutline(cv::Mat& image, const Homography& cameraToWindow, int windowWidth, int windowHeight)
{
    Homography inverse;
    if (!cameraToWindow.inverse(&inverse))
        return;
    const double wx[4] = {0.0, static_cast<double>(windowWidth), static_cast<double>(windowWidth), 0.0};
    const double wy[4] = {0.0, 0.0, static_cast<double>(windowHeight), static_cast<double>(windowHeight)};
    std::vector<cv::Point> corners;
    for (int i = 0; i < 4; ++i)
    {
        double x = 0, y = 0;
        if (!inverse.apply(wx[i], wy[i], &x, &y))
            return;
        corners.emplace_back(static_cast<int>(std::lround(x - 0.5)), static_cast<int>(std::lround(y - 0.5)));
    }
    cv::polylines(image, corners, true, cv::Scalar(0, 255, 255), 2);
}

// [calibrate] ---------------------------------------------------------------

int writePattern(const Options& options)
{
    const cv::Mat pattern = renderPattern(options.patternWidth, options.patternHeight);
    if (!cv::imwrite(options.output, pattern))
    {
        std::fprintf(stderr, "drawcam: cannot write %s\n", options.output.c_str());
        return 1;
    }
    std::printf("pattern %dx%d written to %s\n", options.patternWidth, options.patternHeight,
                options.output.c_str());
    return 0;
}

int calibrate(const Options& options, const std::string& calibrationPath)
{
    int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    if (!drillMonitor(GlobalSettings::defaultPath, &windowX, &windowY, &windowWidth, &windowHeight) &&
        options.windowWidth == 0)
    {
        std::fprintf(stderr, "drawcam: no display to find the drill's monitor on; give --window WxH\n");
        return 1;
    }
    if (options.windowWidth > 0)
    {
        windowWidth = options.windowWidth;
        windowHeight = options.windowHeight;
    }

    std::string error;
    std::unique_ptr<FrameSource> source = openSource(options, &error);
    if (!source)
    {
        std::fprintf(stderr, "drawcam: %s\n", error.c_str());
        return 2;
    }

    // A live calibration shows what the camera must see on the drill's
    // monitor; a replay already shows it.
    std::unique_ptr<ViewWindow> window;
    const bool live = options.replay.empty();
    if (live)
    {
        window = ViewWindow::open("drawcam calibration", windowX, windowY, windowWidth, windowHeight, true);
        if (!window)
        {
            std::fprintf(stderr, "drawcam: cannot open the calibration window\n");
            return 1;
        }
        window->show(options.manual ? renderManualMarks(windowWidth, windowHeight, 0)
                                    : renderPattern(windowWidth, windowHeight));
    }

    std::vector<cv::Point2d> cameraPoints, windowPoints;
    cv::Mat lastImage;
    const int64_t started = now();
    const int64_t limit = started + 60 * frequency();
    if (!options.manual)
    {
        // Corners averaged over several sightings, to beat the sensor noise.
        const PatternLayout layout = patternLayout(windowWidth, windowHeight);
        windowPoints = layout.corners();
        std::vector<cv::Point2d> sum(windowPoints.size());
        int sightings = 0;
        Frame frame;
        long looked = 0;
        while (sightings < 8 && now() < limit && !stopRequested)
        {
            if (window && !window->pump())
                break;
            const FrameSource::Read read = source->read(&frame);
            if (read != FrameSource::Read::Got)
                break;
            lastImage = frame.image;
            // Give a live camera a second to settle on the new picture.
            if (live && frame.stamp - started < frequency())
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
            std::fprintf(stderr,
                         "drawcam: the pattern was not found in the camera image; check that the camera sees "
                         "the whole screen in focus, or use --manual\n");
            return 3;
        }
        for (const cv::Point2d& point : sum)
            cameraPoints.push_back(point / sightings);
    }
    else
    {
        // The operator fires at each mark in turn; the detector sees the
        // whole frame, since there is no calibration to mask it with yet.
        windowPoints = manualMarks(windowWidth, windowHeight);
        DetectorSettings settings = options.detector;
        settings.minGapMs = std::max(settings.minGapMs, 500.0);
        ShotDetector detector(settings, source->width(), source->height());
        std::vector<DetectedShot> shots;
        Frame frame;
        std::fprintf(stderr, "drawcam: fire once at each of the four marks, top left first, clockwise\n");
        while (cameraPoints.size() < 4 && !stopRequested)
        {
            if (window && !window->pump())
                break;
            if (source->read(&frame) != FrameSource::Read::Got)
                break;
            lastImage = frame.image;
            shots.clear();
            detector.process(frame.image.data, frame.image.step, frame.stamp, frequency(), &shots);
            for (const DetectedShot& shot : shots)
                if (cameraPoints.size() < 4)
                {
                    cameraPoints.emplace_back(shot.x, shot.y);
                    std::fprintf(stderr, "drawcam: mark %zu seen at camera %.1f %.1f\n", cameraPoints.size(),
                                 shot.x, shot.y);
                    if (window)
                        window->show(renderManualMarks(windowWidth, windowHeight,
                                                       static_cast<int>(cameraPoints.size())));
                }
        }
        if (cameraPoints.size() < 4)
        {
            std::fprintf(stderr, "drawcam: only %zu of the four marks were shot\n", cameraPoints.size());
            return 3;
        }
    }

    Calibration result;
    double rms = 0.0, worst = 0.0;
    if (!fitHomography(cameraPoints, windowPoints, &result.cameraToWindow, &rms, &worst))
    {
        std::fprintf(stderr, "drawcam: the points found give no usable mapping; calibrate again\n");
        return 3;
    }
    result.windowWidth = windowWidth;
    result.windowHeight = windowHeight;
    result.cameraMode = source->mode();
    result.date = localDate();
    if (!result.save(calibrationPath))
    {
        std::fprintf(stderr, "drawcam: cannot write %s\n", calibrationPath.c_str());
        return 3;
    }
    std::printf("calibrated %dx%d window from %zu points: reprojection error %.3f px (largest %.3f px)\n",
                windowWidth, windowHeight, cameraPoints.size(), rms, worst);
    std::printf("saved %s\n", calibrationPath.c_str());
    std::fflush(stdout);

    // The result for the operator: the camera view with the outline found.
    if ((window || options.preview) && !lastImage.empty())
    {
        cv::Mat view = lastImage.clone();
        drawOutline(view, result.cameraToWindow, windowWidth, windowHeight);
        for (const cv::Point2d& point : cameraPoints)
            cv::circle(view, cv::Point(static_cast<int>(point.x), static_cast<int>(point.y)), 3,
                       cv::Scalar(0, 255, 0), cv::FILLED);
        char text[96];
        std::snprintf(text, sizeof text, "calibrated: error %.2f px, saved", rms);
        cv::putText(view, text, cv::Point(10, 30), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(0, 255, 255), 2);
        window.reset();
        std::unique_ptr<ViewWindow> shown =
            ViewWindow::open("drawcam calibration result", 40, 40, view.cols, view.rows, false);
        const int64_t until = now() + 4 * frequency();
        while (shown && now() < until && shown->pump() && !stopRequested)
        {
            shown->show(view);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return 0;
}

// [run] ----------------------------------------------------------------------

struct Status
{
    long frames = 0;
    long shots = 0;
    double latencyMs = 0.0; // capture to ring, last shot
    double processMs = 0.0; // delivery to end of detection, last frame
    int64_t windowStart = 0;
    long windowFrames = 0;
    double fps = 0.0;
};

std::string statusLine(const Status& status, const FrameSource& source, const ShotDetector& detector)
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "status fps=%.1f dropped=%ld exposure=%s latency=%.1fms process=%.1fms shots=%ld rise=%d "
                  "peak=%d stamps=%s",
                  status.fps, source.dropped(), source.exposure().c_str(), status.latencyMs, status.processMs,
                  status.shots, detector.riseThreshold(), detector.peakThreshold(),
                  source.stampSource().c_str());
    return text;
}

int run(const Options& options, const std::string& calibrationPath)
{
    std::string error;
    std::unique_ptr<FrameSource> source = openSource(options, &error);
    if (!source)
    {
        std::fprintf(stderr, "drawcam: %s\n", error.c_str());
        return 2;
    }
    Calibration calibration;
    if (!Calibration::load(calibrationPath, &calibration, &error))
    {
        std::fprintf(stderr, "drawcam: %s\n", error.c_str());
        return 3;
    }
    int drillWidth = 0, drillHeight = 0;
    if (drillWindowSize(options, &drillWidth, &drillHeight) &&
        (drillWidth != calibration.windowWidth || drillHeight != calibration.windowHeight))
        std::fprintf(stderr,
                     "drawcam: warning: %s was made for a %dx%d window, but the drill's window is %dx%d; "
                     "recalibrate with \"drawcam calibrate\"\n",
                     calibrationPath.c_str(), calibration.windowWidth, calibration.windowHeight, drillWidth,
                     drillHeight);

    const std::string ringName = options.ring.empty() ? shot::ringName() : options.ring;
    std::unique_ptr<shot::ShotWriter> ring = shot::ShotWriter::open(ringName);
    if (!ring)
    {
        std::fprintf(stderr, "drawcam: cannot open or create the shot ring %s: %s\n", ringName.c_str(),
                     std::strerror(errno));
        return 4;
    }
    ring->setNotice([](const std::string& message)
                    { std::fprintf(stderr, "drawcam: %s\n", message.c_str()); });

    std::unique_ptr<ViewWindow> preview;
    if (options.preview)
    {
        preview = ViewWindow::open("drawcam", 40, 40, source->width(), source->height(), false);
        if (!preview)
            std::fprintf(stderr, "drawcam: cannot open the preview window; going on without it\n");
    }

    const int64_t ticksPerSecond = frequency();
    auto makeDetector = [&](const FrameSource& from)
    {
        auto detector = std::make_unique<ShotDetector>(options.detector, from.width(), from.height());
        detector->setMask(calibration.cameraToWindow, calibration.windowWidth, calibration.windowHeight);
        return detector;
    };
    std::unique_ptr<ShotDetector> detector = makeDetector(*source);

    Status status;
    status.windowStart = now();
    int64_t nextStatus = status.windowStart + ticksPerSecond;
    std::vector<DetectedShot> shots;
    bool announced = false;
    std::vector<cv::Point2d> recent; // camera positions of recent shots, for the preview
    Frame frame;
    while (!stopRequested)
    {
        const FrameSource::Read read = source->read(&frame);
        if (read == FrameSource::Read::End)
            break;
        if (read == FrameSource::Read::Lost)
        {
            std::fprintf(stderr,
                         "drawcam: the camera %s stopped delivering frames (unplugged?); retrying every "
                         "second\n",
                         options.camera.device.c_str());
            source.reset();
            while (!stopRequested && !source)
            {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                source = openCamera(options.camera, &error);
                if (!source)
                    std::fprintf(stderr, "drawcam: still no camera: %s\n", error.c_str());
            }
            if (!source)
                break;
            std::fprintf(stderr, "drawcam: the camera is back: %s\n", source->mode().c_str());
            detector = makeDetector(*source);
            continue;
        }
        if (frame.image.cols != source->width() || frame.image.rows != source->height())
            continue;
        if (!announced)
        {
            // Which source and clock the shots below come from; a replay's
            // origin is its time zero (fixed by its first frame), so each
            // stamp names its frame.
            std::printf("source %s; stamps from %s; origin %" PRId64 "\n", source->mode().c_str(),
                        source->stampSource().c_str(), source->origin());
            std::fflush(stdout);
            announced = true;
        }

        shots.clear();
        detector->process(frame.image.data, frame.image.step, frame.stamp, ticksPerSecond, &shots);
        status.processMs = static_cast<double>(now() - frame.delivered) * 1000.0 / ticksPerSecond;
        for (const DetectedShot& shot : shots)
        {
            double x = 0, y = 0;
            if (!calibration.cameraToWindow.apply(shot.x, shot.y, &x, &y))
                continue;
            // shotAux: the pulse's peak brightness in the laser's channel, 0-255.
            ring->write(static_cast<float>(x), static_cast<float>(y), static_cast<uint32_t>(shot.peak),
                        shot.stamp, -1);
            status.latencyMs = static_cast<double>(now() - shot.stamp) * 1000.0 / ticksPerSecond;
            ++status.shots;
            std::printf("shot %.1f %.1f %" PRId64 "\n", x, y, shot.stamp);
            std::fflush(stdout);
            recent.emplace_back(shot.x, shot.y);
            if (recent.size() > 20)
                recent.erase(recent.begin());
        }
        ++status.frames;
        ++status.windowFrames;

        const int64_t current = now();
        if (current >= nextStatus)
        {
            status.fps = static_cast<double>(status.windowFrames) * ticksPerSecond /
                         static_cast<double>(current - status.windowStart);
            status.windowFrames = 0;
            status.windowStart = current;
            nextStatus = current + ticksPerSecond;
            if (options.status)
            {
                std::printf("%s\n", statusLine(status, *source, *detector).c_str());
                std::fflush(stdout);
            }
        }
        if (preview)
        {
            cv::Mat view = frame.image.clone();
            drawOutline(view, calibration.cameraToWindow, calibration.windowWidth, calibration.windowHeight);
            for (const cv::Point2d& point : recent)
                cv::circle(view, cv::Point(static_cast<int>(point.x), static_cast<int>(point.y)), 8,
                           cv::Scalar(0, 255, 0), 2);
            // The status line without its "status " word, broken into lines
            // that fit the view, dark-edged so they read on any picture.
            std::string text = statusLine(status, *source, *detector).substr(7);
            const size_t perLine = std::max<size_t>(20, static_cast<size_t>(view.cols) / 8);
            for (int row = 0; !text.empty(); ++row)
            {
                size_t cut = text.size() <= perLine ? text.size() : text.rfind(' ', perLine);
                if (cut == std::string::npos || cut == 0)
                    cut = std::min(perLine, text.size());
                const std::string part = text.substr(0, cut);
                text = cut < text.size() ? text.substr(cut + 1) : std::string();
                const cv::Point at(8, 20 + 18 * row);
                cv::putText(view, part, at, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 3);
                cv::putText(view, part, at, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(255, 255, 255), 1);
            }
            preview->show(view);
            if (!preview->pump())
                break;
        }
    }
    std::fprintf(stderr, "drawcam: %ld frames, %ld shots, %ld spots turned down\n", status.frames,
                 status.shots, detector->rejected());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    bool done = false;
    const int parsed = parseArguments(argc, argv, &options, &done);
    if (parsed != 0 || done)
        return parsed;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // One core is the budget; OpenCV's own threads would only compete with the drill.
    cv::setNumThreads(0);

    const std::string calibrationPath =
        options.calibration.empty() ? defaultCalibrationPath() : options.calibration;
    switch (options.command)
    {
    case Command::Pattern:
        return writePattern(options);
    case Command::Calibrate:
        return calibrate(options, calibrationPath);
    case Command::Run:
        break;
    }
    return run(options, calibrationPath);
}
