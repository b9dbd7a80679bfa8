#include "os/Files.h"

#include "os/win32/WideText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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

bool regularFileSize(const std::string& path, std::uint64_t& size)
{
    if (path.empty())
        return false;
    // No access asked for: only the attributes are read, so opening a
    // device or a pipe's name has no effect on it. Without backup semantics
    // a folder does not open at all.
    HANDLE file =
        CreateFileW(win32::toWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool regular = false;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    {
        size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
        regular = true;
    }
    CloseHandle(file);
    return regular;
}

namespace
{
void refuse(ReadCheck& check, ReadRefusal refusal, std::string reason)
{
    check.refusal = refusal;
    check.reason = std::move(reason);
}

std::string systemText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result;
    if (length > 0 && text != nullptr)
    {
        result = win32::toUtf8(std::wstring(text, length));
        while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' ||
                                   result.back() == '.'))
            result.pop_back();
    }
    if (text != nullptr)
        LocalFree(text);
    return result.empty() ? "system error " + std::to_string(error) : result;
}
} // namespace

std::FILE* openRegularFile(const std::string& path, const char* mode, std::uint64_t limit, ReadCheck& check)
{
    check = ReadCheck();
    if (path.empty() || mode == nullptr)
    {
        refuse(check, ReadRefusal::Missing, "has no name");
        return nullptr;
    }
    const std::wstring wide = win32::toWide(path);
    // Without backup semantics a folder does not open; a pipe's name opens
    // only when its server has an instance free, and never waits for one.
    HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        const DWORD bits = GetFileAttributesW(wide.c_str());
        if (bits != INVALID_FILE_ATTRIBUTES && (bits & FILE_ATTRIBUTE_DIRECTORY) != 0)
            refuse(check, ReadRefusal::NotRegular, "is a folder, not a file");
        else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            refuse(check, ReadRefusal::Missing, "does not exist");
        else
            refuse(check, ReadRefusal::Unreadable, systemText(error));
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_PIPE)
        refuse(check, ReadRefusal::NotRegular, "is a pipe, not a file");
    else if (type != FILE_TYPE_DISK)
        refuse(check, ReadRefusal::NotRegular, "is a device, not a file");
    else if (!GetFileInformationByHandle(handle, &information))
        refuse(check, ReadRefusal::Unreadable, systemText(GetLastError()));
    else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        refuse(check, ReadRefusal::NotRegular, "is a folder, not a file");
    std::uint64_t size = 0;
    if (check.refusal == ReadRefusal::None)
    {
        size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
        if (size > limit)
            refuse(check, ReadRefusal::TooLarge,
                   "is larger than " + std::to_string(limit) + " bytes (" + std::to_string(size) + ")");
    }
    if (check.refusal != ReadRefusal::None)
    {
        CloseHandle(handle);
        return nullptr;
    }
    const bool text = std::strchr(mode, 't') != nullptr;
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | (text ? _O_TEXT : _O_BINARY));
    if (descriptor < 0)
    {
        CloseHandle(handle);
        refuse(check, ReadRefusal::Unreadable, "could not be opened as a stream");
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, mode);
    if (file == nullptr)
    {
        // The descriptor owns the handle now.
        _close(descriptor);
        refuse(check, ReadRefusal::Unreadable, "could not be opened as a stream");
        return nullptr;
    }
    check.size = size;
    return file;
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

bool flushFileToDisk(std::FILE* file)
{
    if (file == nullptr || std::fflush(file) != 0)
        return false;
    // The C runtime's commit is FlushFileBuffers on the stream's handle.
    return _commit(_fileno(file)) == 0;
}

bool replaceFileContents(const std::string& path, const void* data, std::size_t size, StoredAs form)
{
    if (path.empty() || (data == nullptr && size > 0) || isDirectory(path))
        return false;
    // Text is stored as a text-mode stream stores it: each line feed as
    // CR LF, the rest as it is.
    std::string text;
    if (form == StoredAs::Text)
    {
        const char* from = static_cast<const char*>(data);
        text.reserve(size + size / 16);
        for (std::size_t i = 0; i < size; ++i)
        {
            if (from[i] == '\n')
                text += '\r';
            text += from[i];
        }
        data = text.data();
        size = text.size();
    }
    const std::wstring target = win32::toWide(path);
    const std::wstring temporary = win32::toWide(temporaryPathFor(path));
    // A temporary file left by a save that died is simply overwritten.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    bool written = true;
    while (written && done < size)
    {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
        written = WriteFile(file, bytes + done, chunk, &wrote, nullptr) && wrote == chunk;
        done += wrote;
    }
    // On the disk before the name moves: a power cut after the move must
    // not find the new name on a file whose data never arrived.
    const bool flushed = written && FlushFileBuffers(file);
    CloseHandle(file);
    // A read-only target refuses the move, so it stays read-only and whole.
    if (!flushed ||
        !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool moveFileReplacing(const std::string& source, const std::string& target)
{
    if (source.empty() || target.empty() || isDirectory(source) || isDirectory(target))
        return false;
    return MoveFileExW(win32::toWide(source).c_str(), win32::toWide(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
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

namespace
{
bool writeAllTo(HANDLE file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0)
            return false;
        done += wrote;
    }
    return true;
}

bool moveTo(HANDLE file, LONGLONG offset, DWORD from)
{
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    return SetFilePointerEx(file, distance, nullptr, from) != FALSE;
}

AppendResult appendOpened(HANDLE file, const std::string& headerIfEmpty, const std::string& text)
{
    AppendResult result;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        result.status = AppendStatus::NotRegular;
        return result;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return result;
    const LONGLONG before = size.QuadPart;
    std::string bytes;
    if (before == 0)
    {
        bytes = headerIfEmpty;
    }
    else
    {
        char last = 0;
        DWORD got = 0;
        if (!moveTo(file, before - 1, FILE_BEGIN) || !ReadFile(file, &last, 1, &got, nullptr) || got != 1)
            return result;
        if (last != '\n')
        {
            bytes = "\r\n";
            result.lineEndAdded = true;
        }
    }
    bytes += text;
    if (moveTo(file, before, FILE_BEGIN) && writeAllTo(file, bytes) && FlushFileBuffers(file))
    {
        result.status = AppendStatus::Appended;
        return result;
    }
    // What a full disk let through is taken out again, so the file ends
    // where its last whole row ended.
    if (moveTo(file, before, FILE_BEGIN) && SetEndOfFile(file))
        FlushFileBuffers(file);
    result.status = AppendStatus::Failed;
    return result;
}
} // namespace

AppendResult appendWhole(const std::string& path, const std::string& headerIfEmpty, const std::string& text)
{
    AppendResult result;
    if (path.empty())
        return result;
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const FileAttributes folderAttributes = fileAttributes(folder);
    if (!folderAttributes.exists)
    {
        result.status = AppendStatus::Busy;
        return result;
    }
    if (!folderAttributes.directory)
    {
        result.status = AppendStatus::NotRegular;
        return result;
    }
    // Readers may go on reading while the rows go in; a program that holds
    // the file and lets others only read (a spreadsheet) makes the open
    // fail at once with a sharing violation, which is "busy", not an error.
    HANDLE file = CreateFileW(win32::toWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        const FileAttributes attributes = fileAttributes(path);
        result.status = attributes.directory ? AppendStatus::NotRegular : AppendStatus::Busy;
        return result;
    }
    result = appendOpened(file, headerIfEmpty, text);
    CloseHandle(file);
    return result;
}

bool folderIsWritable(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string probe = folder;
    if (probe.back() != '/' && probe.back() != '\\')
        probe += '\\';
    probe += ".drawdrill-write-check-" + std::to_string(GetCurrentProcessId());
    // Deleted by the system when the handle closes, also should the program
    // die right here.
    HANDLE file = CreateFileW(win32::toWide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

} // namespace os
