#pragma once
// The status line drawcam prints once a second with --status (and draws on
// the preview): what the camera delivers, what the detector found, and what
// became of each shot. One record of the figures, one format.

#include <string>

namespace camera
{

struct StatusFields
{
    double fps = 0.0;       // frames processed per second, last second
    long dropped = 0;       // frames the driver lost (sequence gaps)
    long skipped = 0;       // frames left out to keep pace
    std::string exposure;   // as the source tells it
    double latencyMs = 0.0; // capture stamp to ring write, last shot written
    double processMs = 0.0; // delivery to end of detection, last frame
    long shots = 0;         // found
    long delivered = 0;     // written into the ring
    long notDelivered = 0;  // found while no drill was active
    long droppedFull = 0;   // the ring stayed full too long
    long droppedLate = 0;   // could only have been written too late
    int rise = 0, peak = 0; // the detector's thresholds in force
    std::string stamps;     // where the frame stamps come from
};

// "status fps=59.9 dropped=0 skipped=0 exposure=... latency=4.1ms process=1.2ms
// shots=3 delivered=2 not-delivered=1 full=0 late=0 rise=25 peak=60 stamps=..."
std::string statusLine(const StatusFields& fields);

} // namespace camera
