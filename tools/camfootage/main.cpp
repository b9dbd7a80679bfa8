// camfootage: synthetic camera footage of the drill's projection, for the
// camera process's tests and benchmarks. It composes the drill's own
// projected frames from its installed pictures and its target animation
// (read through the drill's own reader): title menus with text and buttons,
// rounds with targets turning, flashing and turning away, shot marks, times
// and result panels, a changing backdrop. Each frame is warped by a known
// homography onto a camera image, with a fixed camera exposure, vignetting,
// exposure flicker, defocus blur and sensor noise, and laser pulses of known
// place, colour, size, intensity and duration are added where told. The
// video is lossless (raw BGR frames, or FFV1 in AVI files), so the footage is
// exactly what was drawn; ".mjpeg.avi" files are MJPEG, as webcams send.
// The truth (homography and pulses) goes to a text file.

#include "camera/Pattern.h"
#include "drill/Action.h"
#include "os/Paths.h"
#include "tools/camfootage/RawVideoWriter.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{

const char* const USAGE = "Usage: camfootage --program DIR --output FILE --truth FILE [options]\n"
                          "\n"
                          "  FILE.mkv, FILE.nut raw BGR frames (lossless, no codec work)\n"
                          "  FILE.avi           FFV1 (lossless, compressed)\n"
                          "  FILE.mjpeg.avi     MJPEG, as most webcams deliver\n"
                          "\n"
                          "  --program DIR      the drill's program folder (its pictures and animations)\n"
                          "  --camera WxH       camera image size (default 960x540)\n"
                          "  --window WxH       the drill window seen by the camera (default 1280x720)\n"
                          "  --fps N            frames per second (default 30)\n"
                          "  --seconds S        length (default 10)\n"
                          "  --start S          the drill's scenes from S seconds into their sequence\n"
                          "  --scene S          drill (menus and rounds), pattern (the calibration\n"
                          "                     pattern) or still (the backdrop only); default drill\n"
                          "  --pulses N         random laser pulses, spread over the footage\n"
                          "  --laser C          red, green or ir (default red)\n"
                          "  --double-taps N    pairs of pulses 80 ms apart (needs an fps that makes\n"
                          "                     80 ms a whole number of frames: 25, 50, 75, 100)\n"
                          "  --pulse F,X,Y      one pulse at frame F, window point X,Y (repeatable)\n"
                          "  --shooters N       targets in the rounds (default 3)\n"
                          "  --seed N           random seed (default 1)\n"
                          "\n"
                          "Truth file lines: \"homography H11 ... H33\" (camera to window pixels), then\n"
                          "\"pulse FRAME X Y COLOUR SIZE INTENSITY DURATION\" per pulse.\n";

struct Pulse
{
    int frame = 0;
    double x = 0, y = 0; // window pixels, continuous
    std::string colour = "red";
    double size = 4.0;                        // spot diameter at half maximum, camera pixels
    double intensity = 1.0;                   // 0.6 - 1.0 of a bright trainer
    int duration = 2;                         // frames
    double firstShare = 1.0, lastShare = 1.0; // partly exposed first and last frames
};

struct Options
{
    std::string program, output, truth;
    int cameraWidth = 960, cameraHeight = 540;
    int windowWidth = 1280, windowHeight = 720;
    int fps = 30;
    double seconds = 10.0;
    double start = 0.0;
    std::string scene = "drill";
    int pulses = 0;
    int doubleTaps = 0;
    std::string laser = "red";
    std::vector<Pulse> explicitPulses;
    int shooters = 3;
    unsigned seed = 1;
};

bool parseSize(const std::string& text, int* w, int* h)
{
    return std::sscanf(text.c_str(), "%dx%d", w, h) == 2 && *w > 0 && *h > 0;
}

// An RGBA picture as BGR plus alpha (0-1).
struct Sprite
{
    cv::Mat bgr;
    cv::Mat alpha; // CV_32F
};

Sprite loadSprite(const std::string& path)
{
    Sprite sprite;
    cv::Mat rgba = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (rgba.empty())
        return sprite;
    if (rgba.channels() == 4)
    {
        std::vector<cv::Mat> channels;
        cv::split(rgba, channels);
        channels[3].convertTo(sprite.alpha, CV_32F, 1.0 / 255.0);
        cv::merge(std::vector<cv::Mat>{channels[0], channels[1], channels[2]}, sprite.bgr);
    }
    else
    {
        sprite.bgr = rgba.channels() == 3 ? rgba : cv::Mat();
        sprite.alpha = cv::Mat(rgba.size(), CV_32F, cv::Scalar(1.0));
    }
    return sprite;
}

void blend(cv::Mat& canvas, const Sprite& sprite, int x, int y)
{
    const cv::Rect area =
        cv::Rect(x, y, sprite.bgr.cols, sprite.bgr.rows) & cv::Rect(0, 0, canvas.cols, canvas.rows);
    if (area.empty())
        return;
    const cv::Rect source(area.x - x, area.y - y, area.width, area.height);
    for (int row = 0; row < area.height; ++row)
    {
        uint8_t* out = canvas.ptr<uint8_t>(area.y + row) + 3 * area.x;
        const uint8_t* in = sprite.bgr.ptr<uint8_t>(source.y + row) + 3 * source.x;
        const float* a = sprite.alpha.ptr<float>(source.y + row) + source.x;
        for (int col = 0; col < area.width; ++col)
        {
            // Most of a sprite is clear or opaque; there the blend below gives
            // the background or the sprite exactly (an alpha of 255/255 is a
            // hair below one as a float, which moves no sum across a whole
            // level), so those pixels are left or copied.
            if (a[col] <= 0.0f)
                continue;
            if (a[col] >= 0.999f)
            {
                std::memcpy(out + 3 * col, in + 3 * col, 3);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                out[3 * col + c] = static_cast<uint8_t>(out[3 * col + c] * (1.0f - a[col]) +
                                                        in[3 * col + c] * a[col] + 0.5f);
        }
    }
}

// The drill's projected pictures, composed the way its screens show them.
class DrillScenes
{
public:
    bool load(const std::string& program, int shooters, int width, int height, unsigned seed)
    {
        width_ = width;
        height_ = height;
        shooters_ = std::max(1, std::min(5, shooters));
        random_.seed(seed);
        const std::string textures = program + "/res/Textures/";
        cv::Mat background = cv::imread(textures + "Background.png", cv::IMREAD_COLOR);
        cv::Mat title = cv::imread(textures + "Title.png", cv::IMREAD_COLOR);
        shotMark_ = loadSprite(textures + "Shot.png");
        if (background.empty() || title.empty() || shotMark_.bgr.empty())
            return false;
        cv::resize(background, background_, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
        cv::resize(title, title_, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
        // The other backdrop, mixed once rather than in every frame.
        cv::addWeighted(background_, 0.6, title_, 0.4, 0.0, mixed_);

        // The target animation, through the drill's own reader (which takes
        // its paths from the program folder).
        std::string here;
        os::currentDirectory(here);
        if (!os::setCurrentDirectory(program))
            return false;
        std::shared_ptr<Action> turn = Action::create("TargetTurn");
        os::setCurrentDirectory(here);
        if (!turn || turn->count() < 30)
            return false;
        const double scale = 0.5633803 * height / 720.0;
        std::vector<uint8_t> pixels(turn->frameBytes());
        for (int i = 0; i < turn->count(); ++i)
        {
            if (!turn->readFrame(i, pixels.data()))
                return false;
            cv::Mat rgba(turn->height(), turn->width(), CV_8UC4, pixels.data());
            cv::Mat upright, bgra;
            cv::flip(rgba, upright, 0); // stored bottom row first
            cv::cvtColor(upright, bgra, cv::COLOR_RGBA2BGRA);
            cv::Mat scaled;
            cv::resize(bgra, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
            std::vector<cv::Mat> channels;
            cv::split(scaled, channels);
            Sprite sprite;
            channels[3].convertTo(sprite.alpha, CV_32F, 1.0 / 255.0);
            cv::merge(std::vector<cv::Mat>{channels[0], channels[1], channels[2]}, sprite.bgr);
            targetFrames_.push_back(sprite);
        }
        return true;
    }

    // The picture at time t (seconds). A cycle of 24 s: title menu with a
    // highlighted button moving, options panel, a round (targets away,
    // turning on, shot marks and times, flashes, turning away), results.
    void render(double t, cv::Mat* canvas)
    {
        const int cycle = static_cast<int>(t / 24.0);
        const double u = t - cycle * 24.0;
        const int fps = 30; // the drill's animations step at the frame rate
        if (u < 6.0)
        {
            title_.copyTo(*canvas);
            const int highlighted = static_cast<int>(u) % 3;
            const char* labels[3] = {"Start", "Options", "Back"};
            for (int i = 0; i < 3; ++i)
            {
                const cv::Rect button(width_ / 2 - 130, height_ / 2 + i * 80, 260, 60);
                cv::rectangle(*canvas, button,
                              i == highlighted ? cv::Scalar(40, 200, 255) : cv::Scalar(60, 60, 60),
                              cv::FILLED);
                cv::putText(*canvas, labels[i], cv::Point(button.x + 70, button.y + 42),
                            cv::FONT_HERSHEY_DUPLEX, 1.1, cv::Scalar(255, 255, 255), 2);
            }
            if (u > 4.0)
                drawPanel(canvas, {"Shooters 3", "Practice off", "Delay offset 0.170", "Target height 700"});
            return;
        }
        (cycle % 2 == 1 ? mixed_ : background_).copyTo(*canvas);
        const double r = u - 6.0; // round time
        int frame = 0;
        if (r < 3.0)
            frame = static_cast<int>(r * fps) % 2; // away
        else if (r < 3.0 + 10.0 / fps)
            frame = 2 + static_cast<int>((r - 3.0) * fps); // turning on
        else if (r < 9.0)
            frame = 11;
        else if (r < 9.0 + 10.0 / fps)
            frame = 20 + static_cast<int>((r - 9.0) * fps); // turning away
        else
            frame = 29;
        const double slot = static_cast<double>(width_) / shooters_;
        for (int i = 0; i < shooters_; ++i)
        {
            int shown = frame;
            // Each target flashes once when hit, at its own moment.
            const double hitAt = 4.0 + 0.7 * i + 0.3 * (cycle % 3);
            if (r >= hitAt && r < hitAt + 8.0 / fps)
                shown = 12 + static_cast<int>((r - hitAt) * fps);
            const Sprite& sprite = targetFrames_[static_cast<size_t>(std::min(shown, 29))];
            const int x = static_cast<int>((i + 0.5) * slot) - sprite.bgr.cols / 2;
            const int y = static_cast<int>(700.0 * height_ / 720.0) - sprite.bgr.rows;
            blend(*canvas, sprite, x, y);
            if (r >= hitAt && r < 9.0)
            {
                char time[16];
                std::snprintf(time, sizeof time, "%.3f", hitAt - 3.0 - 0.17);
                cv::putText(*canvas, time, cv::Point(x + 20, y - 20), cv::FONT_HERSHEY_DUPLEX, 1.2,
                            cv::Scalar(255, 255, 255), 2);
            }
        }
        // Shot marks where shots fell, hits and misses, left for the round.
        std::mt19937 marks(static_cast<unsigned>(cycle * 7919 + 13));
        for (int k = 0; k < 8; ++k)
        {
            const double at = 3.5 + 0.6 * k;
            const int mx = static_cast<int>(marks() % static_cast<unsigned>(width_ - 40)) + 20;
            const int my = static_cast<int>(marks() % static_cast<unsigned>(height_ - 40)) + 20;
            if (r >= at && r < 9.5)
                blend(*canvas, shotMark_, mx - shotMark_.bgr.cols / 2, my - shotMark_.bgr.rows / 2);
        }
        if (r >= 10.0)
            drawPanel(canvas,
                      {"Shooter 1   1.234", "Shooter 2   0.987", "Shooter 3   No Time", "Again   Back"});
    }

private:
    void drawPanel(cv::Mat* canvas, const std::vector<std::string>& lines)
    {
        const cv::Rect panel(width_ / 4, height_ / 5, width_ / 2, height_ * 3 / 5);
        cv::Mat area = (*canvas)(panel);
        area = area * 0.35;
        cv::rectangle(*canvas, panel, cv::Scalar(200, 200, 200), 2);
        for (size_t i = 0; i < lines.size(); ++i)
            cv::putText(*canvas, lines[i], cv::Point(panel.x + 40, panel.y + 70 + static_cast<int>(i) * 80),
                        cv::FONT_HERSHEY_DUPLEX, 1.2,
                        i == 0 ? cv::Scalar(0, 220, 255) : cv::Scalar(255, 255, 255), 2);
    }

    int width_ = 0, height_ = 0, shooters_ = 3;
    cv::Mat background_, title_, mixed_;
    Sprite shotMark_;
    std::vector<Sprite> targetFrames_;
    std::mt19937 random_;
};

// The spot's colour in BGR, per unit of intensity.
cv::Vec3f laserColour(const std::string& colour)
{
    // A trainer's spot is far brighter than projected light: at an exposure
    // that keeps projected white at half range it saturates the sensor.
    if (colour == "green")
        return {140.0f, 1000.0f, 120.0f};
    if (colour == "ir")
        return {800.0f, 760.0f, 820.0f};
    return {110.0f, 100.0f, 1000.0f};
}

void addSpot(cv::Mat& image, double cx, double cy, double size, double strength, const cv::Vec3f& colour)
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

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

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

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--help")
        {
            std::fputs(USAGE, stdout);
            return 0;
        }
        else if (a == "--program")
            options.program = value();
        else if (a == "--output")
            options.output = value();
        else if (a == "--truth")
            options.truth = value();
        else if (a == "--camera" && parseSize(value(), &options.cameraWidth, &options.cameraHeight))
            ;
        else if (a == "--window" && parseSize(value(), &options.windowWidth, &options.windowHeight))
            ;
        else if (a == "--fps")
            options.fps = std::max(1, std::atoi(value().c_str()));
        else if (a == "--seconds")
            options.seconds = std::atof(value().c_str());
        else if (a == "--start")
            options.start = std::atof(value().c_str());
        else if (a == "--scene")
            options.scene = value();
        else if (a == "--pulses")
            options.pulses = std::atoi(value().c_str());
        else if (a == "--double-taps")
            options.doubleTaps = std::atoi(value().c_str());
        else if (a == "--laser")
            options.laser = value();
        else if (a == "--shooters")
            options.shooters = std::atoi(value().c_str());
        else if (a == "--seed")
            options.seed = static_cast<unsigned>(std::atoi(value().c_str()));
        else if (a == "--pulse")
        {
            Pulse pulse;
            pulse.colour = options.laser;
            if (std::sscanf(value().c_str(), "%d,%lf,%lf", &pulse.frame, &pulse.x, &pulse.y) != 3)
            {
                std::fprintf(stderr, "camfootage: --pulse needs FRAME,X,Y\n");
                return 1;
            }
            options.explicitPulses.push_back(pulse);
        }
        else
        {
            std::fprintf(stderr, "camfootage: bad argument %s (see --help)\n", a.c_str());
            return 1;
        }
    }
    if (options.output.empty() || options.truth.empty() ||
        (options.scene == "drill" && options.program.empty()))
    {
        std::fputs(USAGE, stderr);
        return 1;
    }
    for (Pulse& pulse : options.explicitPulses)
        pulse.colour = options.laser;

    const int frames = static_cast<int>(std::lround(options.seconds * options.fps));
    std::mt19937 random(options.seed);
    auto uniform = [&](double low, double high)
    { return std::uniform_real_distribution<double>(low, high)(random); };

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
    const cv::Mat windowToCamera = cv::getPerspectiveTransform(windowCorners, cameraCorners);
    const cv::Mat cameraToWindow = windowToCamera.inv();
    // OpenCV puts pixel centres on whole numbers; the truth uses continuous
    // coordinates, so the warp is shifted by half a pixel on both sides.
    const cv::Mat toCentre = (cv::Mat_<double>(3, 3) << 1, 0, -0.5, 0, 1, -0.5, 0, 0, 1);
    const cv::Mat fromCentre = (cv::Mat_<double>(3, 3) << 1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
    const cv::Mat warp = toCentre * windowToCamera * fromCentre;

    // Pulses: explicit ones, random ones spread out, then double taps.
    std::vector<Pulse> pulses = options.explicitPulses;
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

    DrillScenes scenes;
    if (options.scene == "drill" || options.scene == "still")
        if (!scenes.load(options.program, options.shooters, options.windowWidth, options.windowHeight,
                         options.seed))
        {
            std::fprintf(stderr, "camfootage: cannot read the drill's pictures from %s\n",
                         options.program.c_str());
            return 2;
        }
    cv::Mat pattern;
    if (options.scene == "pattern")
        pattern = camera::renderPattern(options.windowWidth, options.windowHeight);

    FootageWriter writer;
    std::string error;
    if (!writer.open(options.output, options.cameraWidth, options.cameraHeight, options.fps, &error))
    {
        std::fprintf(stderr, "camfootage: %s\n", error.c_str());
        return 2;
    }

    // Vignetting: the image corners get 30 % less light than the centre.
    cv::Mat vignette(options.cameraHeight, options.cameraWidth, CV_32FC3);
    for (int y = 0; y < options.cameraHeight; ++y)
        for (int x = 0; x < options.cameraWidth; ++x)
        {
            const double dx = (x - cw / 2) / (cw / 2), dy = (y - ch / 2) / (ch / 2);
            const float v = static_cast<float>(1.0 - 0.15 * (dx * dx + dy * dy));
            vignette.at<cv::Vec3f>(y, x) = cv::Vec3f(v, v, v);
        }

    cv::Mat canvas(options.windowHeight, options.windowWidth, CV_8UC3, cv::Scalar(0, 0, 0));
    cv::Mat warped, light, blurred, out;
    // Sensor noise, sigma 2 levels: a bank of independent fields drawn in
    // turn at random, since drawing a fresh field costs more than the rest
    // of the frame.
    cv::RNG sensor(options.seed * 2654435761u + 1);
    std::vector<cv::Mat> noiseBank(8);
    for (cv::Mat& noise : noiseBank)
    {
        noise.create(options.cameraHeight, options.cameraWidth, CV_32FC3);
        sensor.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0.0), cv::Scalar::all(2.0));
    }
    for (int f = 0; f < frames; ++f)
    {
        const double t = static_cast<double>(f) / options.fps;
        if (options.scene == "pattern")
            pattern.copyTo(canvas);
        else if (options.scene == "still")
            scenes.render(7.0, &canvas);
        else
            scenes.render(options.start + t, &canvas);
        cv::warpPerspective(canvas, warped, warp, cv::Size(options.cameraWidth, options.cameraHeight),
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
        // Fixed exposure: projected white lands at about 55 % of the range,
        // with a slow flicker of a few percent and a dim room around it.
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
            const cv::Mat point = windowToCamera * (cv::Mat_<double>(3, 1) << pulse.x, pulse.y, 1.0);
            const double cx = point.at<double>(0) / point.at<double>(2);
            const double cy = point.at<double>(1) / point.at<double>(2);
            addSpot(light, cx, cy, pulse.size, pulse.intensity * share, laserColour(pulse.colour));
        }
        cv::multiply(light, vignette, light);
        cv::GaussianBlur(light, blurred, cv::Size(0, 0), 0.7);
        blurred += noiseBank[static_cast<size_t>(sensor.uniform(0, static_cast<int>(noiseBank.size())))];
        blurred.convertTo(out, CV_8UC3);
        if (!writer.write(out))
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
    truth.precision(12);
    truth << "homography";
    for (int i = 0; i < 9; ++i)
        truth << " " << cameraToWindow.at<double>(i / 3, i % 3);
    truth << "\n";
    std::sort(pulses.begin(), pulses.end(), [](const Pulse& a, const Pulse& b) { return a.frame < b.frame; });
    for (const Pulse& pulse : pulses)
        if (pulse.frame < frames)
            truth << "pulse " << pulse.frame << " " << pulse.x << " " << pulse.y << " " << pulse.colour << " "
                  << pulse.size << " " << pulse.intensity << " " << pulse.duration << "\n";
    if (!truth.flush())
    {
        std::fprintf(stderr, "camfootage: cannot write %s\n", options.truth.c_str());
        return 2;
    }
    std::printf("%d frames of %dx%d at %d fps, %zu pulses\n", frames, options.cameraWidth,
                options.cameraHeight, options.fps, pulses.size());
    return 0;
}
