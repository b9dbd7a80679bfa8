// CameraDetectionFigures: the camera detector's figures on a range camera's
// footage (camfootage's lane model, 1280 x 720 at 60 fps, rendered in
// memory): per kind of pulse and strength the share found at its frame
// within 2 window pixels, the median and worst distance, false shots, and
// the detector's time a frame on this core. A timed driver, not a Google
// Benchmark: it reports, it never fails on a figure.
//
//   CameraDetectionFigures [--laser red|green|ir] [--seconds S] [--seed N]
//   CameraDetectionFigures --quiet [--start S] [--seconds S] [--shooters N]
//
// The first renders rounds with pulses of every kind (default 120 s); the
// second rounds and menus without a laser (default 600 s, ten minutes).
#include "tests/camera/FootageMatch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string laser = "red", seconds, seed = "1", start = "0", shooters = "5";
    bool quiet = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--quiet")
            quiet = true;
        else if (a == "--laser" && !value.empty())
            laser = argv[++i];
        else if (a == "--seconds" && !value.empty())
            seconds = argv[++i];
        else if (a == "--seed" && !value.empty())
            seed = argv[++i];
        else if (a == "--start" && !value.empty())
            start = argv[++i];
        else if (a == "--shooters" && !value.empty())
            shooters = argv[++i];
        else
        {
            std::fprintf(stderr, "CameraDetectionFigures: bad argument %s\n", a.c_str());
            return 1;
        }
    }
    camera::DetectorSettings settings;
    std::vector<std::string> footage = {
        "--program", DRAWDRILL_PROGRAM_DIR, "--model", "lane", "--shooters", shooters, "--seed", seed};
    if (quiet)
        footage.insert(footage.end(), {"--seconds", seconds.empty() ? "600" : seconds, "--start", start});
    else
    {
        if (!camera::parseLaserColour(laser, &settings.laser))
        {
            std::fprintf(stderr, "CameraDetectionFigures: --laser is red, green or ir\n");
            return 1;
        }
        const int length = seconds.empty() ? 120 : std::atoi(seconds.c_str());
        // About the density of the tests: four pulses, a third of a double
        // tap and a third of a pair a second.
        footage.insert(footage.end(),
                       {"--seconds", std::to_string(length), "--laser", laser, "--pulses",
                        std::to_string(length * 7 / 2), "--double-taps", std::to_string(length * 3 / 8),
                        "--pairs", std::to_string(length * 3 / 8)});
    }
    const cameratest::FootageResult result = cameratest::runDetector(footage, settings);
    if (!result.footageError.empty())
    {
        std::fprintf(stderr, "CameraDetectionFigures: %s\n", result.footageError.c_str());
        return 2;
    }
    std::printf("%s%s", result.report.c_str(), cameratest::describe(result).c_str());
    return 0;
}
