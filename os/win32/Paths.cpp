#include "os/Paths.h"

#include "os/win32/WideText.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

namespace os
{

bool modulePath(std::string& path)
{
    // MAX_PATH is only where the search starts: a range installed deep in
    // a long folder still finds itself.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return false;
        // A cut name fills the buffer exactly.
        if (length < buffer.size())
        {
            path = win32::toUtf8(buffer.data(), length);
            return true;
        }
        if (buffer.size() >= 32768)
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

bool currentDirectory(std::string& path)
{
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return false;
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0 || length >= buffer.size())
        return false;
    path = win32::toUtf8(buffer.data(), length);
    return true;
}

bool setCurrentDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    const std::wstring wide = win32::toWide(path);
    if (SetCurrentDirectoryW(wide.c_str()) != FALSE)
        return true;
    // The current directory may be longer than MAX_PATH only where the
    // system allows long paths (the manifest asks for them, the machine's
    // policy decides). Elsewhere a program folder deep in a long folder
    // name still works under its short name, where the volume keeps those;
    // every relative path then resolves beneath it.
    if (wide.size() < MAX_PATH - 1)
        return false;
    const std::wstring extended = wide.compare(0, 4, L"\\\\?\\") == 0 ? wide : L"\\\\?\\" + wide;
    const DWORD needed = GetShortPathNameW(extended.c_str(), nullptr, 0);
    if (needed == 0)
        return false;
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD length =
        GetShortPathNameW(extended.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return false;
    std::wstring shortPath(buffer.data(), length);
    // SetCurrentDirectoryW takes no "\\?\" form.
    if (shortPath.compare(0, 4, L"\\\\?\\") == 0)
        shortPath.erase(0, 4);
    return shortPath.size() < MAX_PATH - 1 && SetCurrentDirectoryW(shortPath.c_str()) != FALSE;
}

bool absolutePath(const std::string& path, std::string& absolute)
{
    if (path.empty())
        return false;
    const std::wstring wide = win32::toWide(path);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return false;
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size())
        return false;
    absolute = win32::toUtf8(buffer.data(), length);
    return true;
}

bool userDataFolder(std::string& folder)
{
    // The known folder, not %LOCALAPPDATA%: the variable can be missing or
    // stale in a program started by a service or a launcher.
    PWSTR path = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path);
    const bool ok = SUCCEEDED(found) && path != nullptr && path[0] != L'\0';
    if (ok)
        folder = win32::toUtf8(path);
    CoTaskMemFree(path);
    return ok;
}

} // namespace os
