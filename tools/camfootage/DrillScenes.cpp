#include "tools/camfootage/DrillScenes.h"

#include "drill/Action.h"
#include "os/Paths.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace camfootage
{

namespace
{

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

// The drill's animations step at 30 frames a second.
constexpr int ANIMATION_FPS = 30;

} // namespace

bool DrillScenes::load(const std::string& program, int shooters, int width, int height)
{
    width_ = width;
    height_ = height;
    shooters_ = std::max(1, std::min(5, shooters));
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

    // The target animation, through the drill's own reader (which takes its
    // paths from the program folder).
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

void DrillScenes::addHit(int target, double t, double x, double y)
{
    hits_.push_back({target, t});
    addMark(t, x, y);
}

void DrillScenes::addMark(double t, double x, double y)
{
    marks_.push_back({t, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
}

double DrillScenes::roundTime(double t)
{
    const double u = t - std::floor(t / CYCLE) * CYCLE;
    return u - MENU_SECONDS;
}

bool DrillScenes::flashing(int target, double t) const
{
    const int frame = targetFrame(target, t);
    return frame >= 12 && frame < 20;
}

int DrillScenes::targetFrame(int target, double t) const
{
    const int cycle = static_cast<int>(t / CYCLE);
    const double r = roundTime(t);
    int frame = 0;
    if (r < TURN_ON)
        frame = static_cast<int>(r * ANIMATION_FPS) % 2; // away
    else if (r < TURN_ON + TURN_SECONDS)
        frame = 2 + static_cast<int>((r - TURN_ON) * ANIMATION_FPS); // turning on
    else if (r < TURN_AWAY)
        frame = 11;
    else if (r < TURN_AWAY + TURN_SECONDS)
        frame = 20 + static_cast<int>((r - TURN_AWAY) * ANIMATION_FPS); // turning away
    else
        frame = 29;
    if (frame != 11)
        return std::min(frame, 29);
    // Each target flashes once a round at its own scripted moment, and
    // whenever a hit was added.
    const double hitAt = TURN_ON + 1.0 + 0.7 * target + 0.3 * (cycle % 3);
    if (r >= hitAt && r < hitAt + FLASH_SECONDS)
        return 12 + static_cast<int>((r - hitAt) * ANIMATION_FPS);
    for (const Hit& hit : hits_)
        if (hit.target == target && t >= hit.t && t < hit.t + FLASH_SECONDS)
            return 12 + static_cast<int>((t - hit.t) * ANIMATION_FPS);
    return 11;
}

cv::Point DrillScenes::targetOrigin(int target, int frame) const
{
    const Sprite& sprite = targetSprite(frame);
    const double slot = static_cast<double>(width_) / shooters_;
    return {static_cast<int>((target + 0.5) * slot) - sprite.bgr.cols / 2,
            static_cast<int>(700.0 * height_ / 720.0) - sprite.bgr.rows};
}

// Title menu with a highlighted button moving, options panel, a round
// (targets away, turning on, shot marks and times, flashes, turning away),
// results.
void DrillScenes::render(double t, cv::Mat* canvas) const
{
    const int cycle = static_cast<int>(t / CYCLE);
    const double u = t - cycle * CYCLE;
    if (u < MENU_SECONDS)
    {
        title_.copyTo(*canvas);
        const int highlighted = static_cast<int>(u) % 3;
        const char* labels[3] = {"Start", "Options", "Back"};
        for (int i = 0; i < 3; ++i)
        {
            const cv::Rect button(width_ / 2 - 130, height_ / 2 + i * 80, 260, 60);
            cv::rectangle(*canvas, button,
                          i == highlighted ? cv::Scalar(40, 200, 255) : cv::Scalar(60, 60, 60), cv::FILLED);
            cv::putText(*canvas, labels[i], cv::Point(button.x + 70, button.y + 42), cv::FONT_HERSHEY_DUPLEX,
                        1.1, cv::Scalar(255, 255, 255), 2);
        }
        if (u > 4.0)
            drawPanel(canvas, {"Shooters 3", "Practice off", "Delay offset 0.170", "Target height 700"});
        return;
    }
    (cycle % 2 == 1 ? mixed_ : background_).copyTo(*canvas);
    const double r = u - MENU_SECONDS;
    for (int i = 0; i < shooters_; ++i)
    {
        const int shown = targetFrame(i, t);
        const cv::Point origin = targetOrigin(i, shown);
        blend(*canvas, targetSprite(shown), origin.x, origin.y);
        const double hitAt = TURN_ON + 1.0 + 0.7 * i + 0.3 * (cycle % 3);
        if (r >= hitAt && r < TURN_AWAY)
        {
            char time[16];
            std::snprintf(time, sizeof time, "%.3f", hitAt - TURN_ON - 0.17);
            cv::putText(*canvas, time, cv::Point(origin.x + 20, origin.y - 20), cv::FONT_HERSHEY_DUPLEX, 1.2,
                        cv::Scalar(255, 255, 255), 2);
        }
    }
    // Shot marks where shots fell, hits and misses, left for the round.
    std::mt19937 scripted(static_cast<unsigned>(cycle * 7919 + 13));
    for (int k = 0; k < 8; ++k)
    {
        const double at = 3.5 + 0.6 * k;
        const int mx = static_cast<int>(scripted() % static_cast<unsigned>(width_ - 40)) + 20;
        const int my = static_cast<int>(scripted() % static_cast<unsigned>(height_ - 40)) + 20;
        if (r >= at && r < TURN_AWAY + 0.5)
            blend(*canvas, shotMark_, mx - shotMark_.bgr.cols / 2, my - shotMark_.bgr.rows / 2);
    }
    const double roundStart = t - r;
    for (const Mark& mark : marks_)
        if (mark.t <= t && mark.t >= roundStart && r < TURN_AWAY + 0.5)
            blend(*canvas, shotMark_, mark.x - shotMark_.bgr.cols / 2, mark.y - shotMark_.bgr.rows / 2);
    if (r >= 10.0)
        drawPanel(canvas, {"Shooter 1   1.234", "Shooter 2   0.987", "Shooter 3   No Time", "Again   Back"});
}

void DrillScenes::drawPanel(cv::Mat* canvas, const std::vector<std::string>& lines) const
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

} // namespace camfootage
