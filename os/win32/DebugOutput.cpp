#include "os/DebugOutput.h"

#include "os/win32/WideText.h"

#include <windows.h>

namespace os
{

void writeDebugOutput(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    OutputDebugStringW(win32::toWide(text).c_str());
}

} // namespace os
