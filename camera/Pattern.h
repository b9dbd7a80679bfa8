#pragma once
// The calibration pattern: a chessboard drawn into the drill's window, and
// finding it again in a camera image. The same drawing serves the full-screen
// calibration window and "drawcam pattern", so footage of either calibrates
// alike. Window coordinates are continuous (pixel c covers [c, c + 1)).

#include "camera/Calibration.h"

#include <opencv2/core.hpp>

#include <vector>

namespace camera
{

struct PatternLayout
{
    // Inner corners across and down (the board has one square more each way).
    int columns = 9;
    int rows = 6;
    int square = 0; // window pixels
    int left = 0;   // window pixel of the board's left edge
    int top = 0;

    // Where inner corner (column, row) lies in window pixels.
    cv::Point2d corner(int column, int row) const;
    std::vector<cv::Point2d> corners() const;
};

// The board as large as fits 80 % of the window, centred.
PatternLayout patternLayout(int width, int height);

// The pattern window's picture, BGR, width x height.
cv::Mat renderPattern(int width, int height);

// The four marks the operator fires at in manual calibration, in order:
// top left, top right, bottom right, bottom left, a tenth of the window in.
std::vector<cv::Point2d> manualMarks(int width, int height);
cv::Mat renderManualMarks(int width, int height, int done);

// Finds the board's inner corners in a camera image (BGR): camera pixels,
// continuous, in the order of PatternLayout::corners(). False when not found.
bool findPattern(const cv::Mat& image, const PatternLayout& layout, std::vector<cv::Point2d>* cameraCorners);

// Least-squares homography from camera to window points, and how far the
// window points are from where it maps their camera points (window pixels).
bool fitHomography(const std::vector<cv::Point2d>& camera, const std::vector<cv::Point2d>& window,
                   Homography* out, double* rmsError, double* maxError);

} // namespace camera
