// The built drawdrill.exe as Windows sees it: its manifest read back by the
// system's own activation-context parser, its version resource, and the
// program started for real (a copy of its folder, message boxes kept away by
// DRAWDRILL_NO_DIALOG): a second start while one holds the lock, a program
// folder deeper than MAX_PATH, and the DPI awareness its window ends up with.
#include "os/InstanceLock.h"
#include "os/UserNotice.h"
#include "tests/win32/Win32Probe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using win32test::wide;

std::string programFolder()
{
    return win32test::testFolder() + "..\\drawdrill\\";
}

std::wstring extended(const std::string& path)
{
    return L"\\\\?\\" + wide(path);
}

// Copies a folder tree; the \\?\ form lets the copy lie deeper than MAX_PATH.
bool copyTree(const std::string& from, const std::string& to)
{
    if (!CreateDirectoryW(extended(to).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((wide(from) + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do
    {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || name == L"Log.html" || name == L"Options")
            continue;
        int size = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(size - 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, &utf8[0], size, nullptr, nullptr);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = copyTree(from + utf8 + "\\", to + utf8 + "\\") && ok;
        else
            ok = CopyFileW((wide(from) + name).c_str(), (extended(to) + name).c_str(), FALSE) && ok;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

// drawdrill.exe in a folder of its own, started with its standard error in a
// file, as a range PC would start it (its own folder is not the start
// directory: the program moves there itself).
struct ProgramRun : ::testing::Test
{
    win32test::TempFolder temp{"drawdrill-program"};
    std::string folder; // the copy's folder, with a trailing backslash
    std::string ring = win32test::unique("drawdrill-ring");
    std::string errors = temp.path + "stderr.txt";
    std::string trace = temp.path + "trace.txt";
    PROCESS_INFORMATION process = {};

    void install(const std::string& where)
    {
        folder = where;
        ASSERT_TRUE(copyTree(programFolder(), folder)) << "cannot copy the program folder to " << folder;
    }

    void TearDown() override
    {
        if (process.hProcess != nullptr)
        {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 10000);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        if (!folder.empty() && folder.compare(0, temp.path.size(), temp.path) != 0)
            win32test::TempFolder::removeAll(extended(folder));
    }

    // The program file as the command line names it: its full path, or
    // where that is longer than a command line may name (MAX_PATH), its
    // short name, as a shortcut to a deep folder starts it.
    std::wstring programFile() const
    {
        const std::wstring full = wide(folder + "drawdrill.exe");
        if (full.size() < MAX_PATH)
            return full;
        wchar_t shortName[MAX_PATH] = {};
        const DWORD length =
            GetShortPathNameW(extended(folder + "drawdrill.exe").c_str(), shortName, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return full;
        std::wstring name(shortName, length);
        return name.compare(0, 4, L"\\\\?\\") == 0 ? name.substr(4) : name;
    }

    bool start(const std::string& arguments, const std::vector<std::wstring>& environment = {})
    {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE output =
            CreateFileW(wide(errors).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   OPEN_EXISTING, 0, nullptr);
        if (output == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE)
            return false;

        std::wstring block;
        for (const std::wstring& pair : environment)
            block += pair + L'\0';
        for (const std::wstring& pair :
             std::vector<std::wstring>{L"DRAWDRILL_NO_DIALOG=1", L"DRAWDRILL_SHM_NAME=" + wide(ring),
                                       L"DRAWDRILL_TRACE=" + wide(trace)})
            block += pair + L'\0';
        wchar_t* own = GetEnvironmentStringsW();
        for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1)
            block += std::wstring(entry) + L'\0';
        FreeEnvironmentStringsW(own);
        block += L'\0';

        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = output;
        std::wstring commandLine = L"\"" + programFile() + L"\" " + wide(arguments);
        const BOOL started =
            CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                           &block[0], wide(temp.path).c_str(), &startup, &process);
        const DWORD error = GetLastError();
        CloseHandle(output);
        CloseHandle(input);
        if (started == FALSE)
            ADD_FAILURE() << "CreateProcessW: error " << error;
        return started != FALSE;
    }

    // The exit code, or -1 when it still runs after timeoutMs.
    long long wait(DWORD timeoutMs)
    {
        if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return code;
    }

    std::string read(const std::string& path) const
    {
        std::string text;
        win32test::readBytes(extended(path), text);
        return text;
    }

    bool waitForTrace(const std::string& line, DWORD timeoutMs)
    {
        for (DWORD waited = 0; waited < timeoutMs; waited += 100)
        {
            if (read(trace).find(" " + line + "\n") != std::string::npos)
                return true;
            if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
                return read(trace).find(" " + line + "\n") != std::string::npos;
        }
        return false;
    }

    // The drill's window: of class "engine" and of the process started here
    // (other tests may have theirs open at the same time); nullptr when none.
    HWND programWindow() const
    {
        struct Search
        {
            DWORD process;
            HWND found;
        } search = {process.dwProcessId, nullptr};
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL
            {
                Search* search = reinterpret_cast<Search*>(parameter);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t className[32] = {};
                GetClassNameW(window, className, 32);
                if (owner != search->process || std::wstring(className) != L"engine")
                    return TRUE;
                search->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    bool ringExists() const
    {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, wide(ring).c_str());
        if (mapping == nullptr)
            return false;
        CloseHandle(mapping);
        return true;
    }
};

TEST(ProgramManifest, TheSystemReadsPerMonitorDpiLongPathsAndWindows10FromIt)
{
    const std::wstring program = wide(programFolder() + "drawdrill.exe");
    ACTCTXW request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = program.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "the manifest does not parse: " << GetLastError();

    struct Setting
    {
        const wchar_t* space;
        const wchar_t* name;
        const wchar_t* value;
    };
    const Setting settings[] = {
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness", L"PerMonitorV2"},
        {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true/pm"},
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"longPathAware", L"true"},
    };
    for (const Setting& setting : settings)
    {
        wchar_t value[64] = {};
        SIZE_T written = 0;
        EXPECT_TRUE(QueryActCtxSettingsW(0, context, setting.space, setting.name, value, 64, &written))
            << "no setting, error " << GetLastError();
        EXPECT_EQ(std::wstring(value), setting.value);
    }

    // The compatibility section: the one supported system is Windows 10,
    // whose id Windows 11 shares.
    std::vector<unsigned char> buffer(4096);
    SIZE_T needed = 0;
    ASSERT_TRUE(QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, buffer.data(),
                             buffer.size(), &needed))
        << GetLastError();
    const auto* compatibility =
        reinterpret_cast<const ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION*>(buffer.data());
    // The elements' layout has grown over the system's versions (a tested
    // version after each id since Windows 10), so the id is looked for
    // in the whole answer.
    const GUID windows10 = {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
    ASSERT_GE(compatibility->ElementCount, 1u);
    bool found = false;
    for (SIZE_T at = sizeof(DWORD); at + sizeof windows10 <= needed && !found; ++at)
        found = std::memcmp(buffer.data() + at, &windows10, sizeof windows10) == 0;
    EXPECT_TRUE(found) << "no supportedOS entry for Windows 10/11 among " << compatibility->ElementCount;
    ReleaseActCtx(context);
}

TEST(ProgramVersion, NamesTheProductTheGitVersionAndTheLicences)
{
    const std::wstring program = wide(programFolder() + "drawdrill.exe");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource: " << GetLastError();
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    const auto text = [&](const wchar_t* name)
    {
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
            value == nullptr)
            return std::wstring(L"<missing>");
        return std::wstring(value);
    };
    EXPECT_EQ(text(L"ProductName"), L"drawdrill");
    EXPECT_EQ(text(L"OriginalFilename"), L"drawdrill.exe");
    EXPECT_EQ(text(L"FileVersion"), wide(DRAWDRILL_VERSION_TEXT));
    EXPECT_EQ(text(L"ProductVersion"), wide(DRAWDRILL_VERSION_TEXT));
    EXPECT_NE(text(L"LegalCopyright").find(L"licenses"), std::wstring::npos);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, DRAWDRILL_VERSION_DOTTED);
}

TEST_F(ProgramRun, ASecondStartEndsWithZeroBeforeItOpensTheRingOrWritesAFile)
{
    install(temp.path + "Drawdrill\\");
    // The lock the running drill holds: the session's mutex of its ring.
    os::InstanceLock::Outcome outcome = os::InstanceLock::Outcome::Unavailable;
    std::unique_ptr<os::InstanceLock> running = os::InstanceLock::claim(ring, folder, outcome);
    ASSERT_EQ(outcome, os::InstanceLock::Outcome::Claimed);

    ASSERT_TRUE(start("TestMode"));
    EXPECT_EQ(wait(60000), 0);
    const std::string output = read(errors);
    EXPECT_NE(output.find("drawdrill is already running"), std::string::npos) << output;
    EXPECT_NE(output.find("message box not shown (DRAWDRILL_NO_DIALOG): drawdrill"), std::string::npos)
        << output;
    EXPECT_FALSE(ringExists()) << "the second start made the shot ring";
    EXPECT_EQ(GetFileAttributesW(wide(folder + "Log.html").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(wide(folder + "Options").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProgramRun, AProgramFolderDeeperThanMaxPathStartsToItsTitleScreen)
{
    // Each part well within a folder name's 255 characters, the whole far
    // beyond the 260 of MAX_PATH.
    std::string deep = temp.path;
    for (int level = 0; deep.size() < 320; ++level)
        deep += std::string(60, static_cast<char>('a' + level)) + "\\";
    deep += "Drawdrill\\";
    std::string made;
    for (size_t at = deep.find('\\', temp.path.size()); at != std::string::npos; at = deep.find('\\', at + 1))
        ASSERT_TRUE(CreateDirectoryW(extended(deep.substr(0, at)).c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
    install(deep);
    ASSERT_GT(folder.size(), static_cast<size_t>(MAX_PATH));

    ASSERT_TRUE(start("TestMode"));
    EXPECT_TRUE(waitForTrace("screen MainMenu", 90000))
        << "no title screen from " << folder.size() << " characters deep; output:\n"
        << read(errors) << "\nlog:\n"
        << read(folder + "Log.html");
    EXPECT_EQ(read(errors).find("Unable to set working directory"), std::string::npos);
}

TEST_F(ProgramRun, TheWindowIsPerMonitorDpiAware)
{
    install(temp.path + "Drawdrill\\");
    ASSERT_TRUE(start("TestMode"));
    ASSERT_TRUE(waitForTrace("screen MainMenu", 90000)) << read(errors);
    HWND window = programWindow();
    ASSERT_NE(window, nullptr) << "no window of class engine";
    const DPI_AWARENESS_CONTEXT context = GetWindowDpiAwarenessContext(window);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(context), DPI_AWARENESS_PER_MONITOR_AWARE);
}

// The window's client area in desktop pixels.
RECT clientOnScreen(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    POINT corner = {0, 0};
    ClientToScreen(window, &corner);
    OffsetRect(&client, corner.x, corner.y);
    return client;
}

std::string text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top);
}

TEST_F(ProgramRun, OnTheRangeTheWindowCoversItsMonitorAboveTheTaskbarAndComesBackThere)
{
    install(temp.path + "Drawdrill\\");
    ASSERT_TRUE(start(""));
    ASSERT_TRUE(waitForTrace("screen MainMenu", 90000)) << read(errors);
    HWND window = programWindow();
    ASSERT_NE(window, nullptr) << "no window of class engine";
    // The primary monitor, in physical pixels.
    const RECT monitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const auto covers = [&]()
    {
        const RECT now = clientOnScreen(window);
        return EqualRect(&now, &monitor) != FALSE;
    };
    const auto waitUntilCovered = [&]()
    {
        for (int waited = 0; waited < 10000 && !covers(); waited += 50)
            Sleep(50);
        return covers();
    };
    ASSERT_TRUE(waitUntilCovered()) << text(clientOnScreen(window)) << " against " << text(monitor);
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) << "not above other windows";

    // Moved away (by a careless click, by the system): back on its monitor.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(waitUntilCovered()) << "still at " << text(clientOnScreen(window));

    // A display change makes it look for its monitor again.
    const auto monitorLines = [&]()
    {
        const std::string lines = read(trace);
        size_t count = 0;
        for (size_t at = lines.find(" monitor "); at != std::string::npos;
             at = lines.find(" monitor ", at + 1))
            ++count;
        return count;
    };
    const size_t before = monitorLines();
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_DISPLAYCHANGE, 32,
                        MAKELPARAM(monitor.right - monitor.left, monitor.bottom - monitor.top),
                        SMTO_ABORTIFHUNG, 5000, &ignored);
    size_t after = before;
    for (int waited = 0; waited < 10000 && after == before; waited += 50)
    {
        Sleep(50);
        after = monitorLines();
    }
    EXPECT_GT(after, before) << "no new look for the monitor after WM_DISPLAYCHANGE";
    const std::string expected =
        " monitor 0 0 " + std::to_string(monitor.right) + " " + std::to_string(monitor.bottom);
    EXPECT_NE(read(trace).find(expected), std::string::npos) << read(trace);
    EXPECT_TRUE(covers());
}

} // namespace
