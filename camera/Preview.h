#pragma once
// The operator's view while drawcam runs: the camera picture with the
// calibrated window's outline, the recent shots as rings that fade out
// SHOT_FADE_MS after they were seen (so the picture shows what is happening,
// not a crowd of old shots), and the status line. Drawing only: the window
// that shows it is a ViewWindow.

#include "camera/Calibration.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <deque>
#include <string>

namespace camera
{

// The window's outline in the camera image, for the operator's eyes.
void drawWindowOutline(cv::Mat& image, const Homography& cameraToWindow, int windowWidth, int windowHeight);

class Preview
{
public:
    // A shot stays whole for SHOT_HOLD_MS and is gone by SHOT_FADE_MS.
    static constexpr int64_t SHOT_HOLD_MS = 1500;
    static constexpr int64_t SHOT_FADE_MS = 2000;

    // `frequency`: counter ticks per second of the stamps given below.
    explicit Preview(int64_t frequency) : frequency_(frequency > 0 ? frequency : 1000) {}

    // A shot at camera pixels (x, y), seen at `stamp`.
    void addShot(double x, double y, int64_t stamp);
    // The picture to show at `now`: the frame with the outline, the shots
    // still visible, and the status text.
    cv::Mat compose(const cv::Mat& frame, const Calibration& calibration, const std::string& status,
                    int64_t now);
    size_t shotsShown() const { return shots_.size(); }

private:
    struct Seen
    {
        double x, y;
        int64_t stamp;
    };
    int64_t frequency_;
    std::deque<Seen> shots_;
};

} // namespace camera
