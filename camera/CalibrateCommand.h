#pragma once
// "drawcam calibrate" and "drawcam pattern": the chessboard shown on the
// drill's monitor (or written as a picture), found in the camera image, or
// four marks shot by the operator, and the homography from camera pixels to
// the drill window's pixels stored for the run. Calibration never guesses
// the window: without --window it asks the display for the drill's monitor,
// and without a display it refuses.

#include "camera/Arguments.h"

namespace camera
{

// The exit status (camera/ExitStatus.h).
int runCalibrate(const Arguments& arguments);
int writePattern(const Arguments& arguments);

} // namespace camera
