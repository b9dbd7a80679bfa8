#include "camera/Pattern.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace camera
{

cv::Point2d PatternLayout::corner(int column, int row) const
{
    return cv::Point2d(left + (column + 1) * square, top + (row + 1) * square);
}

std::vector<cv::Point2d> PatternLayout::corners() const
{
    std::vector<cv::Point2d> points;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            points.push_back(corner(column, row));
    return points;
}

PatternLayout patternLayout(int width, int height)
{
    PatternLayout layout;
    const int across = layout.columns + 1, down = layout.rows + 1;
    layout.square = std::max(2, std::min(width * 8 / (10 * across), height * 8 / (10 * down)));
    layout.left = (width - across * layout.square) / 2;
    layout.top = (height - down * layout.square) / 2;
    return layout;
}

cv::Mat renderPattern(int width, int height)
{
    cv::Mat image(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
    const PatternLayout layout = patternLayout(width, height);
    for (int row = 0; row <= layout.rows; ++row)
        for (int column = 0; column <= layout.columns; ++column)
            if ((row + column) % 2 == 0)
                cv::rectangle(image,
                              cv::Rect(layout.left + column * layout.square, layout.top + row * layout.square,
                                       layout.square, layout.square),
                              cv::Scalar(0, 0, 0), cv::FILLED);
    return image;
}

std::vector<cv::Point2d> manualMarks(int width, int height)
{
    const double dx = width / 10.0, dy = height / 10.0;
    return {{dx, dy}, {width - dx, dy}, {width - dx, height - dy}, {dx, height - dy}};
}

cv::Mat renderManualMarks(int width, int height, int done)
{
    cv::Mat image(height, width, CV_8UC3, cv::Scalar(0, 0, 0));
    const std::vector<cv::Point2d> marks = manualMarks(width, height);
    const int arm = std::max(8, std::min(width, height) / 30);
    for (size_t i = 0; i < marks.size(); ++i)
    {
        // The next mark to fire at is white, those done grey.
        const cv::Scalar colour = static_cast<int>(i) == done  ? cv::Scalar(255, 255, 255)
                                  : static_cast<int>(i) < done ? cv::Scalar(90, 90, 90)
                                                               : cv::Scalar(160, 160, 160);
        const cv::Point centre(static_cast<int>(marks[i].x), static_cast<int>(marks[i].y));
        cv::line(image, centre - cv::Point(arm, 0), centre + cv::Point(arm, 0), colour, 2);
        cv::line(image, centre - cv::Point(0, arm), centre + cv::Point(0, arm), colour, 2);
        cv::circle(image, centre, arm / 2, colour, 2);
    }
    return image;
}

bool findPattern(const cv::Mat& image, const PatternLayout& layout, std::vector<cv::Point2d>* cameraCorners)
{
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    std::vector<cv::Point2f> found;
    const cv::Size size(layout.columns, layout.rows);
    if (!cv::findChessboardCornersSB(grey, size, found, cv::CALIB_CB_NORMALIZE_IMAGE | cv::CALIB_CB_ACCURACY))
        return false;
    if (found.size() != static_cast<size_t>(layout.columns * layout.rows))
        return false;
    // The board is symmetric under a half turn; the black square at the
    // top-left of the window must be at the top-left of what was found, so
    // a board found from the other end is reversed.
    const cv::Point2f first = found.front(), last = found.back();
    if (first.x + first.y > last.x + last.y)
        std::reverse(found.begin(), found.end());
    cameraCorners->clear();
    for (const cv::Point2f& point : found)
        cameraCorners->push_back(cv::Point2d(point.x + 0.5, point.y + 0.5));
    return true;
}

bool fitHomography(const std::vector<cv::Point2d>& camera, const std::vector<cv::Point2d>& window,
                   Homography* out, double* rmsError, double* maxError)
{
    if (camera.size() < 4 || camera.size() != window.size())
        return false;
    cv::Mat h = cv::findHomography(camera, window, 0);
    if (h.empty())
        return false;
    Homography result;
    for (int i = 0; i < 9; ++i)
        result.m[i] = h.at<double>(i / 3, i % 3);
    double sum = 0.0, worst = 0.0;
    for (size_t i = 0; i < camera.size(); ++i)
    {
        double x = 0, y = 0;
        if (!result.apply(camera[i].x, camera[i].y, &x, &y))
            return false;
        const double error = std::hypot(x - window[i].x, y - window[i].y);
        sum += error * error;
        worst = std::max(worst, error);
    }
    *out = result;
    *rmsError = std::sqrt(sum / static_cast<double>(camera.size()));
    *maxError = worst;
    return true;
}

} // namespace camera
