#include "camera/FlashWindow.h"

#include "os/Clock.h"

namespace camera
{

std::unique_ptr<FlashWindow> FlashWindow::open(int x, int y, int width, int height)
{
    std::unique_ptr<ViewWindow> window = ViewWindow::open("drawcam latency", x, y, width, height, true);
    if (!window)
        return nullptr;
    return std::unique_ptr<FlashWindow>(new FlashWindow(std::move(window), width, height));
}

FlashWindow::FlashWindow(ViewWindow& window, int width, int height)
    : window_(window), dark_(height, width, CV_8UC3, cv::Scalar(0, 0, 0)),
      bright_(height, width, CV_8UC3, cv::Scalar(255, 255, 255))
{
}

FlashWindow::FlashWindow(std::unique_ptr<ViewWindow> owned, int width, int height)
    : owned_(std::move(owned)), window_(*owned_), dark_(height, width, CV_8UC3, cv::Scalar(0, 0, 0)),
      bright_(height, width, CV_8UC3, cv::Scalar(255, 255, 255))
{
}

int64_t FlashWindow::show(bool bright)
{
    window_.show(bright ? bright_ : dark_);
    int64_t presented = 0;
    os::queryPerformanceCounter(presented);
    return presented;
}

} // namespace camera
