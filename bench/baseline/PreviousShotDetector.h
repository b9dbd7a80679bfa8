#pragma once
// The camera detector as it stood before it judged each place against its
// own brightness (a floor above the brightest projected content, a fixed
// size limit, one minimum gap for the whole frame). Kept only so the
// benchmarks can measure the current detector against it in the same run;
// the program never links it.
//
// Finds laser pulses in camera frames, one shot per pulse. A pulse is a small
// spot that got much brighter than in the frame before, brighter than
// anything the projector itself shows at the camera's fixed exposure, with
// nothing around it changing as well; projected content that changes (targets
// turning or flashing, menus, text, shot marks, a new backdrop) fails at
// least one of these. A spot that stays lit over several frames is one shot,
// stamped with the frame it first appeared in. Works on 8-bit BGR frames as
// they come from capture, single-threaded, no allocation per frame once warm.
// It knows nothing of the ring or of window coordinates beyond the mask.

#include "camera/Calibration.h"
#include "camera/ShotDetector.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace camera_previous
{
using camera::Homography;
using camera::LaserColour;

struct DetectorSettings
{
    LaserColour laser = LaserColour::Red;
    // Rise over the previous frame a spot needs, 0-255; 0 adapts to the noise.
    int riseThreshold = 0;
    // Brightness a spot's core needs, 0-255; 0 adapts to the brightest
    // projected content.
    int peakThreshold = 0;
    // Spot size limits, camera pixels.
    int minArea = 1;
    int maxArea = 400;
    // Shots closer together than this are one shot.
    double minGapMs = 60.0;
};

struct DetectedShot
{
    // Sub-pixel centre in camera pixels (pixel column c covers [c, c + 1)).
    double x = 0.0;
    double y = 0.0;
    int64_t stamp = 0; // of the frame the pulse first appeared in
    int peak = 0;      // brightest value of the laser's channel in the spot, 0-255
    int area = 0;      // camera pixels
};

class ShotDetector
{
public:
    ShotDetector(const DetectorSettings& settings, int width, int height);

    // Only camera pixels that show the window (the calibration's quadrilateral)
    // are looked at; without a mask, the whole frame.
    void setMask(const Homography& cameraToWindow, int windowWidth, int windowHeight);

    // One frame of width x height BGR pixels, rows `stride` bytes apart,
    // captured at `stamp` (counter ticks, frequency ticks per second).
    // Appends the shots that started in it.
    void process(const uint8_t* bgr, size_t stride, int64_t stamp, int64_t frequency,
                 std::vector<DetectedShot>* shots);

    // The thresholds in force after the last frame (adapted or fixed).
    int riseThreshold() const { return rise_; }
    int peakThreshold() const { return peak_; }
    // Spots turned down since the start because they were too large, the
    // wrong colour, or had changing content around them.
    long rejected() const { return rejected_; }

private:
    struct Track
    {
        int peakIndex = 0; // pixel index of the spot's brightest pixel
        int reference = 0; // the laser channel there before the pulse
        double x = 0.0, y = 0.0;
        double radius = 0.0;
    };
    struct Blob
    {
        double x = 0.0, y = 0.0;
        int area = 0;
        int peak = 0;
        int peakIndex = 0;
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
    };

    void adapt(int64_t stamp, int64_t frequency);
    bool grow(int seed, Blob* blob);
    bool accept(const uint8_t* bgr, size_t stride, const Blob& blob);
    bool trackLit(const Track& track) const;
    int neighbourhoodMax(int pixel, bool before) const;

    DetectorSettings settings_;
    int width_ = 0;
    int height_ = 0;
    // Per row, the columns [rowStart_, rowEnd_) inside the mask.
    std::vector<int> rowStart_;
    std::vector<int> rowEnd_;
    // The laser channel of this frame and of the two before.
    std::vector<uint8_t> current_;
    std::vector<uint8_t> previous_;
    std::vector<uint8_t> older_;
    std::vector<uint8_t> visited_;
    std::vector<int> seeds_;
    std::vector<int> blobPixels_;
    std::vector<int> stack_;
    std::vector<Track> tracks_;
    int histogram_[256] = {};
    long frames_ = 0;
    int rise_ = 25;
    int peak_ = 250;
    double sceneLevel_ = 0.0;
    int64_t lastStamp_ = 0; // of the frame before
    bool risingBefore(const Blob& blob) const;
    // What a pixel rises from: the darker of the two frames before.
    int base(int pixel) const
    {
        return std::min(previous_[static_cast<size_t>(pixel)], older_[static_cast<size_t>(pixel)]);
    }
    int64_t lastShot_ = 0;
    bool anyShot_ = false;
    long rejected_ = 0;
};

} // namespace camera_previous
