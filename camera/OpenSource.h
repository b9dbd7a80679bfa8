#pragma once
// The frame source the command line names: the replay when --replay is
// given, else the live camera. Shared by the run and by calibration.

#include "camera/Arguments.h"
#include "camera/FrameSource.h"

#include <memory>
#include <string>

namespace camera
{

// Empty with `error` saying why (naming the file or the device).
std::unique_ptr<FrameSource> openSource(const Arguments& arguments, std::string* error);

// --calibration, else Camera/Calibration.ini beside the program.
std::string calibrationPath(const Arguments& arguments);

} // namespace camera
