#include "camera/OpenSource.h"

#include "camera/Calibration.h"
#include "camera/CameraSource.h"
#include "os/Paths.h"

namespace camera
{

std::unique_ptr<FrameSource> openSource(const Arguments& arguments, std::string* error)
{
    if (!arguments.replay.empty())
        return openReplay(arguments.replay, arguments.fast, error);
    std::unique_ptr<FrameSource> source = openCamera(arguments.camera, error);
    if (!source)
        *error = "cannot open the camera: " + *error;
    return source;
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
