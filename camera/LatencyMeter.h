#pragma once
// Measures the system's lag: how long after a picture was handed to the
// display the camera stamps the first frame that shows it (the projector's
// delay, the camera's exposure and pipeline, the display's own). Flashes are
// shown full screen on the drill's monitor, each stamped once presented; the
// first camera frame whose brightness crosses halfway between the dark and
// the bright picture is the one that saw it. The drill takes the median off
// every time, since its turn-on stamps and the camera's shot stamps see the
// same screen through the same lag.

#include "camera/FrameSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace camera
{

// What shows the flashes: the whole picture dark or bright.
class FlashScreen
{
public:
    virtual ~FlashScreen() = default;
    // Shows the picture and returns the counter once it was presented.
    virtual int64_t show(bool bright) = 0;
    // Handles the window's events; false once the operator closed it.
    virtual bool pump() { return true; }
};

struct LatencySettings
{
    int flashes = 12;
    // Each flash stays this long, and the dark between two flashes lasts
    // a random time in [minGapMs, maxGapMs], so the flashes do not keep
    // step with the camera's frames and their lags spread over a frame.
    int flashMs = 150;
    int minGapMs = 250;
    int maxGapMs = 450;
    // How long one flash may take to show up before the run fails.
    int flashTimeoutMs = 2000;
    // The least brightness step (of 255) the camera must see.
    double minContrast = 10.0;
    uint32_t seed = 1;
};

struct LatencyResult
{
    double medianMs = 0.0;
    // Half the distance between the 10th and the 90th percentile.
    double spreadMs = 0.0;
    double darkLevel = 0.0, brightLevel = 0.0;
    std::vector<double> lagsMs;
};

// The mean brightness of a BGR frame (0-255), on every eighth pixel.
double frameLevel(const cv::Mat& bgr);

// Runs the flashes; false with `error` saying why (the camera cannot tell
// the flashes apart, a flash never showed, the source ended).
bool measureLatency(FrameSource& source, FlashScreen& screen, const LatencySettings& settings,
                    LatencyResult* result, std::string* error);

} // namespace camera
