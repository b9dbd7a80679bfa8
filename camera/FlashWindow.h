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
    // A window of its own covering the rectangle; empty when it cannot be opened.
    static std::unique_ptr<FlashWindow> open(int x, int y, int width, int height);
    // Flashes in a window already open (calibration's, once the board was
    // found), which must outlive this.
    FlashWindow(ViewWindow& window, int width, int height);

    int64_t show(bool bright) override;
    bool pump() override { return window_.pump(); }

private:
    std::unique_ptr<ViewWindow> owned_;
    ViewWindow& window_;
    cv::Mat dark_, bright_;

    FlashWindow(std::unique_ptr<ViewWindow> owned, int width, int height);
};

} // namespace camera
