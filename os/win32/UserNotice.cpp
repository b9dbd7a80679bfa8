#include "os/UserNotice.h"

#include "os/win32/WideText.h"

#include <windows.h>

#include <cstdio>

namespace os
{

bool showUserNotice(const std::string& caption, const std::string& text, NoticeKind kind)
{
    if (GetEnvironmentVariableW(win32::toWide(NO_DIALOG_VARIABLE).c_str(), nullptr, 0) > 0)
    {
        std::fprintf(stderr, "message box not shown (%s): %s\n", NO_DIALOG_VARIABLE, caption.c_str());
        return false;
    }
    // Topmost and brought forward: the drill's own window covers the
    // projector and may be kept above everything else.
    const UINT style = MB_OK | MB_SETFOREGROUND | MB_TOPMOST |
                       (kind == NoticeKind::Error ? MB_ICONERROR : MB_ICONINFORMATION);
    return MessageBoxW(nullptr, win32::toWide(text).c_str(), win32::toWide(caption).c_str(), style) != 0;
}

} // namespace os
