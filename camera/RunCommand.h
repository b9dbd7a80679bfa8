#pragma once
// "drawcam" without a command: capture, detect, map each shot to the
// drill's window and hand it to the ring (through ShotDelivery), print the
// shot lines and the status line, show the preview, until the source ends
// or a stop signal arrives. The caller installs the stop signals
// (os::catchStopSignals) before it; this polls os::stopRequested.

#include "camera/Arguments.h"

namespace camera
{

// The exit status (camera/ExitStatus.h).
int runShots(const Arguments& arguments);

} // namespace camera
