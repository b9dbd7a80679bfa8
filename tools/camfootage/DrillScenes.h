#pragma once
// The drill's projected pictures for camfootage, composed the way its screens
// show them from its installed pictures and its target animation (read
// through the drill's own reader): title menus with text and buttons, rounds
// with targets turning, flashing and turning away, shot marks, times and
// result panels, a changing backdrop, in a cycle of 24 seconds. Besides the
// scripted hits of every round, hits can be added (a target flashing and a
// shot mark where a laser pulse struck), so that the projection answers the
// pulses as the drill does. Draws window pixels only; the camera is elsewhere.

#include <opencv2/core.hpp>

#include <random>
#include <string>
#include <vector>

namespace camfootage
{

// An RGBA picture as BGR plus alpha (0-1).
struct Sprite
{
    cv::Mat bgr;
    cv::Mat alpha; // CV_32F
};

class DrillScenes
{
public:
    // The drill's cycle of menus and rounds, seconds.
    static constexpr double CYCLE = 24.0;
    // Round time (seconds after the menu) at which the targets turn on and
    // away, and how long a turn and a hit's flash last.
    static constexpr double TURN_ON = 3.0;
    static constexpr double TURN_AWAY = 9.0;
    static constexpr double TURN_SECONDS = 10.0 / 30.0;
    static constexpr double FLASH_SECONDS = 8.0 / 30.0;
    static constexpr double MENU_SECONDS = 6.0;

    // False when the program folder lacks the pictures or the animation.
    bool load(const std::string& program, int shooters, int width, int height);

    // The picture at time t (seconds).
    void render(double t, cv::Mat* canvas) const;

    // A hit on target `target` at time t: it flashes from then on, and a shot
    // mark shows at (x, y) (window pixels) until the round's end.
    void addHit(int target, double t, double x, double y);
    // A shot mark alone (a miss) at (x, y) from time t.
    void addMark(double t, double x, double y);

    int shooters() const { return shooters_; }
    // Seconds into the round at time t; negative in the menus.
    static double roundTime(double t);
    // The animation frame target `target` shows at time t (0-29: 0-1 away,
    // 2-11 turning on, 11 facing, 12-19 flashing, 20-29 turning away).
    int targetFrame(int target, double t) const;
    bool flashing(int target, double t) const;
    const Sprite& targetSprite(int frame) const { return targetFrames_[static_cast<size_t>(frame)]; }
    // Where target `target`'s sprite's top left corner lies in the window.
    cv::Point targetOrigin(int target, int frame) const;

private:
    struct Hit
    {
        int target = 0;
        double t = 0.0;
    };
    struct Mark
    {
        double t = 0.0;
        int x = 0, y = 0;
    };
    void drawPanel(cv::Mat* canvas, const std::vector<std::string>& lines) const;

    int width_ = 0, height_ = 0, shooters_ = 3;
    cv::Mat background_, title_, mixed_;
    Sprite shotMark_;
    std::vector<Sprite> targetFrames_;
    std::vector<Hit> hits_;
    std::vector<Mark> marks_;
};

} // namespace camfootage
