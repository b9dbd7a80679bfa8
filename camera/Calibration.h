#pragma once
// What calibration found out about the camera's view of the projection: the
// homography from camera pixels to the drill window's client pixels, the
// window size it was made for, the camera mode and the date. Stored as
// "Camera/Calibration.ini" beside the program. Coordinates on both sides are
// continuous: pixel column c covers [c, c + 1), so its centre is c + 0.5.

#include <string>

namespace camera
{

// A plane-to-plane projective map, row-major 3 x 3.
struct Homography
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // False when the point maps to infinity (behind the camera's horizon).
    bool apply(double x, double y, double* outX, double* outY) const;
    // False when the matrix is singular.
    bool inverse(Homography* out) const;
};

// The local date and time as the calibration file stores it, "YYYY-MM-DD HH:MM:SS".
std::string localDateTime();

struct Calibration
{
    static constexpr const char* DEFAULT_PATH = "Camera/Calibration.ini";

    int windowWidth = 0;
    int windowHeight = 0;
    Homography cameraToWindow;
    // "1280x720 MJPEG 60 fps /dev/video0", or the replay file's size and name.
    std::string cameraMode;
    std::string date; // "YYYY-MM-DD HH:MM:SS", local time
    // The lag "drawcam latency" measured from a picture presented to the
    // camera frame stamped with it, and its spread, milliseconds; negative
    // until measured. The drill takes it off every time.
    double latencyMs = -1.0;
    double latencySpreadMs = -1.0;
    std::string latencyDate;

    // Reads the file. On failure `error` names what is wrong: the file
    // missing, or the key that is absent or not a number.
    static bool load(const std::string& path, Calibration* out, std::string* error);
    // Writes the file (and its folder); false when it cannot.
    bool save(const std::string& path) const;
};

} // namespace camera
