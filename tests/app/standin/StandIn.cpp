// A stand-in for the range's other programs (the launcher, the menu, the
// updater) in the Windows tests of start-up and shut-down, which copy it
// under those names. Started, it writes "<its own path>.ran": its working
// directory, then its arguments joined by blanks, each on a line; when
// "<its own path>.watch" names a file, a third line "present" or "absent"
// says whether that file existed as it started. The record is written under
// another name and then renamed, so a reader never sees half of it.
//
// Exit status: 0 recorded, 1 the record could not be written.

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace
{

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr,
                            nullptr);
    return out;
}

std::wstring wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

bool readWhole(const std::wstring& path, std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return true;
}

bool writeWhole(const std::wstring& path, const std::string& bytes)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    CloseHandle(file);
    return whole;
}

} // namespace

int main()
{
    // The watched file first: its state as the program starts.
    wchar_t self[MAX_PATH * 4];
    const DWORD selfLength = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    if (selfLength == 0 || selfLength >= MAX_PATH * 4)
        return 1;
    const std::wstring own(self, selfLength);
    std::string watched;
    const bool watching = readWhole(own + L".watch", watched);
    const bool present = watching && GetFileAttributesW(wide(watched).c_str()) != INVALID_FILE_ATTRIBUTES;

    wchar_t directory[MAX_PATH * 4];
    const DWORD directoryLength = GetCurrentDirectoryW(MAX_PATH * 4, directory);
    std::string record = utf8(std::wstring(directory, directoryLength < MAX_PATH * 4 ? directoryLength : 0));
    record += '\n';
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; arguments != nullptr && i < count; ++i)
        record += (i > 1 ? " " : "") + utf8(arguments[i]);
    LocalFree(arguments);
    record += '\n';
    if (watching)
        record += present ? "present\n" : "absent\n";

    const std::wstring part = own + L".ran.tmp";
    if (!writeWhole(part, record))
        return 1;
    return MoveFileExW(part.c_str(), (own + L".ran").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
