// laserdot: a laser's stand-in on an X display. It shows a round spot of a
// given colour and radius at given screen coordinates for a given time, above
// every other window, and prints the counter stamp at which the spot was on
// the screen, so a test can compare what a camera process watching the
// display reports with a clock the camera process never saw.
//
// "On the screen" is the moment the X server confirmed it had drawn the spot:
// the fill is followed by a round trip, and a pixel of the spot is read back
// before the stamp is printed. On a virtual X server drawing is done when the
// request is processed, so that moment is the one a screen grab can first see.

#include "os/Clock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

const char* const USAGE = "Usage: laserdot [options] X,Y[,DELAY_MS] ...\n"
                          "\n"
                          "Shows a round spot at each screen point (after a pause of DELAY_MS)\n"
                          "and prints: spot <n> x=<X> y=<Y> on=<ticks> off=<ticks>\n"
                          "on = the counter once the X server had drawn the spot, off = once it\n"
                          "had taken it away; the last line gives the counter's rate.\n"
                          "\n"
                          "Options:\n"
                          "  --radius R     spot radius in pixels (default 6)\n"
                          "  --ms N         how long each spot stays (default 50)\n"
                          "  --colour RRGGBB  the spot's colour (default ff2020)\n"
                          "  --help         show this text\n"
                          "Exit status: 0 done, 1 bad arguments, 2 no display.\n";

struct Spot
{
    int x = 0, y = 0;
    long delayMs = 0;
};

int64_t counter()
{
    int64_t ticks = 0;
    os::queryPerformanceCounter(ticks);
    return ticks;
}

bool parseSpot(const char* text, Spot* spot)
{
    long x = 0, y = 0, delay = 0;
    char tail = 0;
    const int n = std::sscanf(text, "%ld,%ld,%ld%c", &x, &y, &delay, &tail);
    if (n != 2 && n != 3)
        return false;
    spot->x = static_cast<int>(x);
    spot->y = static_cast<int>(y);
    spot->delayMs = n == 3 ? delay : 0;
    return spot->delayMs >= 0;
}

// The pixel at (x, y) of the root window, as 0xRRGGBB.
unsigned long rootPixel(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

// Waits (bounded) until the screen at the spot's centre shows `colour`.
void awaitPixel(Display* display, int x, int y, unsigned long colour, bool present)
{
    for (int i = 0; i < 200; ++i)
    {
        if ((rootPixel(display, x, y) == colour) == present)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace

int main(int argc, char** argv)
{
    int radius = 6;
    long ms = 50;
    unsigned long colour = 0xff2020;
    std::vector<Spot> spots;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if ((arg == "--radius" || arg == "--ms" || arg == "--colour") && i + 1 < argc)
        {
            char* end = nullptr;
            const char* value = argv[++i];
            const long number = std::strtol(value, &end, arg == "--colour" ? 16 : 10);
            if (end == value || *end != '\0' || number < 0)
            {
                std::fprintf(stderr, "laserdot: bad value for %s: %s\n", arg.c_str(), value);
                return 1;
            }
            if (arg == "--radius")
                radius = static_cast<int>(number);
            else if (arg == "--ms")
                ms = number;
            else
                colour = static_cast<unsigned long>(number) & 0xffffff;
            continue;
        }
        Spot spot;
        if (!parseSpot(argv[i], &spot))
        {
            std::fprintf(stderr, "laserdot: not a spot or option: %s\n%s", argv[i], USAGE);
            return 1;
        }
        spots.push_back(spot);
    }
    if (spots.empty() || radius < 1 || radius > 200)
    {
        std::fputs(USAGE, stderr);
        return 1;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "laserdot: cannot open display %s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    int shapeEvent = 0, shapeError = 0;
    const bool shaped = XShapeQueryExtension(display, &shapeEvent, &shapeError);
    const int screen = DefaultScreen(display);
    const unsigned size = static_cast<unsigned>(2 * radius + 1);

    int64_t frequency = 0;
    os::queryPerformanceFrequency(frequency);
    for (size_t n = 0; n < spots.size(); ++n)
    {
        const Spot& spot = spots[n];
        if (spot.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(spot.delayMs));
        XSetWindowAttributes attributes{};
        // Unmanaged and on top: no window manager may move it or frame it.
        attributes.override_redirect = True;
        attributes.background_pixel = colour;
        attributes.border_pixel = colour;
        const Window window =
            XCreateWindow(display, RootWindow(display, screen), spot.x - radius, spot.y - radius, size, size,
                          0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel | CWBorderPixel, &attributes);
        if (shaped)
        {
            // A round spot: the window's shape is a filled disc.
            const Pixmap mask = XCreatePixmap(display, window, size, size, 1);
            const GC gc = XCreateGC(display, mask, 0, nullptr);
            XSetForeground(display, gc, 0);
            XFillRectangle(display, mask, gc, 0, 0, size, size);
            XSetForeground(display, gc, 1);
            XFillArc(display, mask, gc, 0, 0, size, size, 0, 360 * 64);
            XShapeCombineMask(display, window, ShapeBounding, 0, 0, mask, ShapeSet);
            XFreeGC(display, gc);
            XFreePixmap(display, mask);
        }
        XMapRaised(display, window);
        XSync(display, False);
        awaitPixel(display, spot.x, spot.y, colour, true);
        const int64_t on = counter();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        XDestroyWindow(display, window);
        XSync(display, False);
        awaitPixel(display, spot.x, spot.y, colour, false);
        const int64_t off = counter();
        std::printf("spot %zu x=%d y=%d on=%" PRId64 " off=%" PRId64 "\n", n + 1, spot.x, spot.y, on, off);
        std::fflush(stdout);
    }
    std::printf("frequency %" PRId64 "\n", frequency);
    XCloseDisplay(display);
    return 0;
}
