#include "camera/Arguments.h"

#include "camera/CaptureSource.h"
#include "camera/LatencyMeter.h"
#include "shot/ShotRing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace camera
{

namespace
{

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

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::string usageText()
{
    const CameraSettings camera;
    const DetectorSettings detector;
    return std::string(
               "Usage: drawcam [options]                      find laser shots and write them into the "
               "shot ring\n"
               "       drawcam calibrate [options] [--manual] calibrate the camera against the drill's "
               "window\n"
               "       drawcam pattern --window WxH --output FILE.png\n"
               "       drawcam latency [options]                measure the lag from the drill's screen to "
               "the camera\n"
               "       drawcam --list-devices                 the capture devices FFmpeg has\n"
               "\n"
               "Source (one of):\n"
               "  --device DEV       live camera (default ") +
           camera.device +
           ")\n"
           "  --size WxH         the camera's mode (default " +
           std::to_string(camera.width) + "x" + std::to_string(camera.height) +
           ")\n"
           "  --fps N            camera frame rate (default " +
           std::to_string(camera.fps) +
           ")\n"
           "  --format F         mjpeg or yuyv (default " +
           camera.format +
           ")\n"
           "  --exposure N       manual exposure in the driver's units (UVC: 100 us); automatic\n"
           "                     exposure is switched off either way where the driver allows\n"
           "  --gain N           manual gain\n"
           "  --capture F:DEV    a device through FFmpeg: v4l2:/dev/video0, dshow:video=NAME,\n"
           "                     x11grab::0 or gdigrab:desktop (a screen read as a camera sees it);\n"
           "                     --size and --fps ask for a mode\n"
           "  --replay FILE      a recording (any video FFmpeg reads, a regular file; - for standard\n"
           "                     input), paced in real time\n"
           "  --fast             replay as fast as possible, with the same stamps\n"
           "\n"
           "Detection:\n"
           "  --laser C          red, green, ir or any (default " +
           laserColourName(detector.laser) +
           ")\n"
           "  --rise N           brightness rise a pulse needs over the frame before, 1-255\n"
           "                     (default: each place's own, from its brightness and noise)\n"
           "  --peak N           brightness a pulse's core needs besides, 1-255 (default " +
           (detector.peakThreshold > 0 ? std::to_string(detector.peakThreshold) : std::string("none")) +
           ")\n"
           "  --min-area N       smallest pulse, camera pixels (default " +
           std::to_string(detector.minArea) +
           ")\n"
           "  --max-area N       largest pulse, camera pixels (default " +
           (detector.maxArea > 0 ? std::to_string(detector.maxArea)
                                 : std::string("a 32nd of the image width, squared")) +
           ")\n"
           "  --min-gap MS       shots at one place closer together are one (default " +
           number(detector.minGapMs) +
           ")\n"
           "\n"
           "Other:\n"
           "  --calibration FILE calibration file (default Camera/Calibration.ini beside drawcam)\n"
           "  --window WxH       the drill's window size (default: its monitor's, as the drill\n"
           "                     chooses it; give 1280x720 for a drill in TestMode); for pattern,\n"
           "                     the pattern's size\n"
           "  --name NAME        shot ring (default $DRAWDRILL_SHM_NAME, else /CameraInterfaceHandle)\n"
           "  --preview          show the camera view with the screen outline and the shots\n"
           "  --status           print the status line once a second\n"
           "  --manual           calibrate: fire at four marked corners instead of the pattern\n"
           "  --hold-ms N        hold every frame back N ms (a slower camera's stand-in)\n"
           "  --flashes N        flashes the lag is measured over, 3 to 100 (default " +
           number(LatencySettings().flashes) +
           ")\n"
           "  --help             show this text\n"
           "\n"
           "Each shot is printed as: shot X Y STAMP (window client pixels, performance-counter\n"
           "ticks, 1000000000 per second on Linux). Exit status: 0 done, 1 bad arguments, 2 source\n"
           "cannot be opened, 3 calibration missing, damaged or failed (or no window size to\n"
           "calibrate for), 4 shot ring not available or held by another drawcam.\n";
}

Parsed parseArguments(const std::vector<std::string>& words, Arguments* out, std::string* message)
{
    Arguments& options = *out;
    size_t first = 0;
    if (!words.empty() && words[0] == "calibrate")
    {
        options.command = Command::Calibrate;
        first = 1;
    }
    else if (!words.empty() && words[0] == "pattern")
    {
        options.command = Command::Pattern;
        first = 1;
    }
    else if (!words.empty() && words[0] == "latency")
    {
        options.command = Command::Latency;
        first = 1;
    }
    bool sizeGiven = false;
    for (size_t i = first; i < words.size(); ++i)
    {
        const std::string& argument = words[i];
        std::string value;
        auto take = [&]()
        {
            if (i + 1 >= words.size())
            {
                *message = argument + " needs a value";
                return false;
            }
            value = words[++i];
            return true;
        };
        auto bad = [&](const char* what)
        {
            *message = argument + " needs " + what + ", not '" + value + "'";
            return Parsed::Bad;
        };
        if (argument == "--help" || argument == "-h")
        {
            *message = usageText();
            return Parsed::Help;
        }
        else if (argument == "--fast")
            options.fast = true;
        else if (argument == "--preview")
            options.preview = true;
        else if (argument == "--status")
            options.status = true;
        else if (argument == "--manual")
            options.manual = true;
        else if (argument == "--list-devices")
            options.command = Command::ListDevices;
        else if (argument == "--device" || argument == "--replay" || argument == "--calibration" ||
                 argument == "--name" || argument == "--output" || argument == "--format" ||
                 argument == "--laser" || argument == "--capture")
        {
            if (!take())
                return Parsed::Bad;
            if (value.empty())
                return bad("a value");
            if (argument == "--device")
            {
                options.camera.device = value;
                options.deviceGiven = true;
            }
            else if (argument == "--replay")
                options.replay = value;
            else if (argument == "--capture")
            {
                std::string format, device;
                if (!parseCaptureAddress(value, &format, &device))
                    return bad("FORMAT:DEVICE (v4l2:/dev/video0, x11grab::0, ...)");
                options.capture = value;
            }
            else if (argument == "--calibration")
                options.calibration = value;
            else if (argument == "--name")
                // As the drill names it: with a slash where names have one
                // (POSIX), as given where they do not (Windows).
                options.ring = shot::DEFAULT_RING_NAME[0] == '/' && value[0] != '/' ? "/" + value : value;
            else if (argument == "--output")
                options.output = value;
            else if (argument == "--format")
            {
                if (value != "mjpeg" && value != "yuyv")
                    return bad("mjpeg or yuyv");
                options.camera.format = value;
            }
            else if (!parseLaserColour(value, &options.detector.laser))
                return bad("red, green, ir or any");
        }
        else if (argument == "--size" || argument == "--window")
        {
            int w = 0, h = 0;
            if (!take())
                return Parsed::Bad;
            if (!parseSize(value, &w, &h))
                return bad("WIDTHxHEIGHT");
            if (argument == "--window")
            {
                options.windowWidth = w;
                options.windowHeight = h;
            }
            else
            {
                options.camera.width = w;
                options.camera.height = h;
                sizeGiven = true;
            }
        }
        else if (argument == "--fps" || argument == "--exposure" || argument == "--gain" ||
                 argument == "--rise" || argument == "--peak" || argument == "--min-area" ||
                 argument == "--max-area" || argument == "--min-gap" || argument == "--hold-ms" ||
                 argument == "--flashes")
        {
            int parsedNumber = 0;
            const bool byte = argument == "--rise" || argument == "--peak";
            if (!take())
                return Parsed::Bad;
            if (!parseInt(value, byte ? 1 : 0, byte ? 255 : 1000000, &parsedNumber))
                return bad(byte ? "a number from 1 to 255" : "a number");
            if (argument == "--fps")
                options.camera.fps = std::max(1, parsedNumber);
            else if (argument == "--exposure")
                options.camera.exposure = parsedNumber;
            else if (argument == "--gain")
                options.camera.gain = parsedNumber;
            else if (argument == "--hold-ms")
                options.holdMs = std::min(parsedNumber, 5000);
            else if (argument == "--flashes")
            {
                // Fewer than three leave no spread to speak of.
                if (parsedNumber < 3 || parsedNumber > 100)
                    return bad("a number from 3 to 100");
                options.flashes = parsedNumber;
            }
            else if (argument == "--rise")
                options.detector.riseThreshold = parsedNumber;
            else if (argument == "--peak")
                options.detector.peakThreshold = parsedNumber;
            else if (argument == "--min-area")
                options.detector.minArea = std::max(1, parsedNumber);
            else if (argument == "--max-area")
                options.detector.maxArea = std::max(1, parsedNumber);
            else
                options.detector.minGapMs = parsedNumber;
        }
        else
        {
            *message = "unknown argument " + argument + " (see --help)";
            return Parsed::Bad;
        }
    }
    options.sizeGiven = sizeGiven;
    if ((!options.replay.empty()) + options.deviceGiven + (!options.capture.empty()) > 1)
    {
        *message = "--replay, --device and --capture exclude each other";
        return Parsed::Bad;
    }
    if (options.command == Command::Latency && !options.replay.empty())
    {
        *message = "latency needs a live camera (--device or --capture): a recording cannot see the flashes";
        return Parsed::Bad;
    }
    if (options.command == Command::Pattern)
    {
        // The pattern has the window's size, never the camera's: one flag, one meaning.
        if (sizeGiven)
        {
            *message = "pattern takes the pattern's size as --window WxH; --size is the camera's mode";
            return Parsed::Bad;
        }
        if (options.output.empty() || options.windowWidth == 0)
        {
            *message = "pattern needs --window WxH and --output FILE.png";
            return Parsed::Bad;
        }
    }
    return Parsed::Ok;
}

} // namespace camera
