#pragma once
// An independent clock for what the drill shows: a small X client with a
// connection of its own that reads a rectangle of the screen back again and
// again (every 0.2 ms by default) and tells the moment its pixels first
// differ from a reference taken before. The moment is read on the same
// performance counter the drill stamps with, so a stamp the drill recorded
// can be set against the moment the X server had the picture.

#include <cstdint>
#include <string>
#include <vector>

namespace e2e
{

class ScreenPoller
{
public:
    // A rectangle of the root window of display (":N"), in screen pixels.
    ScreenPoller(const std::string& display, int x, int y, int width, int height);
    ~ScreenPoller();
    ScreenPoller(const ScreenPoller&) = delete;
    ScreenPoller& operator=(const ScreenPoller&) = delete;

    bool ready() const { return display_ != nullptr; }

    // The rectangle as it is now becomes the picture to compare with.
    bool takeReference();

    // Polls until at least minChanged pixels differ from the reference by
    // more than a rounding step, at most timeoutMs. The moment of the reply
    // to the first poll that showed the change (counter ticks): the X server
    // answers in order, so it had the new picture just before; -1 when none
    // came. uncertaintyTicks, when
    // given, gets the time from the last unchanged poll's reply to this
    // poll's reply: the change happened within it.
    int64_t waitForChange(int timeoutMs, int minChanged = 20, double intervalUs = 200.0,
                          int64_t* uncertaintyTicks = nullptr);

    // Polls made by the last waitForChange and the longest gap between two.
    long long polls() const { return polls_; }
    double longestGapUs() const { return longestGapUs_; }

private:
    bool grab(std::vector<uint32_t>& pixels);

    void* display_ = nullptr; // Display*, owned
    int x_, y_, width_, height_;
    std::vector<uint32_t> reference_;
    long long polls_ = 0;
    double longestGapUs_ = 0.0;
};

} // namespace e2e
