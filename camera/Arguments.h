#pragma once
// drawcam's command line: the three commands and their flags, parsed into one
// plain record that the commands read. Defaults come from the settings
// records they fill (CameraSettings, DetectorSettings), so the usage text and
// the parser never repeat a number of their own. Parsing prints nothing; the
// caller shows the message.

#include "camera/CameraSource.h"
#include "camera/ShotDetector.h"

#include <string>
#include <vector>

namespace camera
{

enum class Command
{
    Run,
    Calibrate,
    Pattern,
    // The lag from a picture presented to the camera frame stamped with it.
    Latency,
    // --list-devices: the capture devices there are.
    ListDevices,
};

struct Arguments
{
    Command command = Command::Run;
    // --device, --size, --fps, --format, --exposure, --gain: the camera's mode.
    CameraSettings camera;
    bool deviceGiven = false;
    bool sizeGiven = false;
    // FFmpeg's input device instead ("v4l2:/dev/video0", "x11grab::0").
    std::string capture;
    // A recording instead of the camera; "-" reads it from standard input.
    std::string replay;
    // Each frame held back and stamped this much later: a stand-in for a
    // slower camera pipeline, to check the lag measurement end to end.
    int holdMs = 0;
    // How many flashes the lag is measured over (latency, and the end of a
    // live calibration); 0: the measurement's own default.
    int flashes = 0;
    bool fast = false;
    DetectorSettings detector;
    std::string calibration; // empty: Camera/Calibration.ini beside drawcam
    // The drill's window (calibrate, run) or the pattern's size (pattern);
    // 0 when not given.
    int windowWidth = 0, windowHeight = 0;
    std::string ring; // empty: the drill's own ring name
    bool preview = false;
    bool status = false;
    bool manual = false;
    std::string output;
};

enum class Parsed
{
    // Go on and run the command.
    Ok,
    // --help: the usage text is in the message; exit 0.
    Help,
    // The message says what is wrong; exit with EXIT_BAD_ARGUMENTS.
    Bad,
};

Parsed parseArguments(const std::vector<std::string>& words, Arguments* out, std::string* message);

// drawcam --help.
std::string usageText();

} // namespace camera
