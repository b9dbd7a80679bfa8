#include "camera/linux/DisplayWatch.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace camera
{

struct DisplayWatch::Connection
{
    xcb_connection_t* xcb = nullptr;
};

std::unique_ptr<DisplayWatch> DisplayWatch::open(const std::string& display)
{
    // The grab's own names take a screen and an offset (":1.0+10,20"); the
    // connection wants the display alone.
    const std::string name = display.substr(0, display.find('+'));
    xcb_connection_t* xcb = xcb_connect(name.empty() ? nullptr : name.c_str(), nullptr);
    if (xcb == nullptr || xcb_connection_has_error(xcb))
    {
        if (xcb != nullptr)
            xcb_disconnect(xcb);
        return nullptr;
    }
    std::unique_ptr<DisplayWatch> watch(new DisplayWatch());
    watch->connection_ = new Connection{xcb};
    return watch;
}

DisplayWatch::~DisplayWatch()
{
    if (connection_ != nullptr)
        xcb_disconnect(connection_->xcb);
    delete connection_;
}

bool DisplayWatch::answers()
{
    xcb_connection_t* xcb = connection_->xcb;
    if (xcb_connection_has_error(xcb))
        return false;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr);
    const bool alive = reply != nullptr && !xcb_connection_has_error(xcb);
    std::free(reply);
    return alive;
}

} // namespace camera
