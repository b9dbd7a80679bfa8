#include "camera/LatencyCommand.h"

#include "camera/ExitStatus.h"
#include "camera/FlashWindow.h"
#include "camera/OpenSource.h"
#include "camera/ViewWindow.h"
#include "config/GlobalSettings.h"

#include <cstdio>

namespace camera
{

bool measureLag(FrameSource& source, FlashScreen& screen, int flashes, Calibration* calibration)
{
    LatencySettings settings;
    if (flashes > 0)
        settings.flashes = flashes;
    LatencyResult result;
    std::string error;
    if (!measureLatency(source, screen, settings, &result, &error))
    {
        std::fprintf(stderr, "drawcam: the lag could not be measured: %s\n", error.c_str());
        return false;
    }
    calibration->latencyMs = result.medianMs;
    calibration->latencySpreadMs = result.spreadMs;
    calibration->latencyDate = localDateTime();
    std::printf("latency %.1f ms (spread %.1f ms, %zu flashes, dark %.0f, bright %.0f)\n", result.medianMs,
                result.spreadMs, result.lagsMs.size(), result.darkLevel, result.brightLevel);
    std::fflush(stdout);
    return true;
}

int runLatency(const Arguments& arguments)
{
    const std::string path = calibrationPath(arguments);
    Calibration calibration;
    std::string error;
    if (!Calibration::load(path, &calibration, &error))
    {
        std::fprintf(stderr, "drawcam: %s\n", error.c_str());
        return EXIT_CALIBRATION;
    }
    int x = 0, y = 0, width = 0, height = 0;
    if (!drillMonitor(GlobalSettings::defaultPath, &x, &y, &width, &height))
    {
        std::fprintf(stderr, "drawcam: latency flashes the drill's monitor, and there is no display to find "
                             "it on\n");
        return EXIT_CALIBRATION;
    }
    std::unique_ptr<FrameSource> source = openSource(arguments, &error);
    if (!source)
    {
        std::fprintf(stderr, "drawcam: %s\n", error.c_str());
        return EXIT_NO_SOURCE;
    }
    std::unique_ptr<FlashWindow> flashes = FlashWindow::open(x, y, width, height);
    if (!flashes)
    {
        std::fprintf(stderr, "drawcam: cannot open the flash window\n");
        return EXIT_CALIBRATION;
    }
    if (!measureLag(*source, *flashes, arguments.flashes, &calibration))
        return EXIT_CALIBRATION;
    if (!calibration.save(path))
    {
        std::fprintf(stderr, "drawcam: cannot write %s\n", path.c_str());
        return EXIT_CALIBRATION;
    }
    std::printf("saved %s\n", path.c_str());
    return EXIT_DONE;
}

} // namespace camera
