#pragma once
// Text crossing the Windows API: the rest of the program keeps UTF-8 in
// std::string, every wide call takes UTF-16. Private to the Windows backend.

#include <string>

namespace os
{
namespace win32
{

// UTF-8 to UTF-16. Bytes that are not UTF-8 are read in the system's ANSI
// code page instead, as the range's older programs wrote their files (a
// Launcher.ini naming a path in that code page still works).
std::wstring toWide(const std::string& text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(const std::wstring& text);
std::string toUtf8(const wchar_t* text, size_t length);

} // namespace win32
} // namespace os
