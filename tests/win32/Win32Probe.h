#pragma once
// Where the Windows tests find their second process, win32_probe.exe, and a
// few helpers they share. The probe is built beside the test executables.

#include "os/Paths.h"

#include <windows.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// What the probe writes about a start: "name=value" lines ending in "end".
// Waits (up to ten seconds) for a report the probe writes; its last line is "end".
inline bool waitForReport(const std::wstring& path, std::string& text)
{
    for (int i = 0; i < 1000; ++i)
    {
        if (readBytes(path, text) && text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

inline std::vector<std::string> argumentsOf(const std::string& report)
{
    std::vector<std::string> found;
    size_t start = 0;
    while (start < report.size())
    {
        size_t end = report.find('\n', start);
        std::string line = report.substr(start, end - start);
        if (line.compare(0, 4, "arg=") == 0)
            found.push_back(line.substr(4));
        start = end + 1;
    }
    return found;
}

inline std::string field(const std::string& report, const std::string& name)
{
    size_t at = report.find(name + "=");
    if (at == std::string::npos)
        return "<missing>";
    size_t end = report.find('\n', at);
    return report.substr(at + name.size() + 1, end - at - name.size() - 1);
}

// A fresh folder under the temporary folder, removed with everything in it.
struct TempFolder
{
    std::string path; // UTF-8, with a trailing backslash
    explicit TempFolder(const std::string& stem = "drawdrill")
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        const std::wstring folder = std::wstring(base) + wide(unique(stem));
        CreateDirectoryW(folder.c_str(), nullptr);
        const int size = WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
        path.resize(static_cast<size_t>(size - 1));
        WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, &path[0], size, nullptr, nullptr);
        path += "\\";
    }
    ~TempFolder() { removeAll(wide(path)); }
    static void removeAll(const std::wstring& folder)
    {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE)
        {
            do
            {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeAll(folder + name + L"\\");
                else
                    DeleteFileW((folder + name).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
};

} // namespace win32test
