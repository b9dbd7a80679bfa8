#pragma once
// One shot as the camera process reported it, handed from the shot ring to
// the round controller. A plain record; copied by value.

#include <cstdint>

struct CameraShot
{
    float x = 0.0f;   // window client pixels from the left edge
    float y = 0.0f;   // window client pixels from the top edge, downwards
    uint32_t aux = 0; // the camera's spare word; carried along, never used
    int64_t time = 0; // performance-counter ticks of the shared machine clock
};
