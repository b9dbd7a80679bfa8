#pragma once
// Where the Windows tests find their second process, win32_probe.exe, and a
// few helpers they share. The probe is built beside the test executables.

#include "os/Paths.h"

#include <windows.h>

#include <random>
#include <string>

namespace win32test
{

// The folder of the running test executable, with its trailing backslash.
inline std::string testFolder()
{
    std::string path;
    if (!os::modulePath(path))
        return std::string();
    return path.substr(0, path.find_last_of("/\\") + 1);
}

inline std::string probePath()
{
    return testFolder() + "win32_probe.exe";
}

// A name no other test run uses at the same time.
inline std::string unique(const std::string& stem)
{
    return stem + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(std::random_device()());
}

inline std::wstring wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                     static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], length);
    return out;
}

// The whole of a file as bytes, read through the wide API.
inline bool readBytes(const std::wstring& path, std::string& bytes)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bytes.clear();
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return true;
}

} // namespace win32test
