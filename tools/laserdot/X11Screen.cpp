// The spot on an X display: an unmanaged window (override-redirect, so no
// window manager moves or frames it) shaped to a disc and raised above the
// rest. "On the screen" is the moment the server had drawn it: the map is
// followed by a round trip and a read-back of the spot's centre; on a
// virtual server drawing is done when the request is processed, so that is
// the moment a screen grab can first see it.
#include "tools/laserdot/SpotScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace laserdot
{

namespace
{

class X11Screen : public SpotScreen
{
public:
    explicit X11Screen(Display* display) : display_(display)
    {
        int event = 0, error = 0;
        shaped_ = XShapeQueryExtension(display_, &event, &error);
    }
    ~X11Screen() override { XCloseDisplay(display_); }

    Shown show(int x, int y, int radius, unsigned long rgb, long ms) override
    {
        const unsigned size = static_cast<unsigned>(2 * radius + 1);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = rgb;
        attributes.border_pixel = rgb;
        const Window window = XCreateWindow(display_, DefaultRootWindow(display_), x - radius, y - radius,
                                            size, size, 0, CopyFromParent, InputOutput, CopyFromParent,
                                            CWOverrideRedirect | CWBackPixel | CWBorderPixel, &attributes);
        if (shaped_)
        {
            const Pixmap mask = XCreatePixmap(display_, window, size, size, 1);
            const GC gc = XCreateGC(display_, mask, 0, nullptr);
            XSetForeground(display_, gc, 0);
            XFillRectangle(display_, mask, gc, 0, 0, size, size);
            XSetForeground(display_, gc, 1);
            XFillArc(display_, mask, gc, 0, 0, size, size, 0, 360 * 64);
            XShapeCombineMask(display_, window, ShapeBounding, 0, 0, mask, ShapeSet);
            XFreeGC(display_, gc);
            XFreePixmap(display_, mask);
        }
        Shown shown;
        XMapRaised(display_, window);
        XSync(display_, False);
        awaitPixel(x, y, rgb, true);
        shown.on = counter();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        XDestroyWindow(display_, window);
        XSync(display_, False);
        awaitPixel(x, y, rgb, false);
        shown.off = counter();
        return shown;
    }

private:
    unsigned long pixelAt(int x, int y)
    {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return pixel;
    }

    // Waits (bounded) until the screen at the point shows, or no longer
    // shows, the colour.
    void awaitPixel(int x, int y, unsigned long rgb, bool present)
    {
        for (int i = 0; i < 200; ++i)
        {
            if ((pixelAt(x, y) == rgb) == present)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    Display* display_;
    bool shaped_ = false;
};

} // namespace

std::unique_ptr<SpotScreen> openScreen(std::string* error)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        const char* name = std::getenv("DISPLAY");
        *error = std::string("cannot open display ") + (name ? name : "(DISPLAY is not set)");
        return nullptr;
    }
    return std::make_unique<X11Screen>(display);
}

} // namespace laserdot
