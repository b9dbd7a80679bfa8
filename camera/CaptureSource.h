#pragma once
// A live source read through FFmpeg's input devices: a camera ("v4l2" on
// Linux, "dshow" on Windows) or a display read as a camera sees a screen
// ("x11grab", "gdigrab"). Frames are decoded and converted to 8-bit BGR here;
// each is stamped on the drill's counter with the device's own stamp where
// that stamp is on the same monotonic clock, else with the moment the frame
// arrived. The device is read on a thread of its own as fast as it gives
// frames, so it never backs up: a caller that falls more than a few frames
// behind loses the oldest (counted as skipped), and one whose device gave
// nothing for a second is told the source was lost.

#include "camera/FrameSource.h"

#include <memory>
#include <string>
#include <vector>

namespace camera
{

struct CaptureSettings
{
    // "FORMAT:DEVICE": "v4l2:/dev/video0", "dshow:video=USB Camera",
    // "x11grab::99", "gdigrab:desktop". The device part may itself hold
    // colons; only the first one separates.
    std::string address;
    // The mode to ask for; 0 leaves the device's own.
    int width = 0;
    int height = 0;
    int fps = 0;
};

// Splits a capture address; false when it has no format or no device.
bool parseCaptureAddress(const std::string& address, std::string* format, std::string* device);

// Opens the device and reads until its first frame arrives; empty with
// `error` saying why (an unknown format names the formats there are).
std::unique_ptr<FrameSource> openCapture(const CaptureSettings& settings, std::string* error);

// One line per input device FFmpeg can list ("v4l2:/dev/video0  USB Camera"),
// and a line per device format that cannot list its devices but may be
// opened by name ("x11grab:<display>").
std::vector<std::string> listCaptureDevices();

} // namespace camera
