#pragma once
// The latency run's flashes in a borderless window over the drill's monitor:
// the whole window black or white, stamped once the picture was presented
// (the window's present returns after the display has taken the picture).

#include "camera/LatencyMeter.h"
#include "camera/ViewWindow.h"

#include <memory>

namespace camera
{

class FlashWindow : public FlashScreen
{
public:
    // Empty when the window cannot be opened.
    static std::unique_ptr<FlashWindow> open(int x, int y, int width, int height);

    int64_t show(bool bright) override;
    bool pump() override { return window_->pump(); }

private:
    explicit FlashWindow(std::unique_ptr<ViewWindow> window, int width, int height);
    std::unique_ptr<ViewWindow> window_;
    cv::Mat dark_, bright_;
};

} // namespace camera
