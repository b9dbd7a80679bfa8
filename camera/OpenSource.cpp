#include "camera/OpenSource.h"

#include "camera/Calibration.h"
#include "camera/CameraSource.h"
#include "camera/CaptureSource.h"
#include "camera/HeldSource.h"
#include "os/Paths.h"

namespace camera
{

namespace
{

std::unique_ptr<FrameSource> openUnheld(const Arguments& arguments, std::string* error)
{
    if (!arguments.replay.empty())
        return openReplay(arguments.replay, arguments.fast, error);
    if (!arguments.capture.empty())
    {
        // A device's own mode unless one was asked for: a screen grab of a
        // given size would read only part of the screen.
        CaptureSettings settings;
        settings.address = arguments.capture;
        if (arguments.sizeGiven)
        {
            settings.width = arguments.camera.width;
            settings.height = arguments.camera.height;
        }
        settings.fps = arguments.camera.fps;
        return openCapture(settings, error);
    }
    std::unique_ptr<FrameSource> source = openCamera(arguments.camera, error);
    if (!source)
        *error = "cannot open the camera: " + *error;
    return source;
}

} // namespace

std::unique_ptr<FrameSource> openSource(const Arguments& arguments, std::string* error)
{
    return holdFrames(openUnheld(arguments, error), arguments.holdMs);
}

std::string calibrationPath(const Arguments& arguments)
{
    if (!arguments.calibration.empty())
        return arguments.calibration;
    std::string program;
    if (os::modulePath(program))
    {
        const size_t slash = program.find_last_of('/');
        if (slash != std::string::npos)
            return program.substr(0, slash + 1) + Calibration::DEFAULT_PATH;
    }
    return Calibration::DEFAULT_PATH;
}

} // namespace camera
