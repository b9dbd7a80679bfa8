#include "os/SystemError.h"

#include "os/win32/WideText.h"

#include <windows.h>

namespace os
{

std::string lastSystemError()
{
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr)
        text = win32::toUtf8(buffer, length);
    if (buffer != nullptr)
        LocalFree(buffer);
    // The system's texts end in a full stop and CR LF; the caller's message
    // goes on after them.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "error " + std::to_string(code);
    SetLastError(code);
    return text;
}

} // namespace os
