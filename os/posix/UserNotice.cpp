#include "os/UserNotice.h"

#include <cstdio>
#include <cstdlib>

namespace os
{

bool showUserNotice(const std::string& caption, const std::string&, NoticeKind)
{
    // The desktop's own dialogs would need the window system, which this
    // layer does not open; the caller's standard error stream has the text.
    if (std::getenv(NO_DIALOG_VARIABLE) != nullptr)
        std::fprintf(stderr, "message box not shown (%s): %s\n", NO_DIALOG_VARIABLE, caption.c_str());
    return false;
}

} // namespace os
