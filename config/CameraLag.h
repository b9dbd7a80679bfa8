#pragma once
// The system's lag as the camera process measured it ("drawcam latency"):
// from a picture handed to the display to the camera frame stamped with it,
// the projector's, the camera's and the display's delays together. The drill
// takes it off every time, because a target's turn-on stamp and a shot's
// camera stamp see the screen through the same lag. Kept by the camera
// process in "Camera/Calibration.ini" beside the program; read, never
// written, here. Without a measurement the lag is 0.

#include <string>

struct CameraLag
{
    static const char* const path; // "Camera/Calibration.ini"

    bool measured = false;
    double ms = 0.0;
    double spreadMs = 0.0;
    // The day it was measured, "YYYY-MM-DD"; empty when unknown.
    std::string date;

    // Reads the file; a missing file, or a lag that is absent, negative, not
    // a number or above 10 s, reads as not measured.
    static CameraLag load(const std::string& file = path);
};
