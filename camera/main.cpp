// drawcam: the camera process. It watches the projection through a camera
// (or replays a recording of it), finds each laser pulse, maps it to the
// drill window's client pixels with the stored calibration and writes it
// into the shot ring, stamped with the moment its frame was captured. The
// commands live in the camera library; this only parses and dispatches.

#include "camera/Arguments.h"
#include "camera/CalibrateCommand.h"
#include "camera/CaptureSource.h"
#include "camera/ExitStatus.h"
#include "camera/LatencyCommand.h"
#include "camera/RunCommand.h"
#include "camera/StopWatchdog.h"
#include "os/Signals.h"

#include <opencv2/core.hpp>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    camera::Arguments arguments;
    std::string message;
    const camera::Parsed parsed =
        camera::parseArguments(std::vector<std::string>(argv + 1, argv + argc), &arguments, &message);
    if (parsed == camera::Parsed::Help)
    {
        std::fputs(message.c_str(), stdout);
        return camera::EXIT_DONE;
    }
    if (parsed == camera::Parsed::Bad)
    {
        std::fprintf(stderr, "drawcam: %s\n", message.c_str());
        return camera::EXIT_BAD_ARGUMENTS;
    }
    // SIGINT, SIGTERM and SIGHUP end the run with its summary line; SIGPIPE
    // is ignored, so a closed standard output ends only the shot lines.
    os::catchStopSignals();
    const camera::StopWatchdog watchdog;
    // One core is the budget; OpenCV's own threads would only compete with the drill.
    cv::setNumThreads(0);

    switch (arguments.command)
    {
    case camera::Command::Pattern:
        return camera::writePattern(arguments);
    case camera::Command::Calibrate:
        return camera::runCalibrate(arguments);
    case camera::Command::Latency:
        return camera::runLatency(arguments);
    case camera::Command::ListDevices:
        for (const std::string& line : camera::listCaptureDevices())
            std::printf("%s\n", line.c_str());
        return camera::EXIT_DONE;
    case camera::Command::Run:
        break;
    }
    return camera::runShots(arguments);
}
