#pragma once
// "drawcam latency": flashes on the drill's monitor, watched by the camera,
// give the lag from a picture presented to the camera frame stamped with it
// (LatencyMeter); it is stored in the calibration file beside the mapping,
// where the drill reads it. Calibration runs the same measurement at its end.

#include "camera/Arguments.h"
#include "camera/Calibration.h"
#include "camera/FrameSource.h"
#include "camera/LatencyMeter.h"

namespace camera
{

// The exit status (camera/ExitStatus.h). Needs a saved calibration (the lag
// is kept in its file) and a live source.
int runLatency(const Arguments& arguments);

// Measures on `screen` over `flashes` flashes (0: the default) and puts the
// lag into `calibration` (not saved); false after saying why on standard
// error.
bool measureLag(FrameSource& source, FlashScreen& screen, int flashes, Calibration* calibration);

} // namespace camera
