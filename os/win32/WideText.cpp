#include "os/win32/WideText.h"

#include <windows.h>

namespace os
{
namespace win32
{

namespace
{
std::wstring convert(UINT codePage, DWORD flags, const std::string& text, bool& ok)
{
    ok = true;
    if (text.empty())
        return std::wstring();
    const int length =
        MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
    {
        ok = false;
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}
} // namespace

std::wstring toWide(const std::string& text)
{
    bool ok = false;
    std::wstring wide = convert(CP_UTF8, MB_ERR_INVALID_CHARS, text, ok);
    if (ok)
        return wide;
    return convert(CP_ACP, 0, text, ok);
}

std::string toUtf8(const wchar_t* text, size_t length)
{
    if (text == nullptr || length == 0)
        return std::string();
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &narrow[0], size, nullptr, nullptr);
    return narrow;
}

std::string toUtf8(const std::wstring& text)
{
    return toUtf8(text.data(), text.size());
}

} // namespace win32
} // namespace os
