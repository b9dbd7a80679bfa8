// A second Windows process for the Windows tests. It reports what it was
// given by the system (its command line split by the C runtime's rules, its
// working directory, its console, handles it inherited, its own path) and
// plays the camera process's side of the shot ring with nothing but the
// Windows API, as a camera process built for the range would.
//
//   win32_probe report <file> [--handle-path <value> <path>] [args...]
//   win32_probe module
//   win32_probe write-ring <name> <x> <y> <aux> <time>
//   win32_probe hold-ring <name>        creates the ring, marks it, waits for stdin to close
//   win32_probe engine-warning <text>
//
// Copied under another name (Updater.exe, Menu.exe) it records how it was
// started instead: started.txt beside itself, in the form of report.
//
// Exit status: 0 done, 1 bad arguments, 2 the ring could not be opened.

#include "framework/Logger.h"
#include "os/Paths.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr,
                        nullptr);
    return out;
}

// The ring's layout, as the camera process knows it.
constexpr size_t RING_BYTES = 336;
constexpr size_t SHOT_Y = 64, SHOT_AUX = 128, SHOT_TIME = 192, READ_INDEX = 320, WRITE_INDEX = 324,
                 GAME_ACTIVE = 328;

unsigned char* openRing(const std::wstring& name, HANDLE& mapping)
{
    mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    if (mapping == nullptr)
        return nullptr;
    return static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, RING_BYTES));
}

int report(const std::vector<std::wstring>& args)
{
    if (args.size() < 3)
        return 1;
    std::string text;
    wchar_t directory[MAX_PATH * 4];
    DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, directory);
    text += "cwd=" + utf8(std::wstring(directory, length)) + "\n";
    text += std::string("console=") + (GetConsoleWindow() != nullptr ? "yes" : "no") + "\n";
    size_t first = 3;
    if (args.size() >= 6 && args[3] == L"--handle-path")
    {
        // Inherited only if the value names, in this process, the very file
        // the parent opened.
        HANDLE handle =
            reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(args[4].c_str(), nullptr, 10)));
        wchar_t path[MAX_PATH * 4] = {};
        DWORD got = GetFinalPathNameByHandleW(handle, path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
        const std::wstring found(path, got < MAX_PATH * 4 ? got : 0);
        const bool same = got > 0 && found.size() >= args[5].size() &&
                          CompareStringOrdinal(found.c_str() + found.size() - args[5].size(),
                                               static_cast<int>(args[5].size()), args[5].c_str(),
                                               static_cast<int>(args[5].size()), TRUE) == CSTR_EQUAL;
        text += std::string("inherited=") + (same ? "yes" : "no") + "\n";
        first = 6;
    }
    for (size_t i = first; i < args.size(); ++i)
        text += "arg=" + utf8(args[i]) + "\n";
    text += "end\n";

    HANDLE file = CreateFileW(args[2].c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return written == text.size() ? 0 : 1;
}

// The report lines of a start; the arguments from first on.
std::string startReport(const std::vector<std::wstring>& args, size_t first)
{
    std::string text;
    wchar_t directory[MAX_PATH * 4];
    DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, directory);
    text += "cwd=" + utf8(std::wstring(directory, length)) + "\n";
    text += std::string("console=") + (GetConsoleWindow() != nullptr ? "yes" : "no") + "\n";
    for (size_t i = first; i < args.size(); ++i)
        text += "arg=" + utf8(args[i]) + "\n";
    return text;
}

bool writeWhole(const std::wstring& path, const std::string& text)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return written == text.size();
}

int writeRing(const std::vector<std::wstring>& args)
{
    if (args.size() != 7)
        return 1;
    HANDLE mapping = nullptr;
    unsigned char* block = openRing(args[2], mapping);
    if (block == nullptr)
        return 2;
    const float x = std::wcstof(args[3].c_str(), nullptr);
    const float y = std::wcstof(args[4].c_str(), nullptr);
    const uint32_t aux = static_cast<uint32_t>(std::wcstoul(args[5].c_str(), nullptr, 10));
    const int64_t time = std::wcstoll(args[6].c_str(), nullptr, 10);
    int32_t index = 0;
    std::memcpy(&index, block + WRITE_INDEX, 4);
    if (index < 0 || index > 15)
        index = 0;
    // The entry first, the index last: the writer's rule.
    std::memcpy(block + 4 * index, &x, 4);
    std::memcpy(block + SHOT_Y + 4 * index, &y, 4);
    std::memcpy(block + SHOT_AUX + 4 * index, &aux, 4);
    std::memcpy(block + SHOT_TIME + 8 * index, &time, 8);
    const LONG next = index + 1 >= 16 ? 0 : index + 1;
    InterlockedExchange(reinterpret_cast<volatile LONG*>(block + WRITE_INDEX), next);
    UnmapViewOfFile(block);
    CloseHandle(mapping);
    return 0;
}

int holdRing(const std::vector<std::wstring>& args)
{
    if (args.size() != 3)
        return 1;
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, RING_BYTES, args[2].c_str());
    if (mapping == nullptr)
        return 2;
    unsigned char* block =
        static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, RING_BYTES));
    if (block == nullptr)
        return 2;
    // Indices a camera process left behind, and a mark in the spare bytes.
    const int32_t read = 3, write = 5;
    std::memcpy(block + READ_INDEX, &read, 4);
    std::memcpy(block + WRITE_INDEX, &write, 4);
    block[GAME_ACTIVE + 1] = 0x5A;
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr)
    {
    }
    int32_t readNow = 0, writeNow = 0;
    std::memcpy(&readNow, block + READ_INDEX, 4);
    std::memcpy(&writeNow, block + WRITE_INDEX, 4);
    std::printf("readIndex=%d writeIndex=%d gameActive=%d\n", readNow, writeNow, block[GAME_ACTIVE]);
    std::fflush(stdout);
    UnmapViewOfFile(block);
    CloseHandle(mapping);
    return 0;
}

} // namespace

int main()
{
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (split == nullptr)
        return 1;
    std::vector<std::wstring> args(split, split + count);
    LocalFree(split);
    wchar_t self[MAX_PATH * 4];
    const DWORD selfLength = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    const std::wstring own(self, selfLength);
    const size_t slash = own.find_last_of(L"\\/");
    const std::wstring name = own.substr(slash + 1);
    if (CompareStringOrdinal(name.c_str(), -1, L"win32_probe.exe", -1, TRUE) != CSTR_EQUAL)
    {
        const std::string text = "program=" + utf8(name) + "\n" + startReport(args, 1) + "end\n";
        return writeWhole(own.substr(0, slash + 1) + L"started.txt", text) ? 0 : 1;
    }

    if (args.size() < 2)
        return 1;

    if (args[1] == L"report")
        return report(args);
    if (args[1] == L"module")
    {
        std::string path;
        if (!os::modulePath(path))
            return 1;
        std::printf("%s\n", path.c_str());
        return 0;
    }
    if (args[1] == L"write-ring")
        return writeRing(args);
    if (args[1] == L"hold-ring")
        return holdRing(args);
    if (args[1] == L"engine-warning" && args.size() == 3)
    {
        ENGINE_WARN("%s", utf8(args[2]).c_str());
        return 0;
    }
    return 1;
}
