#include "camera/RunCommand.h"

#include "camera/Calibration.h"
#include "camera/CounterClock.h"
#include "camera/ExitStatus.h"
#include "camera/LineOutput.h"
#include "camera/OpenSource.h"
#include "camera/Preview.h"
#include "camera/ShotDelivery.h"
#include "camera/StatusLine.h"
#include "camera/ViewWindow.h"
#include "config/GlobalSettings.h"
#include "os/ProcessLock.h"
#include "os/Signals.h"
#include "shot/ShotWriter.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace camera
{

namespace
{

void tell(const std::string& message)
{
    std::fprintf(stderr, "drawcam: %s\n", message.c_str());
}

// A calibration made for another window than the drill's asks to be made
// again. The drill's window is --window, else its monitor's; with neither
// (no display) there is nothing to compare.
void warnAboutWindow(const Arguments& arguments, const Calibration& calibration, const std::string& path)
{
    int width = arguments.windowWidth, height = arguments.windowHeight;
    int x = 0, y = 0;
    if (width == 0 && !drillMonitor(GlobalSettings::defaultPath, &x, &y, &width, &height))
        return;
    if (width == calibration.windowWidth && height == calibration.windowHeight)
        return;
    std::fprintf(stderr,
                 "drawcam: warning: %s was made for a %dx%d window, but the drill's window is %dx%d; "
                 "recalibrate with \"drawcam calibrate\"\n",
                 path.c_str(), calibration.windowWidth, calibration.windowHeight, width, height);
}

std::string ringOf(const Arguments& arguments)
{
    return arguments.ring.empty() ? shot::ringName() : arguments.ring;
}

// The ring's writer lock, taken before anything else is opened: a second
// drawcam would otherwise fail first at the camera the first one holds.
std::unique_ptr<os::ProcessLock> claimRing(const Arguments& arguments, std::string* error)
{
    const std::string name = ringOf(arguments);
    long otherWriter = -1;
    std::unique_ptr<os::ProcessLock> lock = shot::ShotWriter::claim(name, &otherWriter);
    if (lock)
        return lock;
    if (otherWriter > 0)
        *error = "the shot ring " + name + " already has a writer: process " + std::to_string(otherWriter) +
                 " (another drawcam, or camsim); two writers would hand the drill every pulse twice";
    else if (otherWriter == 0)
        *error = "the shot ring " + name + " already has a writer (its process id could not be read)";
    else
        *error = "cannot lock the shot ring " + name + ": " + std::strerror(errno);
    return nullptr;
}

// Waits for a lost camera to come back; empty when a stop came first.
std::unique_ptr<FrameSource> reopenCamera(const Arguments& arguments)
{
    const std::string device = arguments.capture.empty() ? arguments.camera.device : arguments.capture;
    tell("the camera " + device + " stopped delivering frames (unplugged?); retrying every second");
    std::string error;
    std::unique_ptr<FrameSource> source;
    while (!os::stopRequested() && !source)
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        error.clear();
        source = openSource(arguments, &error);
        if (!source)
            tell("still no camera: " + error);
    }
    if (source)
        tell("the camera is back: " + source->mode());
    return source;
}

} // namespace

int runShots(const Arguments& arguments)
{
    std::string error;
    std::unique_ptr<os::ProcessLock> claim = claimRing(arguments, &error);
    if (!claim)
    {
        tell(error);
        return EXIT_NO_RING;
    }
    std::unique_ptr<FrameSource> source = openSource(arguments, &error);
    if (!source)
    {
        tell(error);
        return EXIT_NO_SOURCE;
    }
    const std::string path = calibrationPath(arguments);
    Calibration calibration;
    if (!Calibration::load(path, &calibration, &error))
    {
        tell(error);
        return EXIT_CALIBRATION;
    }
    warnAboutWindow(arguments, calibration, path);

    std::unique_ptr<shot::ShotWriter> ring = shot::ShotWriter::open(ringOf(arguments), std::move(claim));
    if (!ring)
    {
        tell("cannot open or create the shot ring " + ringOf(arguments) + ": " + std::strerror(errno));
        return EXIT_NO_RING;
    }
    const int64_t frequency = counterFrequency();
    ShotDelivery delivery(*ring, counterNow, frequency, tell);
    delivery.setAgeLimited(!(arguments.fast && !arguments.replay.empty()));
    // Whether a drill is active is settled before the first frame, so a
    // pulse in that frame is not taken for one from before the drill.
    delivery.deliver();
    LineOutput output(stdout, stderr);

    std::unique_ptr<ViewWindow> window;
    Preview preview(frequency);
    if (arguments.preview)
    {
        window = ViewWindow::open("drawcam", 40, 40, source->width(), source->height(), false);
        if (!window)
            tell("cannot open the preview window; going on without it");
    }

    auto makeDetector = [&](const FrameSource& from)
    {
        auto detector = std::make_unique<ShotDetector>(arguments.detector, from.width(), from.height());
        detector->setMask(calibration.cameraToWindow, calibration.windowWidth, calibration.windowHeight);
        return detector;
    };
    std::unique_ptr<ShotDetector> detector = makeDetector(*source);

    StatusFields status;
    long frames = 0, windowFrames = 0;
    int64_t windowStart = counterNow();
    std::vector<DetectedShot> shots;
    bool announced = false;
    Frame frame;
    auto currentStatus = [&]()
    {
        status.dropped = source->dropped();
        status.skipped = source->skipped();
        status.exposure = source->exposure();
        status.latencyMs = delivery.lastLatencyMs();
        status.delivered = delivery.delivered();
        status.notDelivered = delivery.notDelivered();
        status.droppedFull = delivery.droppedFull();
        status.droppedLate = delivery.droppedLate();
        status.rise = detector->riseThreshold();
        status.peak = detector->peakThreshold();
        status.stamps = source->stampSource();
        return statusLine(status);
    };
    while (!os::stopRequested())
    {
        const FrameSource::Read read = source->read(&frame);
        if (read == FrameSource::Read::End)
            break;
        if (read == FrameSource::Read::Lost)
        {
            source.reset();
            source = reopenCamera(arguments);
            if (!source)
                break;
            detector = makeDetector(*source);
            continue;
        }
        if (frame.image.cols != source->width() || frame.image.rows != source->height())
            continue;
        if (!announced)
        {
            // Which source and clock the shots below come from; a replay's
            // origin is its time zero (fixed by its first frame), so each
            // stamp names its frame, at the counter's own rate (which differs
            // between systems).
            char text[128];
            std::snprintf(text, sizeof text, "; origin %" PRId64 "; %" PRId64 " ticks a second",
                          source->origin(), frequency);
            output.print("source " + source->mode() + "; stamps from " + source->stampSource() + text);
            announced = true;
        }

        shots.clear();
        detector->process(frame.image.data, frame.image.step, frame.stamp, frequency, &shots);
        status.processMs = ticksToMs(counterNow() - frame.delivered, frequency);
        for (const DetectedShot& shot : shots)
        {
            double x = 0, y = 0;
            if (!calibration.cameraToWindow.apply(shot.x, shot.y, &x, &y))
                continue;
            ++status.shots;
            // shotAux: the pulse's peak brightness in the laser's channel, 0-255.
            delivery.add(static_cast<float>(x), static_cast<float>(y), static_cast<uint32_t>(shot.peak),
                         shot.stamp);
            char text[96];
            std::snprintf(text, sizeof text, "shot %.1f %.1f %" PRId64, x, y, shot.stamp);
            output.print(text);
            preview.addShot(shot.x, shot.y, shot.stamp);
        }
        delivery.deliver();
        ++frames;
        ++windowFrames;

        const int64_t current = counterNow();
        if (current - windowStart >= frequency)
        {
            status.fps = static_cast<double>(windowFrames) * static_cast<double>(frequency) /
                         static_cast<double>(current - windowStart);
            windowFrames = 0;
            windowStart = current;
            if (arguments.status)
                output.print(currentStatus());
        }
        if (window)
        {
            // The status line without its "status " word.
            window->show(preview.compose(frame.image, calibration, currentStatus().substr(7), current));
            if (!window->pump())
                break;
        }
    }
    // Shots still waiting for room get the time they are owed (the ring
    // full limit bounds it), so the last ones of a replay are not lost.
    while (delivery.waiting() > 0 && !os::stopRequested())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        delivery.deliver();
    }
    std::fprintf(
        stderr,
        "drawcam: %ld frames, %ld shots, %ld spots turned down; %ld delivered, %ld not delivered (no "
        "drill active), %ld dropped (ring full), %ld dropped (late), %ld frames skipped to keep pace\n",
        frames, status.shots, detector->rejected(), delivery.delivered(), delivery.notDelivered(),
        delivery.droppedFull(), delivery.droppedLate(), source ? source->skipped() : 0L);
    return EXIT_DONE;
}

} // namespace camera
