#include "os/TimeOfDay.h"

#include "os/win32/WideText.h"

#include <windows.h>

namespace os
{

namespace
{
// The log's picture: two-digit 12-hour hours, minutes, seconds, then the
// locale's AM/PM designator.
const wchar_t* const picture = L"hh':'mm':'ss tt";

// "" is the user's locale, "C" the invariant one (AM/PM); other names may
// be given as Windows writes them ("de-DE") or as POSIX does ("de_DE.UTF-8").
std::wstring windowsLocaleName(const char* localeName, bool& user)
{
    user = localeName == nullptr || localeName[0] == '\0';
    if (user)
        return std::wstring();
    std::string name(localeName);
    if (name == "C" || name == "POSIX")
        return std::wstring();
    const size_t suffix = name.find_first_of(".@");
    if (suffix != std::string::npos)
        name.resize(suffix);
    for (char& c : name)
        if (c == '_')
            c = '-';
    std::wstring wide = win32::toWide(name);
    if (wide.empty() || !IsValidLocaleName(wide.c_str()))
        return std::wstring();
    return wide;
}

std::string format(const SYSTEMTIME* time, const char* localeName)
{
    bool user = false;
    const std::wstring locale = windowsLocaleName(localeName, user);
    // 255 characters and the terminator, the limit the log has always had.
    wchar_t buffer[256];
    int length =
        GetTimeFormatEx(user ? LOCALE_NAME_USER_DEFAULT : locale.c_str(), 0, time, picture, buffer, 256);
    if (length <= 0)
        length = GetTimeFormatEx(LOCALE_NAME_INVARIANT, 0, time, picture, buffer, 256);
    if (length <= 1)
        return std::string();
    return win32::toUtf8(buffer, static_cast<size_t>(length - 1));
}
} // namespace

std::string formatTimeOfDay(const std::tm& time, const char* localeName)
{
    SYSTEMTIME system = {};
    system.wYear = static_cast<WORD>(time.tm_year + 1900);
    system.wMonth = static_cast<WORD>(time.tm_mon + 1);
    system.wDay = static_cast<WORD>(time.tm_mday);
    system.wDayOfWeek = static_cast<WORD>(time.tm_wday);
    system.wHour = static_cast<WORD>(time.tm_hour);
    system.wMinute = static_cast<WORD>(time.tm_min);
    system.wSecond = static_cast<WORD>(time.tm_sec);
    return format(&system, localeName);
}

std::string currentTimeOfDay()
{
    // No time given: the formatter takes the current local time itself.
    return format(nullptr, "");
}

} // namespace os
