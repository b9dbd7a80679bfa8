#include "camera/Preview.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace camera
{

void drawWindowOutline(cv::Mat& image, const Homography& cameraToWindow, int windowWidth, int windowHeight)
{
    Homography inverse;
    if (!cameraToWindow.inverse(&inverse))
        return;
    const double wx[4] = {0.0, static_cast<double>(windowWidth), static_cast<double>(windowWidth), 0.0};
    const double wy[4] = {0.0, 0.0, static_cast<double>(windowHeight), static_cast<double>(windowHeight)};
    std::vector<cv::Point> corners;
    for (int i = 0; i < 4; ++i)
    {
        double x = 0, y = 0;
        if (!inverse.apply(wx[i], wy[i], &x, &y))
            return;
        corners.emplace_back(static_cast<int>(std::lround(x - 0.5)), static_cast<int>(std::lround(y - 0.5)));
    }
    cv::polylines(image, corners, true, cv::Scalar(0, 255, 255), 2);
}

void Preview::addShot(double x, double y, int64_t stamp)
{
    shots_.push_back(Seen{x, y, stamp});
    // A burst never grows the list without bound; the fade clears it anyway.
    if (shots_.size() > 64)
        shots_.pop_front();
}

cv::Mat Preview::compose(const cv::Mat& frame, const Calibration& calibration, const std::string& status,
                         int64_t now)
{
    cv::Mat view = frame.clone();
    drawWindowOutline(view, calibration.cameraToWindow, calibration.windowWidth, calibration.windowHeight);
    const double holdTicks = static_cast<double>(SHOT_HOLD_MS) * static_cast<double>(frequency_) / 1000.0;
    const double fadeTicks = static_cast<double>(SHOT_FADE_MS) * static_cast<double>(frequency_) / 1000.0;
    while (!shots_.empty() && static_cast<double>(now - shots_.front().stamp) >= fadeTicks)
        shots_.pop_front();
    for (const Seen& shot : shots_)
    {
        const double age = static_cast<double>(now - shot.stamp);
        if (age >= fadeTicks)
            continue;
        // Whole while held, then blended into the picture until it is gone.
        const double strength = age <= holdTicks ? 1.0 : (fadeTicks - age) / (fadeTicks - holdTicks);
        const cv::Point centre(static_cast<int>(shot.x), static_cast<int>(shot.y));
        const int radius = 8;
        const cv::Rect box =
            cv::Rect(centre.x - radius - 2, centre.y - radius - 2, 2 * radius + 5, 2 * radius + 5) &
            cv::Rect(0, 0, view.cols, view.rows);
        if (box.empty())
            continue;
        cv::Mat under = view(box);
        cv::Mat ring = under.clone();
        cv::circle(ring, centre - box.tl(), radius, cv::Scalar(0, 255, 0), 2);
        cv::addWeighted(ring, strength, under, 1.0 - strength, 0.0, under);
    }
    // The status text broken into lines that fit the view, dark-edged so
    // they read on any picture.
    std::string text = status;
    const size_t perLine = std::max<size_t>(20, static_cast<size_t>(view.cols) / 8);
    for (int row = 0; !text.empty(); ++row)
    {
        size_t cut = text.size() <= perLine ? text.size() : text.rfind(' ', perLine);
        if (cut == std::string::npos || cut == 0)
            cut = std::min(perLine, text.size());
        const std::string part = text.substr(0, cut);
        text = cut < text.size() ? text.substr(cut + 1) : std::string();
        const cv::Point at(8, 20 + 18 * row);
        cv::putText(view, part, at, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 3);
        cv::putText(view, part, at, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(255, 255, 255), 1);
    }
    return view;
}

} // namespace camera
