#include "tools/camfootage/Footage.h"

#include "camera/Pattern.h"
#include "tools/camfootage/DrillScenes.h"
#include "tools/camfootage/RawVideoWriter.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

// Sections: [arguments] [plain] [lane camera] [lane pulses] [footage] [writing]

namespace camfootage
{

// [arguments]

const char* const USAGE = "Usage: camfootage --program DIR --output FILE --truth FILE [options]\n"
                          "\n"
                          "  FILE.mkv, FILE.nut raw BGR frames (lossless, no codec work)\n"
                          "  FILE.avi           FFV1 (lossless, compressed)\n"
                          "  FILE.mjpeg.avi     MJPEG, as most webcams deliver\n"
                          "\n"
                          "  --program DIR      the drill's program folder (its pictures and animations)\n"
                          "  --model M          plain (white at half range, every spot saturating) or\n"
                          "                     lane (a range's camera: 1280x720 at 60 fps, 8 ms exposure,\n"
                          "                     white at 190-215, flicker, drift, noise, spots of any\n"
                          "                     strength); default plain\n"
                          "  --camera WxH       camera image size (default 960x540; lane 1280x720)\n"
                          "  --window WxH       the drill window seen by the camera (default 1280x720)\n"
                          "  --fps N            frames per second (default 30; lane 60)\n"
                          "  --seconds S        length (default 10)\n"
                          "  --start S          the drill's scenes from S seconds into their sequence\n"
                          "  --scene S          drill (menus and rounds), pattern (the calibration\n"
                          "                     pattern) or still (the backdrop only); default drill\n"
                          "  --pulses N         random laser pulses, spread over the footage (lane: in\n"
                          "                     turn on target faces, the backdrop, flashing and\n"
                          "                     turning targets)\n"
                          "  --laser C          red, green or ir (default red)\n"
                          "  --double-taps N    pairs of pulses 80 ms apart (plain: needs an fps that\n"
                          "                     makes 80 ms a whole number of frames: 25, 50, 75, 100)\n"
                          "  --pairs N          lane: pulses in two lanes 0-100 ms apart\n"
                          "  --kinds LIST       lane: what --pulses fall on, in turn, from face, dark,\n"
                          "                     turn, flash (default all four)\n"
                          "  --pulse F,X,Y      one pulse at frame F, window point X,Y (repeatable)\n"
                          "  --shooters N       targets in the rounds (default 3)\n"
                          "  --seed N           random seed (default 1)\n"
                          "\n"
                          "Truth file lines: \"homography H11 ... H33\" (camera to window pixels), then\n"
                          "\"pulse FRAME X Y COLOUR SIZE INTENSITY DURATION FIRSTLIT BACKGROUND PATTERN\n"
                          "LANE\" per pulse (the last four from the lane model).\n";

namespace
{

bool parseSize(const std::string& text, int* w, int* h)
{
    return std::sscanf(text.c_str(), "%dx%d", w, h) == 2 && *w > 0 && *h > 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

Parsed parseArguments(const std::vector<std::string>& arguments, Options* options, std::string* error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& a = arguments[i];
        auto value = [&]() -> std::string { return i + 1 < arguments.size() ? arguments[++i] : ""; };
        if (a == "--help")
            return Parsed::Help;
        else if (a == "--program")
            options->program = value();
        else if (a == "--output")
            options->output = value();
        else if (a == "--truth")
            options->truth = value();
        else if (a == "--model")
        {
            options->model = value();
            if (options->model != "plain" && options->model != "lane")
            {
                *error = "--model is plain or lane";
                return Parsed::Bad;
            }
        }
        else if (a == "--camera" && parseSize(value(), &options->cameraWidth, &options->cameraHeight))
            options->cameraGiven = true;
        else if (a == "--window" && parseSize(value(), &options->windowWidth, &options->windowHeight))
            ;
        else if (a == "--fps")
        {
            options->fps = std::max(1, std::atoi(value().c_str()));
            options->fpsGiven = true;
        }
        else if (a == "--seconds")
            options->seconds = std::atof(value().c_str());
        else if (a == "--start")
            options->start = std::atof(value().c_str());
        else if (a == "--scene")
            options->scene = value();
        else if (a == "--pulses")
            options->pulses = std::atoi(value().c_str());
        else if (a == "--double-taps")
            options->doubleTaps = std::atoi(value().c_str());
        else if (a == "--pairs")
            options->pairs = std::atoi(value().c_str());
        else if (a == "--kinds")
        {
            options->kinds.clear();
            std::istringstream list(value());
            std::string kind;
            while (std::getline(list, kind, ','))
            {
                if (kind != "face" && kind != "dark" && kind != "turn" && kind != "flash")
                {
                    *error = "--kinds takes face, dark, turn and flash";
                    return Parsed::Bad;
                }
                options->kinds.push_back(kind);
            }
            if (options->kinds.empty())
            {
                *error = "--kinds needs at least one kind";
                return Parsed::Bad;
            }
        }
        else if (a == "--laser")
            options->laser = value();
        else if (a == "--shooters")
            options->shooters = std::atoi(value().c_str());
        else if (a == "--seed")
            options->seed = static_cast<unsigned>(std::atoi(value().c_str()));
        else if (a == "--pulse")
        {
            Pulse pulse;
            if (std::sscanf(value().c_str(), "%d,%lf,%lf", &pulse.frame, &pulse.x, &pulse.y) != 3)
            {
                *error = "--pulse needs FRAME,X,Y";
                return Parsed::Bad;
            }
            options->explicitPulses.push_back(pulse);
        }
        else
        {
            *error = "bad argument " + a + " (see --help)";
            return Parsed::Bad;
        }
    }
    if (options->output.empty() || options->truth.empty() ||
        (options->scene == "drill" && options->program.empty()))
    {
        *error = USAGE;
        return Parsed::Bad;
    }
    for (Pulse& pulse : options->explicitPulses)
        pulse.colour = options->laser;
    if (options->model == "lane")
    {
        if (!options->cameraGiven)
        {
            options->cameraWidth = 1280;
            options->cameraHeight = 720;
        }
        if (!options->fpsGiven)
            options->fps = 60;
    }
    return Parsed::Run;
}

namespace
{

// [plain]

// The spot's colour in BGR, per unit of intensity.
cv::Vec3f plainColour(const std::string& colour)
{
    // A trainer's spot is far brighter than projected light: at an exposure
    // that keeps projected white at half range it saturates the sensor.
    if (colour == "green")
        return {140.0f, 1000.0f, 120.0f};
    if (colour == "ir")
        return {800.0f, 760.0f, 820.0f};
    return {110.0f, 100.0f, 1000.0f};
}

void addPlainSpot(cv::Mat& image, double cx, double cy, double size, double strength, const cv::Vec3f& colour)
{
    const double sigma = std::max(0.3, size / 2.3548);
    const int reach = static_cast<int>(std::ceil(3.5 * sigma)) + 1;
    // cx, cy continuous: pixel (c, r) has its centre at (c + 0.5, r + 0.5).
    const int x0 = static_cast<int>(std::floor(cx)) - reach, y0 = static_cast<int>(std::floor(cy)) - reach;
    for (int y = std::max(0, y0); y <= std::min(image.rows - 1, y0 + 2 * reach); ++y)
    {
        cv::Vec3f* row = image.ptr<cv::Vec3f>(y);
        for (int x = std::max(0, x0); x <= std::min(image.cols - 1, x0 + 2 * reach); ++x)
        {
            // Averaged over the pixel's area (4 x 4 samples), as a sensor does.
            double sum = 0.0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                {
                    const double dx = x + (sx + 0.5) / 4.0 - cx, dy = y + (sy + 0.5) / 4.0 - cy;
                    sum += std::exp(-(dx * dx + dy * dy) / (2.0 * sigma * sigma));
                }
            row[x] += colour * static_cast<float>(strength * sum / 16.0);
        }
    }
}

// [lane camera]

// The camera's exposure and its rolling shutter's readout, seconds; its
// clock runs this much slower than the projector's; the projector's rate.
constexpr double EXPOSURE = 0.008;
constexpr double READOUT = 0.014;
constexpr double CLOCK = 1.001;
constexpr double PROJECTOR_HZ = 60.0;
// Projector and camera encode light with this gamma; the camera's lens
// blurs by this sigma, camera pixels.
constexpr double GAMMA = 2.2;
constexpr double BLUR = 0.9;
// Sensor noise in linear light (1 = saturation): read noise and the full
// well, whose shot noise grows with the signal.
constexpr float READ_NOISE = 0.0015f;
constexpr float FULL_WELL = 5000.0f;
// Linear light is encoded through a table of this many steps up to
// saturation.
constexpr int ENCODE_STEPS = 16384;
// From a hit to its flash and shot mark on the projection, seconds.
constexpr double DRILL_LATENCY = 0.05;

// What a laser adds to the camera's B, G and R per unit in its own channel;
// a camera without its infrared filter sees the beam nearly grey.
cv::Vec3f laneColour(const std::string& colour)
{
    if (colour == "green")
        return {0.18f, 1.0f, 0.12f};
    if (colour == "ir")
        return {0.92f, 0.88f, 1.0f};
    return {0.04f, 0.07f, 1.0f};
}

// A pixel-integrated Gaussian along one axis, 1 at the centre of a wide spot:
// value i covers [first + i, first + i + 1).
void spotProfile(double centre, double sigma, int first, int count, std::vector<float>* out)
{
    out->resize(static_cast<size_t>(count));
    const double scale = sigma * std::sqrt(M_PI / 2.0), k = 1.0 / (sigma * std::sqrt(2.0));
    for (int i = 0; i < count; ++i)
        (*out)[static_cast<size_t>(i)] = static_cast<float>(
            scale * (std::erf((first + i + 1 - centre) * k) - std::erf((first + i - centre) * k)));
}

// The share of a camera row's exposure in frame f that [start, start +
// seconds) on the projector's clock covers.
double exposureShare(double frameStart, double rowDelay, double start, double seconds)
{
    const double a = frameStart + rowDelay, b = a + EXPOSURE;
    return std::max(0.0, std::min(b, start + seconds) - std::max(a, start)) / EXPOSURE;
}

// A 64-bit FNV-style hash of a picture, to find its light in the cache.
uint64_t hashPicture(const cv::Mat& picture)
{
    uint64_t hash = 1469598103934665603ull;
    for (int row = 0; row < picture.rows; ++row)
    {
        const auto* words = reinterpret_cast<const uint64_t*>(picture.ptr<uint8_t>(row));
        const size_t count = picture.cols * picture.elemSize() / 8;
        for (size_t i = 0; i < count; ++i)
            hash = (hash ^ words[i]) * 1099511628211ull;
    }
    return hash;
}

} // namespace

// [footage]

struct Footage::State
{
    Options options;
    int frames = 0;
    bool lane = false;
    DrillScenes scenes;
    bool haveScenes = false;
    cv::Mat pattern;
    cv::Mat windowToCamera, cameraToWindow, warp;
    double homography[9] = {};
    std::vector<Pulse> pulses;
    cv::Mat canvas, warped, light, blurred, linear;
    long misses = 0;

    // plain
    cv::Mat vignette;
    std::vector<cv::Mat> noiseBank;
    cv::RNG sensor;

    // lane
    double white = 0.6; // linear light of projected white at the centre
    double driftPhase = 0.0, flickerPhase = 0.0;
    cv::Mat vignetteLane; // CV_32F, 1 at the centre
    cv::Mat ambient;      // CV_32F, linear light on every channel
    std::vector<float> toLinear;
    std::vector<uint8_t> encode;
    std::vector<int8_t> noise; // standard normal x 16, longer than a frame
    struct Light
    {
        uint64_t hash = 0;
        long used = 0;
        cv::Mat image; // CV_32FC3, linear
    };
    std::vector<Light> lights;
    long lightUses = 0;
    std::vector<float> row;
    std::vector<int> rowSteps;

    void openPlain(std::mt19937& random);
    void openLane(std::mt19937& random);
    void layOutLanePulses(std::mt19937& random);
    void renderPlain(int f, cv::Mat* out);
    void renderLane(int f, cv::Mat* out);
    const cv::Mat& lightAt(long projectorFrame);
    void scene(double t, cv::Mat* picture)
    {
        if (options.scene == "pattern")
            pattern.copyTo(*picture);
        else if (options.scene == "still")
            scenes.render(7.0, picture);
        else
            scenes.render(options.start + t, picture);
    }
    cv::Point2d toCamera(double x, double y) const
    {
        const cv::Mat point = windowToCamera * (cv::Mat_<double>(3, 1) << x, y, 1.0);
        return {point.at<double>(0) / point.at<double>(2), point.at<double>(1) / point.at<double>(2)};
    }
    double frameStart(int f) const { return static_cast<double>(f) / options.fps * CLOCK; }
    double rowDelay(double cameraY) const { return std::max(0.0, cameraY) / options.cameraHeight * READOUT; }
    void timePulse(Pulse* pulse) const;
};

Footage::Footage() : state_(std::make_unique<State>()) {}
Footage::~Footage() = default;

bool Footage::open(const Options& options, std::string* error)
{
    State& s = *state_;
    s.options = options;
    s.lane = options.model == "lane";
    s.frames = static_cast<int>(std::lround(options.seconds * options.fps));
    std::mt19937 random(options.seed);

    // The camera's view: the window a little keystoned and turned inside
    // the camera image, as a camera beside the shooters sees it.
    const double cw = options.cameraWidth, ch = options.cameraHeight;
    const double ww = options.windowWidth, wh = options.windowHeight;
    const std::vector<cv::Point2f> windowCorners = {
        {0, 0}, {float(ww), 0}, {float(ww), float(wh)}, {0, float(wh)}};
    const std::vector<cv::Point2f> cameraCorners = {{float(0.08 * cw), float(0.10 * ch)},
                                                    {float(0.93 * cw), float(0.06 * ch)},
                                                    {float(0.95 * cw), float(0.92 * ch)},
                                                    {float(0.06 * cw), float(0.88 * ch)}};
    s.windowToCamera = cv::getPerspectiveTransform(windowCorners, cameraCorners);
    s.cameraToWindow = s.windowToCamera.inv();
    for (int i = 0; i < 9; ++i)
        s.homography[i] = s.cameraToWindow.at<double>(i / 3, i % 3);
    // OpenCV puts pixel centres on whole numbers; the truth uses continuous
    // coordinates, so the warp is shifted by half a pixel on both sides.
    const cv::Mat toCentre = (cv::Mat_<double>(3, 3) << 1, 0, -0.5, 0, 1, -0.5, 0, 0, 1);
    const cv::Mat fromCentre = (cv::Mat_<double>(3, 3) << 1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
    s.warp = toCentre * s.windowToCamera * fromCentre;

    if (options.scene == "drill" || options.scene == "still")
    {
        s.haveScenes =
            s.scenes.load(options.program, options.shooters, options.windowWidth, options.windowHeight);
        if (!s.haveScenes)
        {
            *error = "cannot read the drill's pictures from " + options.program;
            return false;
        }
    }
    if (options.scene == "pattern")
        s.pattern = camera::renderPattern(options.windowWidth, options.windowHeight);
    s.canvas = cv::Mat(options.windowHeight, options.windowWidth, CV_8UC3, cv::Scalar(0, 0, 0));
    if (s.lane)
        s.openLane(random);
    else
        s.openPlain(random);
    std::stable_sort(s.pulses.begin(), s.pulses.end(),
                     [](const Pulse& a, const Pulse& b) { return a.frame < b.frame; });
    return true;
}

void Footage::State::openPlain(std::mt19937& random)
{
    auto uniform = [&](double low, double high)
    { return std::uniform_real_distribution<double>(low, high)(random); };
    const double ww = options.windowWidth, wh = options.windowHeight;
    // Pulses: explicit ones, random ones spread out, then double taps.
    pulses = options.explicitPulses;
    auto randomPulse = [&](int frame)
    {
        Pulse pulse;
        pulse.frame = frame;
        pulse.x = uniform(30.0, ww - 30.0);
        pulse.y = uniform(30.0, wh - 30.0);
        pulse.colour = options.laser;
        pulse.size = uniform(2.0, 8.0);
        pulse.intensity = uniform(0.6, 1.0);
        pulse.duration = 1 + static_cast<int>(random() % 6);
        pulse.firstShare = uniform(0.5, 1.0);
        pulse.lastShare = uniform(0.3, 1.0);
        return pulse;
    };
    for (Pulse& pulse : pulses)
    {
        pulse.size = 5.0;
        pulse.intensity = 0.9;
        pulse.duration = 2;
    }
    if (options.pulses > 0)
    {
        const double spacing = static_cast<double>(frames - 20) / options.pulses;
        for (int k = 0; k < options.pulses; ++k)
            pulses.push_back(randomPulse(10 + static_cast<int>(k * spacing + uniform(0.0, spacing - 8.0))));
    }
    if (options.doubleTaps > 0)
    {
        const int apart = static_cast<int>(std::lround(0.080 * options.fps));
        const double spacing = static_cast<double>(frames - 20) / options.doubleTaps;
        for (int k = 0; k < options.doubleTaps; ++k)
        {
            Pulse first = randomPulse(10 + static_cast<int>(k * spacing));
            first.duration = std::max(1, apart / 2);
            first.lastShare = 1.0;
            Pulse second = first;
            second.frame = first.frame + apart;
            second.x += uniform(-12.0, 12.0);
            second.y += uniform(-12.0, 12.0);
            pulses.push_back(first);
            pulses.push_back(second);
        }
    }
    for (Pulse& pulse : pulses)
        pulse.firstLit = pulse.frame;
    pulses.erase(
        std::remove_if(pulses.begin(), pulses.end(), [&](const Pulse& p) { return p.frame >= frames; }),
        pulses.end());

    // Vignetting: the image corners get 30 % less light than the centre.
    const double cw = options.cameraWidth, ch = options.cameraHeight;
    vignette.create(options.cameraHeight, options.cameraWidth, CV_32FC3);
    for (int y = 0; y < options.cameraHeight; ++y)
        for (int x = 0; x < options.cameraWidth; ++x)
        {
            const double dx = (x - cw / 2) / (cw / 2), dy = (y - ch / 2) / (ch / 2);
            const float v = static_cast<float>(1.0 - 0.15 * (dx * dx + dy * dy));
            vignette.at<cv::Vec3f>(y, x) = cv::Vec3f(v, v, v);
        }
    // Sensor noise, sigma 2 levels: a bank of independent fields drawn in
    // turn at random, since drawing a fresh field costs more than the rest
    // of the frame.
    sensor = cv::RNG(options.seed * 2654435761u + 1);
    noiseBank.resize(8);
    for (cv::Mat& field : noiseBank)
    {
        field.create(options.cameraHeight, options.cameraWidth, CV_32FC3);
        sensor.fill(field, cv::RNG::NORMAL, cv::Scalar::all(0.0), cv::Scalar::all(2.0));
    }
}

void Footage::State::renderPlain(int f, cv::Mat* out)
{
    const double t = static_cast<double>(f) / options.fps;
    scene(t, &canvas);
    cv::warpPerspective(canvas, warped, warp, cv::Size(options.cameraWidth, options.cameraHeight),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    // Fixed exposure: projected white lands at about 55 % of the range, with
    // a slow flicker of a few percent and a dim room around it.
    const double flicker =
        1.0 + 0.03 * std::sin(2.0 * M_PI * 0.7 * t) + 0.01 * std::sin(2.0 * M_PI * 9.3 * t);
    warped.convertTo(light, CV_32FC3, 0.55 * flicker, 10.0);
    for (const Pulse& pulse : pulses)
    {
        if (f < pulse.frame || f >= pulse.frame + pulse.duration)
            continue;
        double share = 1.0;
        if (f == pulse.frame)
            share = pulse.firstShare;
        else if (f == pulse.frame + pulse.duration - 1)
            share = pulse.lastShare;
        const cv::Point2d at = toCamera(pulse.x, pulse.y);
        addPlainSpot(light, at.x, at.y, pulse.size, pulse.intensity * share, plainColour(pulse.colour));
    }
    cv::multiply(light, vignette, light);
    cv::GaussianBlur(light, blurred, cv::Size(0, 0), 0.7);
    blurred += noiseBank[static_cast<size_t>(sensor.uniform(0, static_cast<int>(noiseBank.size())))];
    blurred.convertTo(*out, CV_8UC3);
}

void Footage::State::openLane(std::mt19937& random)
{
    auto uniform = [&](double low, double high)
    { return std::uniform_real_distribution<double>(low, high)(random); };
    const int cw = options.cameraWidth, ch = options.cameraHeight;
    // Projected white reads 190-215: the centre brightest, the corners
    // darkest through the lens's vignetting.
    const double centreWhite = uniform(207.0, 215.0);
    white = std::pow(centreWhite / 255.0, GAMMA);
    driftPhase = uniform(0.0, 2.0 * M_PI);
    flickerPhase = uniform(0.0, 2.0 * M_PI);
    const double corner = std::pow(uniform(190.0, 195.0) / centreWhite, GAMMA);
    vignetteLane.create(ch, cw, CV_32F);
    ambient.create(ch, cw, CV_32F);
    // Room light from one side, a few percent of white.
    const double side = uniform(0.2, 1.0);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
        {
            const double dx = (x + 0.5 - cw / 2.0) / (cw / 2.0), dy = (y + 0.5 - ch / 2.0) / (ch / 2.0);
            vignetteLane.at<float>(y, x) =
                static_cast<float>(1.0 - (1.0 - corner) * (dx * dx + dy * dy) / 2.0);
            ambient.at<float>(y, x) = static_cast<float>(white * (0.012 + 0.012 * side * (x + 0.5) / cw));
        }
    toLinear.resize(256);
    for (int v = 0; v < 256; ++v)
        toLinear[static_cast<size_t>(v)] = static_cast<float>(white * std::pow(v / 255.0, GAMMA));
    encode.resize(ENCODE_STEPS + 1);
    for (int i = 0; i <= ENCODE_STEPS; ++i)
        encode[static_cast<size_t>(i)] = static_cast<uint8_t>(
            std::lround(255.0 * std::pow(static_cast<double>(i) / ENCODE_STEPS, 1.0 / GAMMA)));
    std::mt19937 sensorRandom(options.seed * 2654435761u + 7);
    std::normal_distribution<float> normal(0.0f, 16.0f);
    noise.resize(static_cast<size_t>(cw) * ch * 3 * 3 / 2);
    for (int8_t& n : noise)
        n = static_cast<int8_t>(std::max(-127.0f, std::min(127.0f, std::round(normal(sensorRandom)))));
    row.resize(static_cast<size_t>(cw) * 3);
    rowSteps.resize(row.size());
    // Pulses asked for by frame: a mid-strength spot that begins with that
    // frame's exposure and lasts two projector frames.
    for (const Pulse& asked : options.explicitPulses)
    {
        Pulse pulse = asked;
        pulse.start = frameStart(asked.frame) + rowDelay(toCamera(asked.x, asked.y).y);
        pulse.seconds = 2.0 / PROJECTOR_HZ;
        pulse.size = 4.0;
        pulse.intensity = 3.0;
        pulse.background = "asked";
        timePulse(&pulse);
        if (pulse.frame >= 0 && pulse.frame < frames)
            pulses.push_back(pulse);
    }
    layOutLanePulses(random);
}

// Frames and duration of a lane pulse from its start, length and place. The
// rolling shutter exposes the spot's rows at slightly different times, so
// its first lit frame is that of any of its rows; the frame it must be
// stamped with is the first in which it adds a fifth of white's light at its
// centre (or its brightest frame, for a pulse too faint for that).
void Footage::State::timePulse(Pulse* pulse) const
{
    const double centre = toCamera(pulse->x, pulse->y).y;
    const double reach = 3.0 * std::sqrt(pulse->size * pulse->size / 4.0 + BLUR * BLUR);
    pulse->firstLit = -1;
    pulse->frame = -1;
    pulse->duration = 0;
    int brightest = -1;
    double most = 0.0;
    const int first = std::max(0, static_cast<int>(pulse->start * options.fps / CLOCK) - 2);
    for (int f = first; f < first + 8; ++f)
    {
        double any = 0.0;
        for (double row = centre - reach; row <= centre + reach; row += 1.0)
            any = std::max(any, exposureShare(frameStart(f), rowDelay(row), pulse->start, pulse->seconds));
        const double share = exposureShare(frameStart(f), rowDelay(centre), pulse->start, pulse->seconds);
        if (any <= 0.0)
            continue;
        ++pulse->duration;
        if (pulse->firstLit < 0)
            pulse->firstLit = f;
        if (pulse->frame < 0 && share * pulse->intensity >= 0.2)
            pulse->frame = f;
        if (share > most)
        {
            most = share;
            brightest = f;
        }
    }
    if (pulse->frame < 0)
        pulse->frame = brightest;
}

const cv::Mat& Footage::State::lightAt(long projectorFrame)
{
    scene(static_cast<double>(projectorFrame) / PROJECTOR_HZ, &canvas);
    const uint64_t hash = hashPicture(canvas);
    ++lightUses;
    for (Light& light : lights)
        if (light.hash == hash && !light.image.empty())
        {
            light.used = lightUses;
            return light.image;
        }
    // The projected picture as light on the sensor: linear, warped, blurred
    // by the lens, darkened towards the corners, with the room's light.
    Light* slot = nullptr;
    if (lights.size() < 6)
    {
        lights.emplace_back();
        slot = &lights.back();
    }
    else
        slot = &*std::min_element(lights.begin(), lights.end(),
                                  [](const Light& a, const Light& b) { return a.used < b.used; });
    ++misses;
    linear.create(canvas.size(), CV_32FC3);
    for (int y = 0; y < canvas.rows; ++y)
    {
        const uint8_t* in = canvas.ptr<uint8_t>(y);
        float* outRow = linear.ptr<float>(y);
        for (int i = 0; i < canvas.cols * 3; ++i)
            outRow[i] = toLinear[in[i]];
    }
    cv::warpPerspective(linear, warped, warp, cv::Size(options.cameraWidth, options.cameraHeight),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    cv::GaussianBlur(warped, blurred, cv::Size(0, 0), BLUR);
    slot->image.create(blurred.size(), CV_32FC3);
    for (int y = 0; y < blurred.rows; ++y)
    {
        const float* in = blurred.ptr<float>(y);
        const float* v = vignetteLane.ptr<float>(y);
        const float* a = ambient.ptr<float>(y);
        float* o = slot->image.ptr<float>(y);
        for (int x = 0; x < blurred.cols; ++x)
            for (int c = 0; c < 3; ++c)
                o[3 * x + c] = (in[3 * x + c] + a[x]) * v[x];
    }
    slot->hash = hash;
    slot->used = lightUses;
    return slot->image;
}

void Footage::State::renderLane(int f, cv::Mat* out)
{
    const int cw = options.cameraWidth, ch = options.cameraHeight;
    out->create(ch, cw, CV_8UC3);
    const double t0 = frameStart(f);
    // The projector frames this exposure sees, top row to bottom row.
    const long firstProjector = static_cast<long>(std::floor(t0 * PROJECTOR_HZ));
    const long lastProjector = static_cast<long>(std::floor((t0 + READOUT + EXPOSURE) * PROJECTOR_HZ));
    std::vector<cv::Mat> seen;
    for (long p = firstProjector; p <= lastProjector; ++p)
        seen.push_back(lightAt(p)); // shares the cached image
    // Exposure drifting slowly, a global flicker, and the mains' flicker
    // rolling down the image with the shutter.
    const double drift = 1.0 + 0.03 * std::sin(2.0 * M_PI * t0 / 47.0 + driftPhase);
    const double global = 1.0 + 0.008 * std::sin(2.0 * M_PI * 7.7 * t0 + flickerPhase);

    struct Spot
    {
        int x0 = 0, y0 = 0;
        std::vector<float> px, py;
        cv::Vec3f colour;
        const Pulse* pulse = nullptr;
        double delayPerRow = 0.0;
    };
    std::vector<Spot> spots;
    for (const Pulse& pulse : pulses)
    {
        if (f < pulse.firstLit || f >= pulse.firstLit + pulse.duration)
            continue;
        const cv::Point2d at = toCamera(pulse.x, pulse.y);
        const double sigma = std::sqrt(pulse.size * pulse.size / 4.0 + BLUR * BLUR);
        const int reach = static_cast<int>(std::ceil(4.0 * sigma)) + 1;
        Spot spot;
        spot.x0 = static_cast<int>(std::floor(at.x)) - reach;
        spot.y0 = static_cast<int>(std::floor(at.y)) - reach;
        spotProfile(at.x, sigma, spot.x0, 2 * reach + 1, &spot.px);
        spotProfile(at.y, sigma, spot.y0, 2 * reach + 1, &spot.py);
        const int cx = std::max(0, std::min(cw - 1, static_cast<int>(at.x)));
        const int cy = std::max(0, std::min(ch - 1, static_cast<int>(at.y)));
        // The spot's peak is `intensity` times the white around it.
        spot.colour = laneColour(pulse.colour) *
                      static_cast<float>(pulse.intensity * white * vignetteLane.at<float>(cy, cx));
        spot.pulse = &pulse;
        spots.push_back(std::move(spot));
    }

    std::mt19937 frameRandom(options.seed * 40503u + static_cast<unsigned>(f) * 2654435761u);
    const size_t frameValues = static_cast<size_t>(cw) * ch * 3;
    const size_t offset = std::uniform_int_distribution<size_t>(0, noise.size() - frameValues)(frameRandom);
    const int8_t* n = noise.data() + offset;
    const float readSquared = READ_NOISE * READ_NOISE, perSignal = 1.0f / FULL_WELL, scale = 1.0f / 16.0f;
    for (int y = 0; y < ch; ++y)
    {
        const double delay = rowDelay(y + 0.5);
        const double rowStart = t0 + delay;
        const double gain =
            drift * global * (1.0 + 0.010 * std::sin(2.0 * M_PI * 100.0 * (rowStart + EXPOSURE / 2.0)));
        float* s = row.data();
        std::fill(row.begin(), row.end(), 0.0f);
        for (size_t k = 0; k < seen.size(); ++k)
        {
            const double p = static_cast<double>(firstProjector + static_cast<long>(k));
            const double w = exposureShare(0.0, rowStart, p / PROJECTOR_HZ, 1.0 / PROJECTOR_HZ);
            if (w <= 0.0)
                continue;
            const float weight = static_cast<float>(w * gain);
            const float* in = seen[k].ptr<float>(y);
            for (int i = 0; i < cw * 3; ++i)
                s[i] += weight * in[i];
        }
        for (const Spot& spot : spots)
        {
            const int j = y - spot.y0;
            if (j < 0 || j >= static_cast<int>(spot.py.size()))
                continue;
            const double share = exposureShare(0.0, rowStart, spot.pulse->start, spot.pulse->seconds);
            if (share <= 0.0)
                continue;
            const float rowWeight = static_cast<float>(share) * spot.py[static_cast<size_t>(j)];
            for (size_t i = 0; i < spot.px.size(); ++i)
            {
                const int x = spot.x0 + static_cast<int>(i);
                if (x < 0 || x >= cw)
                    continue;
                const float w = rowWeight * spot.px[i];
                for (int c = 0; c < 3; ++c)
                    s[3 * x + c] += w * spot.colour[c];
            }
        }
        uint8_t* o = out->ptr<uint8_t>(y);
        const int8_t* nr = n + static_cast<size_t>(y) * cw * 3;
        // In two passes, so that the first runs on vectors: the noisy signal
        // as a step of the encoding table, then the table.
        int* steps = rowSteps.data();
        for (int i = 0; i < cw * 3; ++i)
        {
            // Light never subtracts, so the signal is never below zero.
            const float v = s[i] + std::sqrt(readSquared + s[i] * perSignal) * scale * nr[i];
            steps[i] = std::max(0, std::min(ENCODE_STEPS, static_cast<int>(v * ENCODE_STEPS + 0.5f)));
        }
        for (int i = 0; i < cw * 3; ++i)
            o[i] = encode[static_cast<size_t>(steps[i])];
    }
}

// [lane pulses]

// Pulses on target faces (each a hit: the target flashes and a shot mark
// shows, as the drill answers it), on the backdrop, on flashing and on
// turning targets, in turn; then double taps and pairs in two lanes.
void Footage::State::layOutLanePulses(std::mt19937& random)
{
    auto uniform = [&](double low, double high)
    { return std::uniform_real_distribution<double>(low, high)(random); };
    if (!haveScenes || options.scene != "drill")
        return;
    const double length = frames / static_cast<double>(options.fps) * CLOCK;
    const int shooters = scenes.shooters();
    const double slot = static_cast<double>(options.windowWidth) / shooters;
    // A point on target `target`'s sprite at scene time st where `wanted`
    // holds for the sprite pixel (alpha, B, G, R).
    auto targetPoint = [&](int target, double st, auto wanted, cv::Point2d* point)
    {
        const int frame = scenes.targetFrame(target, st);
        const Sprite& sprite = scenes.targetSprite(frame);
        const cv::Point origin = scenes.targetOrigin(target, frame);
        for (int attempt = 0; attempt < 400; ++attempt)
        {
            const int x = static_cast<int>(random() % static_cast<unsigned>(sprite.bgr.cols));
            const int y = static_cast<int>(random() % static_cast<unsigned>(sprite.bgr.rows));
            const cv::Vec3b c = sprite.bgr.at<cv::Vec3b>(y, x);
            if (!wanted(sprite.alpha.at<float>(y, x), c))
                continue;
            *point = {origin.x + x + uniform(0.0, 1.0), origin.y + y + uniform(0.0, 1.0)};
            return point->x > 20 && point->x < options.windowWidth - 20 && point->y > 20 &&
                   point->y < options.windowHeight - 20;
        }
        return false;
    };
    auto whiteFace = [](float alpha, const cv::Vec3b& c) {
        return alpha > 0.99f && std::min({c[0], c[1], c[2]}) > 180;
    };
    auto onSprite = [](float alpha, const cv::Vec3b&) { return alpha > 0.9f; };
    // A dark place on the projection at scene time st.
    cv::Mat picture, grey, darkest;
    long shown = -1;
    auto darkPoint = [&](double st, cv::Point2d* point)
    {
        const long frame = static_cast<long>(std::floor(st * PROJECTOR_HZ));
        if (frame != shown)
        {
            scenes.render(static_cast<double>(frame) / PROJECTOR_HZ, &picture);
            cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
            cv::dilate(grey, darkest, cv::Mat(), cv::Point(-1, -1), 8);
            shown = frame;
        }
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const int x = 40 + static_cast<int>(random() % static_cast<unsigned>(options.windowWidth - 80));
            const int y = 40 + static_cast<int>(random() % static_cast<unsigned>(options.windowHeight - 80));
            if (darkest.at<uint8_t>(y, x) < 70)
            {
                *point = {x + uniform(0.0, 1.0), y + uniform(0.0, 1.0)};
                return true;
            }
        }
        return false;
    };
    auto laneOf = [&](double x) { return std::max(0, std::min(shooters - 1, static_cast<int>(x / slot))); };
    auto laneFree = [&](int lane, double start, double gap)
    {
        return std::none_of(pulses.begin(), pulses.end(),
                            [&](const Pulse& p)
                            { return p.lane == lane && std::fabs(p.start - start) < gap; });
    };
    auto makePulse = [&](double start, const cv::Point2d& at, const char* background, const char* pattern)
    {
        Pulse pulse;
        pulse.start = start;
        pulse.seconds = uniform(1.0, 3.0) / PROJECTOR_HZ;
        pulse.x = at.x;
        pulse.y = at.y;
        pulse.colour = options.laser;
        pulse.size = uniform(1.5, 8.0);
        pulse.intensity = std::exp(uniform(std::log(0.3), std::log(20.0)));
        pulse.background = background;
        pulse.pattern = pattern;
        pulse.lane = laneOf(at.x);
        timePulse(&pulse);
        return pulse;
    };
    auto inRound = [&](double st, double from, double to)
    {
        const double r = DrillScenes::roundTime(st);
        return r >= from && r <= to;
    };
    const double facing = DrillScenes::TURN_ON + DrillScenes::TURN_SECONDS + 0.05;
    const double facingEnd = DrillScenes::TURN_AWAY - 0.1;
    // One pulse of a kind, at a random time and lane where the kind is
    // shown; false when none was found.
    auto place = [&](const std::string& kind, const char* pattern, double at, Pulse* made)
    {
        for (int attempt = 0; attempt < (at >= 0.0 ? 20 : 4000); ++attempt)
        {
            const double start = at >= 0.0 ? at : uniform(0.3, length - 0.3);
            const double st = options.start + start;
            const int target = static_cast<int>(random() % static_cast<unsigned>(shooters));
            cv::Point2d point;
            if (kind == "face")
            {
                if (!inRound(st, facing, facingEnd) || scenes.flashing(target, st) ||
                    scenes.flashing(target, st + 0.06) || !targetPoint(target, st, whiteFace, &point))
                    continue;
            }
            else if (kind == "flash")
            {
                if (!scenes.flashing(target, st) || !scenes.flashing(target, st + 0.06) ||
                    !targetPoint(target, st, onSprite, &point))
                    continue;
            }
            else if (kind == "turn")
            {
                const double r = DrillScenes::roundTime(st);
                const bool turning = (r >= DrillScenes::TURN_ON &&
                                      r < DrillScenes::TURN_ON + DrillScenes::TURN_SECONDS - 0.06) ||
                                     (r >= DrillScenes::TURN_AWAY &&
                                      r < DrillScenes::TURN_AWAY + DrillScenes::TURN_SECONDS - 0.06);
                if (!turning || !targetPoint(target, st, onSprite, &point))
                    continue;
            }
            else if (!darkPoint(st, &point))
                continue;
            Pulse pulse = makePulse(start, point, kind.c_str(), pattern);
            const double gap = kind == "flash" ? 0.12 : 0.35;
            if (pulse.frame < 1 || pulse.firstLit + pulse.duration >= frames ||
                !laneFree(pulse.lane, start, gap))
                continue;
            *made = pulse;
            return true;
        }
        return false;
    };
    auto answer = [&](const Pulse& pulse)
    {
        const double st = options.start + pulse.start;
        if (!inRound(st, 0.0, DrillScenes::TURN_AWAY + 0.4))
            return;
        if (pulse.background == "face")
            scenes.addHit(pulse.lane, st + DRILL_LATENCY, pulse.x, pulse.y);
        else
            scenes.addMark(st + DRILL_LATENCY, pulse.x, pulse.y);
    };
    auto add = [&](const Pulse& pulse)
    {
        pulses.push_back(pulse);
        answer(pulse);
    };

    // Faces first: their hits make the flashes the flash pulses fall on.
    const std::vector<std::string>& kinds = options.kinds;
    std::vector<int> order(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return kinds[a] == "face" && kinds[b] != "face"; });
    for (int round : order)
        for (int k = round; k < options.pulses; k += static_cast<int>(kinds.size()))
        {
            Pulse pulse;
            if (place(kinds[static_cast<size_t>(round)], "single", -1.0, &pulse))
                add(pulse);
        }
    for (int k = 0; k < options.doubleTaps; ++k)
    {
        Pulse first;
        if (!place("face", "double", -1.0, &first))
            continue;
        // The second tap 80 ms later, a hand's breadth of recoil away, on the
        // target the first one made flash.
        Pulse second = first;
        second.start = first.start + 0.080;
        second.x += uniform(-6.0, 6.0);
        second.y += uniform(-6.0, 6.0);
        second.seconds = uniform(1.0, 3.0) / PROJECTOR_HZ;
        second.size = uniform(1.5, 8.0);
        second.intensity = first.intensity * uniform(0.8, 1.25);
        second.background = "flash";
        timePulse(&second);
        if (second.firstLit + second.duration >= frames)
            continue;
        add(first);
        pulses.push_back(second);
        scenes.addMark(options.start + second.start + DRILL_LATENCY, second.x, second.y);
    }
    for (int k = 0; k < options.pairs && shooters > 1; ++k)
    {
        // Both on targets (two shooters hitting), or the second beside one.
        const char* secondKind = k % 2 == 0 ? "face" : "dark";
        Pulse first, second;
        bool found = false;
        for (int attempt = 0; attempt < 200 && !found; ++attempt)
            found = place("face", "pair", -1.0, &first) &&
                    place(secondKind, "pair", first.start + uniform(0.0, 0.1), &second) &&
                    second.lane != first.lane;
        if (!found)
            continue;
        add(first);
        add(second);
    }
}

void Footage::render(int index, cv::Mat* bgr)
{
    if (state_->lane)
        state_->renderLane(index, bgr);
    else
        state_->renderPlain(index, bgr);
}

int Footage::frames() const
{
    return state_->frames;
}

int Footage::width() const
{
    return state_->options.cameraWidth;
}

int Footage::height() const
{
    return state_->options.cameraHeight;
}

const std::vector<Pulse>& Footage::pulses() const
{
    return state_->pulses;
}

const double* Footage::cameraToWindow() const
{
    return state_->homography;
}

std::string Footage::truthText() const
{
    std::ostringstream truth;
    truth.precision(12);
    truth << "homography";
    for (double value : state_->homography)
        truth << " " << value;
    truth << "\n";
    for (const Pulse& pulse : state_->pulses)
        truth << "pulse " << pulse.frame << " " << pulse.x << " " << pulse.y << " " << pulse.colour << " "
              << pulse.size << " " << pulse.intensity << " " << pulse.duration << " " << pulse.firstLit << " "
              << pulse.background << " " << pulse.pattern << " " << pulse.lane << "\n";
    return truth.str();
}

// [writing]

namespace
{

// The video file: compressed through OpenCV's writer for AVI files (MJPEG for
// ".mjpeg.avi", which is what most webcams deliver, otherwise lossless FFV1),
// raw frames for any other container. Decoding FFV1 costs a replay several
// times what detection does, so the long footage of the tests goes raw.
class FootageWriter
{
public:
    bool open(const std::string& path, int width, int height, int fps, std::string* error)
    {
        if (!endsWith(path, ".avi"))
            return raw_.open(path, width, height, fps, error);
        compressed_ = true;
        const int fourcc = endsWith(path, ".mjpeg.avi") ? cv::VideoWriter::fourcc('M', 'J', 'P', 'G')
                                                        : cv::VideoWriter::fourcc('F', 'F', 'V', '1');
        if (writer_.open(path, cv::CAP_FFMPEG, fourcc, fps, cv::Size(width, height), true))
            return true;
        *error = "cannot write " + path;
        return false;
    }
    bool write(const cv::Mat& frame)
    {
        if (!compressed_)
            return raw_.write(frame.data, frame.step);
        writer_.write(frame);
        return true;
    }
    bool close()
    {
        if (!compressed_)
            return raw_.close();
        writer_.release();
        return true;
    }

private:
    bool compressed_ = false;
    cv::VideoWriter writer_;
    RawVideoWriter raw_;
};

} // namespace

int writeFootage(const Options& options)
{
    Footage footage;
    std::string error;
    if (!footage.open(options, &error))
    {
        std::fprintf(stderr, "camfootage: %s\n", error.c_str());
        return 2;
    }
    FootageWriter writer;
    if (!writer.open(options.output, footage.width(), footage.height(), options.fps, &error))
    {
        std::fprintf(stderr, "camfootage: %s\n", error.c_str());
        return 2;
    }
    cv::Mat frame;
    for (int f = 0; f < footage.frames(); ++f)
    {
        footage.render(f, &frame);
        if (!writer.write(frame))
        {
            std::fprintf(stderr, "camfootage: cannot write frame %d to %s\n", f, options.output.c_str());
            return 2;
        }
    }
    if (!writer.close())
    {
        std::fprintf(stderr, "camfootage: cannot finish %s\n", options.output.c_str());
        return 2;
    }
    std::ofstream truth(options.truth);
    truth << footage.truthText();
    if (!truth.flush())
    {
        std::fprintf(stderr, "camfootage: cannot write %s\n", options.truth.c_str());
        return 2;
    }
    std::printf("%d frames of %dx%d at %d fps, %zu pulses\n", footage.frames(), footage.width(),
                footage.height(), options.fps, footage.pulses().size());
    return 0;
}

} // namespace camfootage
