#pragma once
// Finds laser pulses in camera frames, one shot per pulse. A pulse is a small
// round spot of the laser's colour that got brighter than that place and its
// neighbours were in the frames before, by more than the sensor's noise at
// that brightness and the light's flicker allow, with nothing around it
// changing as well; projected content that changes (targets turning or
// flashing, menus, text, shot marks, a new backdrop) fails at least one of
// these. Nothing is measured against the picture's brightest content, so a
// faint spot on white counts as much as a bright one on black. A spot that
// stays lit over several frames is one shot, stamped with the frame it first
// appeared in; two places farther apart than a target's width keep their own
// minimum gap. Works on 8-bit BGR frames as
// they come from capture, single-threaded, no allocation per frame once warm.
// It knows nothing of the ring or of window coordinates beyond the mask.

#include "camera/Calibration.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace camera
{

enum class LaserColour
{
    Red,
    Green,
    Infrared,
    Any,
};

// "red", "green", "ir", "any"; false for anything else.
bool parseLaserColour(const std::string& text, LaserColour* out);
const char* laserColourName(LaserColour colour);

struct DetectorSettings
{
    LaserColour laser = LaserColour::Red;
    // Rise over the frames before a spot needs, 0-255, at every brightness;
    // 0 follows each place's own brightness and the sensor's noise there.
    int riseThreshold = 0;
    // Brightness a spot's core needs besides, 0-255; 0 asks for none.
    int peakThreshold = 0;
    // Spot size limits, camera pixels; a maxArea of 0 follows the camera's
    // resolution (a spot wider than a 32nd of the image is not a laser's).
    // The lens spreads the smallest spot over more than minArea pixels; a
    // pixel's noise stays alone.
    int minArea = 3;
    int maxArea = 0;
    // Shots at one place closer together than this are one shot; "one
    // place" is within placeRadius camera pixels, 0 for a 16th of the image
    // width (less than a target's width apart from the next lane's).
    double minGapMs = 60.0;
    int placeRadius = 0;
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

    // The rise a spot needs on mid-grey content after the last frame
    // (adapted or fixed), and the core brightness asked for (0: none).
    int riseThreshold() const { return statusRise_; }
    int peakThreshold() const { return settings_.peakThreshold; }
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
        int64_t since = 0; // stamp of its first frame
    };
    struct Blob
    {
        int area = 0;
        int peakIndex = 0; // the pixel that rose most
        int peakRise = 0;
        int brightest = 0; // of the laser's channel
        int saturated = 0;
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    struct RecentShot
    {
        double x = 0.0, y = 0.0;
        int64_t stamp = 0;
    };

    void learn();
    void boundSeeds();
    void scanSeeds();
    bool grow(int seed, Blob* blob);
    bool strongCore(const Blob& blob) const;
    bool accept(const uint8_t* bgr, size_t stride, const Blob& blob, double x, double y);
    void locate(const Blob& blob, double* x, double* y) const;
    bool locateFrom(const Blob& blob, double* x, double* y);
    // Whether the rise around `centre` falls off in every direction like a
    // spot the lens drew (not along an edge or a stroke), with how much it
    // stands above the level it falls to, that level and its reach.
    bool roundProfile(int centre, double* excess, double* foot, int* reach) const;
    bool colourMatches(const double* spot, int spotCount, const double* ring, int ringCount) const;
    void emit(const Blob& blob, double x, double y, std::vector<DetectedShot>* shots);
    int rise(size_t pixel) const { return current_[pixel] - base(pixel); }
    // The light a pixel gained, linear (1 = saturation), the flicker allowed for.
    double added(size_t pixel) const;
    bool risingBefore(const Blob& blob) const;
    bool trackLit(const Track& track) const;
    int neighbourhoodMax(int pixel, bool before) const;
    // What a pixel rises from: the darker of the two frames before, or the
    // frame just before while a spot that rose over it is judged.
    int base(size_t pixel) const
    {
        return againstPrevious_ ? previous_[pixel] : std::min(previous_[pixel], older_[pixel]);
    }
    int band(int row) const { return rowBand_[static_cast<size_t>(row)]; }
    // The least value of the laser's channel that counts as risen over
    // `from`, in `row`: full for a spot's core, half for its extent.
    int seedLevel(int row, int from) const { return seedLevel_[static_cast<size_t>(band(row) * 256 + from)]; }
    int growLevel(int row, int from) const { return growLevel_[static_cast<size_t>(band(row) * 256 + from)]; }
    // The most a pixel that was `from` may show and count as having fallen.
    int fallLevel(int row, int from) const { return fallLevel_[static_cast<size_t>(band(row) * 256 + from)]; }
    // The sensor's noise, as the spread of one pixel's change from one frame
    // to the next, at brightness `level`.
    double noiseAt(int level) const { return noise_[static_cast<size_t>(level >> 4)]; }

    DetectorSettings settings_;
    int width_ = 0;
    int height_ = 0;
    int maxArea_ = 0;
    int maxReach_ = 0; // the widest a spot's flank reaches from its centre, pixels
    double placeRadius_ = 0.0;
    // Per row, the columns [rowStart_, rowEnd_) inside the mask.
    std::vector<int> rowStart_;
    std::vector<int> rowEnd_;
    // The laser channel of this frame and of the two before.
    std::vector<uint8_t> current_;
    std::vector<uint8_t> previous_;
    std::vector<uint8_t> older_;
    std::vector<uint8_t> visited_;
    // The same three frames in colour (B, G, R), for what a spot added.
    std::vector<uint8_t> colourNow_;
    std::vector<uint8_t> colourBefore_;
    std::vector<uint8_t> colourOlder_;
    std::vector<int> seeds_;
    std::vector<int> blobPixels_;
    struct Place
    {
        int x = 0, y = 0;
    };
    std::vector<Place> stack_;
    std::vector<Track> tracks_;
    std::vector<RecentShot> recent_;
    // Light changes together in bands of rows (flicker rolls down the image
    // with the shutter): each band's gain over the frame before and over the
    // one before that, and the seed and growth levels that follow from it.
    int bandHeight_ = 8;
    int bands_ = 1;
    std::vector<double> gain_;
    std::vector<double> gainOlder_;
    std::vector<double> linearGain_; // the larger of the two, in linear light
    std::vector<uint16_t> seedLevel_;
    std::vector<uint16_t> growLevel_;
    std::vector<int16_t> fallLevel_;
    // Each row's band, and the sampled pixels' sums per band in learn().
    std::vector<int> rowBand_;
    std::vector<int64_t> sumNow_, sumBefore_, sumOlder_;
    std::vector<int> sumCount_;
    // What the seed pre-scan asks (boundSeeds): the least rise per band and
    // bucket of 16 levels, the buckets' runs (their first level) and each
    // band's least per run; the least in four ranges over all bands; and a
    // row's candidates.
    static constexpr int GROUPS = 8; // runs of buckets the pre-scan tells apart
    std::vector<int> bucketLeast_;
    std::vector<uint8_t> groupNeed_;
    uint8_t groupStart_[GROUPS] = {};
    uint8_t need_[4] = {};
    std::vector<uint8_t> candidates_;
    // A row's bytes, for the brightest channel of each pixel.
    std::vector<uint8_t> rowBytes_;
    double noise_[16] = {};
    bool noiseKnown_ = false;
    long frames_ = 0;
    int statusRise_ = 0;
    int64_t lastStamp_ = 0; // of the frame before
    int64_t stamp_ = 0;     // of this frame
    int64_t frequency_ = 1;
    long rejected_ = 0;
    bool againstPrevious_ = false;
};

} // namespace camera
