#include "os/ErrorDialog.h"

#include "os/win32/WideText.h"

#include <windows.h>

namespace os
{

void showErrorDialog(const std::string& title, const std::string& text)
{
    // No owner window: the program's own may never have been made, or be
    // the reason it stops. Topmost, so a full-screen projector window
    // cannot hide it.
    MessageBoxW(nullptr, win32::toWide(text).c_str(), win32::toWide(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

bool errorStreamIsWatched()
{
    // A window program started from Explorer has no standard handles; one
    // started from a console, or with its output sent to a file or a pipe,
    // has them.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE)
    {
        const DWORD type = GetFileType(error);
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE)
            return true;
    }
    // Started from a console window without redirection, a window program
    // gets no handles; its parent's console is there all the same. Attached
    // only to look, and let go at once.
    if (AttachConsole(ATTACH_PARENT_PROCESS))
    {
        FreeConsole();
        return true;
    }
    return false;
}

} // namespace os
