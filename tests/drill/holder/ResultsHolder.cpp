// Holds a file as a spreadsheet holds the results file it shows: open for
// reading, others allowed to read only, so every open for writing fails with
// a sharing violation. The Windows end-to-end round starts it beside the
// drill.
//
//   results_holder.exe <file> <release file>
//
// Once the file is held it makes "<file>.held"; it lets go when the release
// file appears (or after ten minutes) and exits. Exit status: 0 held and
// let go, 1 wrong arguments, 2 the file could not be opened.

#include <windows.h>

#include <shellapi.h>

#include <string>

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3)
        return 1;
    const std::wstring path = arguments[1];
    const std::wstring release = arguments[2];
    LocalFree(arguments);

    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 2;
    HANDLE marker = CreateFileW((path + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE)
        CloseHandle(marker);
    for (int waited = 0; waited < 600000; waited += 50)
    {
        if (GetFileAttributesW(release.c_str()) != INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(50);
    }
    CloseHandle(held);
    return 0;
}
