// The live camera on Windows: DirectShow's, read through FFmpeg's input
// device. --device names the camera as Windows lists it (drawcam
// --list-devices); the mode is asked for as on Linux, but exposure and gain
// stay the driver's own (DirectShow's property pages set them).
#include "camera/CameraSource.h"
#include "camera/CaptureSource.h"

namespace camera
{

std::unique_ptr<FrameSource> openCamera(const CameraSettings& settings, std::string* error)
{
    CaptureSettings capture;
    capture.address = "dshow:video=" + settings.device;
    capture.width = settings.width;
    capture.height = settings.height;
    capture.fps = settings.fps;
    return openCapture(capture, error);
}

} // namespace camera
