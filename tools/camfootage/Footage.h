#pragma once
// camfootage's library: synthetic camera footage of the drill's projection
// with laser pulses of known place and time, for the camera process's tests
// and benchmarks, which link it to render frames in memory as the program
// writes them to files.
//
// Two camera models. "plain" is the first one: a fixed exposure that keeps
// projected white at 55 % of range, every spot saturating. "lane" is a
// camera as a range sets it up: 1280 x 720 at 60 fps by default, an 8 ms
// exposure on a clock 0.1 % off the projector's, projected white reading
// 190-215, ambient light, lens blur, vignetting, slow exposure drift, rolling
// and global flicker, signal-dependent sensor noise, gamma-encoded output;
// laser pulses 0.3-20 times as strong as projected white, spots of radius
// 1.5-8 px, on the dark backdrop, white target faces, flashing and turning
// targets, double taps, pairs in two lanes; the projection answers each hit
// with a flash and a shot mark, as the drill does.

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace camfootage
{

struct Pulse
{
    // The frame a detector must stamp it with: its first frame (plain); the
    // first in which it adds a fifth of white's light at its centre, or its
    // brightest frame if it never does (lane). A detector may stamp it
    // earlier, down to firstLit, the first frame any row of it lights (lane).
    int frame = 0;
    int firstLit = 0;
    double x = 0, y = 0; // window pixels, continuous
    std::string colour = "red";
    // plain: spot diameter at half maximum; lane: spot radius (1/e^2),
    // camera pixels.
    double size = 4.0;
    // plain: 0.6 - 1.0 of a bright trainer; lane: the spot's peak as a
    // multiple of what projected white sends the laser's channel.
    double intensity = 1.0;
    int duration = 2;                         // frames it lights
    double firstShare = 1.0, lastShare = 1.0; // plain: partly exposed first and last frames
    double start = 0.0, seconds = 0.0;        // lane: on the projector's clock
    // lane: what the spot falls on (dark, face, flash, turn) and which
    // pattern it belongs to (single, double, pair).
    std::string background = "dark";
    std::string pattern = "single";
    int lane = 0;
};

struct Options
{
    std::string program, output, truth;
    std::string model = "plain";
    int cameraWidth = 960, cameraHeight = 540; // lane: 1280 x 720 unless given
    int windowWidth = 1280, windowHeight = 720;
    int fps = 30; // lane: 60 unless given
    bool cameraGiven = false, fpsGiven = false;
    double seconds = 10.0;
    double start = 0.0;
    std::string scene = "drill";
    int pulses = 0;
    int doubleTaps = 0;
    int pairs = 0; // lane: two lanes 0-100 ms apart
    // lane: what the --pulses fall on, in turn
    std::vector<std::string> kinds = {"face", "dark", "turn", "flash"};
    std::string laser = "red";
    std::vector<Pulse> explicitPulses;
    int shooters = 3;
    unsigned seed = 1;
};

extern const char* const USAGE;

enum class Parsed
{
    Run,
    Help,
    Bad, // the reason in *error
};
Parsed parseArguments(const std::vector<std::string>& arguments, Options* options, std::string* error);

class Footage
{
public:
    Footage();
    ~Footage();
    Footage(const Footage&) = delete;
    Footage& operator=(const Footage&) = delete;

    // Reads the drill's pictures and lays out the pulses; false (with the
    // reason) when the pictures cannot be read.
    bool open(const Options& options, std::string* error);
    int frames() const;
    int width() const;
    int height() const;
    // Frame `index` as 8-bit BGR. Frames are rendered fastest in order; the
    // same index gives the same frame.
    void render(int index, cv::Mat* bgr);
    // The pulses in order of their frame, and the homography from camera to
    // window pixels (row-major, 3 x 3).
    const std::vector<Pulse>& pulses() const;
    const double* cameraToWindow() const;
    std::string truthText() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole program once the arguments are parsed: the video and the truth
// file; the exit status (0, or 2 when a file cannot be read or written).
int writeFootage(const Options& options);

} // namespace camfootage
