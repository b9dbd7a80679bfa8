// test-deps: drawdrill_camera drawdrill_shot drawdrill_os
// The operator's preview, read back as pixels: a shot's ring is drawn whole
// at first, fades, and is gone two seconds after the shot, while the
// window's outline stays.
#include "camera/Preview.h"

#include <gtest/gtest.h>

namespace
{

// The brightest green above red in the shot's neighbourhood: the ring.
int ringStrength(const cv::Mat& view, int x, int y)
{
    int strongest = 0;
    for (int row = y - 10; row <= y + 10; ++row)
        for (int column = x - 10; column <= x + 10; ++column)
        {
            const cv::Vec3b pixel = view.at<cv::Vec3b>(row, column);
            strongest = std::max(strongest, pixel[1] - pixel[2]);
        }
    return strongest;
}

TEST(Preview, AShotFadesAndIsGoneTwoSecondsAfterItWasSeen)
{
    const int64_t second = 1000;
    camera::Preview preview(second);
    camera::Calibration calibration;
    calibration.windowWidth = 300;
    calibration.windowHeight = 200;
    calibration.cameraToWindow.m[0] = 2.0; // camera 160 x 100 shows the window
    calibration.cameraToWindow.m[4] = 2.0;
    const cv::Mat frame(120, 180, CV_8UC3, cv::Scalar(40, 40, 40));
    const int64_t seen = 5000;
    preview.addShot(60, 50, seen);

    struct Case
    {
        int64_t afterMs;
        int low, high; // the ring's strength, of 255
    };
    const Case cases[] = {
        {0, 200, 255}, {1400, 200, 255}, {1750, 60, 160}, {1990, 0, 20}, {2000, 0, 0}, {2500, 0, 0},
    };
    for (const Case& c : cases)
    {
        const cv::Mat view = preview.compose(frame, calibration, "", seen + c.afterMs);
        const int strength = ringStrength(view, 60, 50);
        EXPECT_GE(strength, c.low) << c.afterMs << " ms after the shot";
        EXPECT_LE(strength, c.high) << c.afterMs << " ms after the shot";
        // The outline (yellow) of the window, camera x 150, is there throughout.
        const cv::Vec3b edge = view.at<cv::Vec3b>(50, 149);
        EXPECT_GT(edge[2], 200) << "outline missing at " << c.afterMs << " ms";
        EXPECT_GT(edge[1], 200);
    }
    EXPECT_EQ(preview.shotsShown(), 0u) << "a shot gone from the picture is still kept";
    EXPECT_EQ(cv::norm(frame, cv::Mat(120, 180, CV_8UC3, cv::Scalar(40, 40, 40)), cv::NORM_INF), 0.0)
        << "the camera frame itself was drawn on";
}

} // namespace
