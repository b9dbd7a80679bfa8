#include "tests/e2e/harness/ScreenPoller.h"

#include "os/Clock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <time.h>

namespace e2e
{
namespace
{

int64_t now()
{
    int64_t ticks = 0;
    os::queryPerformanceCounter(ticks);
    return ticks;
}

double ticksPerUs()
{
    int64_t frequency = 0;
    os::queryPerformanceFrequency(frequency);
    return static_cast<double>(frequency > 0 ? frequency : 1000000000) / 1e6;
}

// Channels apart by more than this are a change; the drill's stretch of the
// canvas never moves a still picture by more.
bool differs(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12)
            return true;
    return false;
}

} // namespace

ScreenPoller::ScreenPoller(const std::string& display, int x, int y, int width, int height)
    : x_(x), y_(y), width_(width), height_(height)
{
    display_ = XOpenDisplay(display.c_str());
}

ScreenPoller::~ScreenPoller()
{
    if (display_ != nullptr)
        XCloseDisplay(static_cast<Display*>(display_));
}

bool ScreenPoller::grab(std::vector<uint32_t>& pixels)
{
    Display* display = static_cast<Display*>(display_);
    if (display == nullptr)
        return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x_, y_, static_cast<unsigned>(width_),
                              static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    for (int row = 0; row < height_; ++row)
        for (int column = 0; column < width_; ++column)
            pixels[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)] =
                static_cast<uint32_t>(XGetPixel(image, column, row));
    XDestroyImage(image);
    return true;
}

bool ScreenPoller::takeReference()
{
    return grab(reference_);
}

int64_t ScreenPoller::waitForChange(int timeoutMs, int minChanged, double intervalUs,
                                    int64_t* uncertaintyTicks)
{
    polls_ = 0;
    longestGapUs_ = 0.0;
    if (reference_.empty())
        return -1;
    const double perUs = ticksPerUs();
    const int64_t deadline = now() + static_cast<int64_t>(timeoutMs * 1000.0 * perUs);
    const int64_t interval = static_cast<int64_t>(intervalUs * perUs);
    std::vector<uint32_t> pixels;
    int64_t lastReply = now();
    while (lastReply < deadline)
    {
        const int64_t sent = now();
        if (!grab(pixels))
            return -1;
        const int64_t reply = now();
        ++polls_;
        longestGapUs_ = std::max(longestGapUs_, static_cast<double>(reply - lastReply) / perUs);
        int changed = 0;
        for (size_t i = 0; i < pixels.size() && changed < minChanged; ++i)
            changed += differs(pixels[i], reference_[i]) ? 1 : 0;
        if (changed >= minChanged)
        {
            if (uncertaintyTicks != nullptr)
                *uncertaintyTicks = reply - lastReply;
            // The server answers a request only after the one before it: a
            // poll that waited long waited behind the picture being put on
            // the screen, which was done just before the reply. Idle, a
            // reply comes some 0.1 ms after its request.
            return reply;
        }
        lastReply = reply;
        // Sleep out the rest of the interval; the request itself may take it.
        const int64_t wake = sent + interval;
        while (now() < wake)
        {
            const int64_t left = wake - now();
            if (left > static_cast<int64_t>(50 * perUs))
            {
                timespec pause{0, static_cast<long>(static_cast<double>(left) / perUs * 1000.0 / 2)};
                nanosleep(&pause, nullptr);
            }
        }
    }
    return -1;
}

} // namespace e2e
