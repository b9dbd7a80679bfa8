#pragma once
// A plain window that shows one BGR picture at a time: the calibration
// pattern (borderless, covering the drill's monitor) and the operator's
// preview. Drawing of overlays happens in the picture before it is shown.
// Owns its SDL window; one per process, main thread only.

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace camera
{

// Where the drill puts its window: the primary monitor, or the first other
// one when the range settings' secondaryMonitor switch is on and there is
// one; the same rule the drill's start-up follows. False when no display
// can be asked: none named in the environment, or only a driver without a
// screen.
bool drillMonitor(const std::string& rangeSettingsPath, int* x, int* y, int* width, int* height);

class ViewWindow
{
public:
    // Borderless windows cover the given desktop rectangle exactly.
    static std::unique_ptr<ViewWindow> open(const std::string& title, int x, int y, int width, int height,
                                            bool borderless);
    ~ViewWindow();

    // Shows the picture, scaled to the window.
    void show(const cv::Mat& bgr);
    // Handles waiting window events; false once the window was closed or
    // Escape pressed.
    bool pump();
    // The client area's size.
    void size(int* width, int* height) const;

private:
    ViewWindow() = default;
    struct Parts;
    std::unique_ptr<Parts> parts_;
    bool open_ = true;
};

} // namespace camera
