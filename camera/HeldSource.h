#pragma once
// A stand-in for a slower camera pipeline: every frame of the source it
// wraps is handed out a fixed time later and stamped that much later, as a
// camera whose frames arrive late and are stamped on arrival would. Tests
// and the operator's check of the lag measurement use it (drawcam --hold-ms).

#include "camera/FrameSource.h"

#include <memory>

namespace camera
{

std::unique_ptr<FrameSource> holdFrames(std::unique_ptr<FrameSource> source, int holdMs);

} // namespace camera
