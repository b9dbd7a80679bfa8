#pragma once
// A live camera. The only back end is Video4Linux2 (camera/linux/), which
// this folder keeps apart because it is Linux-only; other systems have no
// live source yet and openCamera says so.

#include "camera/FrameSource.h"

#include <string>

namespace camera
{

struct CameraSettings
{
    std::string device = "/dev/video0";
    int width = 1280;
    int height = 720;
    int fps = 60;
    // "mjpeg" or "yuyv".
    std::string format = "mjpeg";
    // Manual exposure in the driver's units (100 µs for UVC cameras) and
    // gain; -1 leaves the driver's value, but automatic exposure is switched
    // off either way where the driver allows it.
    int exposure = -1;
    int gain = -1;
};

// Opens and starts the camera; empty with `error` saying why.
std::unique_ptr<FrameSource> openCamera(const CameraSettings& settings, std::string* error);

} // namespace camera
