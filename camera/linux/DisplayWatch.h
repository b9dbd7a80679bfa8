#pragma once
// Whether an X display still answers. A screen grab of a display that died
// goes on handing out its last picture, with no error, so the grab's source
// asks the display itself, on a connection of its own, whether it is there.

#include <memory>
#include <string>

namespace camera
{

class DisplayWatch
{
public:
    // Empty when the display cannot be reached at all.
    static std::unique_ptr<DisplayWatch> open(const std::string& display);
    ~DisplayWatch();
    // One round trip: false once the display has gone away.
    bool answers();

private:
    DisplayWatch() = default;
    struct Connection;
    Connection* connection_ = nullptr;
};

} // namespace camera
