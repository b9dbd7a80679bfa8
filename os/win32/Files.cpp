#include "os/Files.h"

#include "os/win32/WideText.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace os
{

FileAttributes fileAttributes(const std::string& path)
{
    FileAttributes attributes;
    if (path.empty())
        return attributes;
    const DWORD bits = GetFileAttributesW(win32::toWide(path).c_str());
    if (bits == INVALID_FILE_ATTRIBUTES)
        return attributes;
    attributes.exists = true;
    attributes.directory = (bits & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return attributes;
}

bool isDirectory(const std::string& path)
{
    return fileAttributes(path).directory;
}

bool isFile(const std::string& path)
{
    FileAttributes attributes = fileAttributes(path);
    return attributes.exists && !attributes.directory;
}

bool createDirectory(const std::string& path)
{
    return !path.empty() && CreateDirectoryW(win32::toWide(path).c_str(), nullptr) != FALSE;
}

bool deleteFile(const std::string& path)
{
    // DeleteFileW refuses folders itself; the check keeps the answer the
    // same as on other systems for a link to a folder.
    if (path.empty() || isDirectory(path))
        return false;
    return DeleteFileW(win32::toWide(path).c_str()) != FALSE;
}

std::FILE* openFile(const std::string& path, const char* mode)
{
    if (path.empty() || mode == nullptr)
        return nullptr;
    // The C library's narrow open reads the path in the ANSI code page, so
    // a folder named in any other script would not open; the wide open
    // keeps text mode ("t", CR LF on disk) and binary mode as asked.
    return _wfopen(win32::toWide(path).c_str(), win32::toWide(mode).c_str());
}

bool findFiles(const std::string& pattern, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    const size_t slash = pattern.find_last_of("/\\");
    const std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (wildcard.empty())
        return false;

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(win32::toWide(pattern).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do
    {
        const std::string name = win32::toUtf8(found.cFileName);
        if (name == "." || name == "..")
            continue;
        // The system also matches the short 8.3 names ("*.ini" would find
        // "Notes.ini~" through NOTES~1.INI); the listing follows the long
        // names only, as on every other system.
        if (!matchesWildcard(wildcard, name))
            continue;
        DirectoryEntry entry;
        entry.name = name;
        entry.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);

    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return !entries.empty();
}

} // namespace os
