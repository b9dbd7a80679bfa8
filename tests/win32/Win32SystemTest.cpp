// The Windows kernel and user services behind the os layer, each checked
// against the system's own answer: the performance counter, the screen-saver
// switch, the displays and the debugger output the engine's reports go to.
#include "os/Clock.h"
#include "os/Monitors.h"
#include "os/Process.h"
#include "os/ScreenSaver.h"
#include "tests/win32/Win32Probe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

TEST(PerformanceCounter, IsTheCounterTheCameraProcessStampsWith)
{
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    int64_t ours = 0;
    ASSERT_TRUE(os::queryPerformanceFrequency(ours));
    EXPECT_EQ(ours, frequency.QuadPart);

    LARGE_INTEGER before, after;
    int64_t counter = 0;
    QueryPerformanceCounter(&before);
    ASSERT_TRUE(os::queryPerformanceCounter(counter));
    QueryPerformanceCounter(&after);
    EXPECT_LE(before.QuadPart, counter);
    EXPECT_LE(counter, after.QuadPart);
}

TEST(PerformanceCounter, MillisecondsComeFromTheCountersOwnRate)
{
    int64_t frequency = 0;
    ASSERT_TRUE(os::queryPerformanceFrequency(frequency));
    // The drill's arithmetic: counter / (frequency / 1000). A rate taken
    // for nanoseconds would make 200 ms of a 10 MHz counter read as 2 ms.
    const double ticksPerMs = static_cast<double>(frequency) / 1000.0;
    int64_t first = 0, second = 0;
    const DWORD startTick = GetTickCount();
    ASSERT_TRUE(os::queryPerformanceCounter(first));
    Sleep(250);
    ASSERT_TRUE(os::queryPerformanceCounter(second));
    const DWORD tickMs = GetTickCount() - startTick;
    const double counterMs = static_cast<double>(second - first) / ticksPerMs;
    EXPECT_GT(counterMs, 0.5 * tickMs) << "counter " << counterMs << " ms, system tick " << tickMs << " ms";
    EXPECT_LT(counterMs, 2.0 * tickMs + 50.0)
        << "counter " << counterMs << " ms, system tick " << tickMs << " ms";
}

TEST(ScreenSaver, TheSwitchIsTheSystemsAndComesBack)
{
    bool before = false;
    std::uint32_t error = 0;
    ASSERT_TRUE(os::getScreenSaverActive(&before, &error)) << "error " << error;

    for (bool wanted : {false, true, before})
    {
        ASSERT_TRUE(os::setScreenSaverActive(wanted, &error)) << "error " << error;
        BOOL system = !wanted;
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &system, 0));
        EXPECT_EQ(system != FALSE, wanted) << "what the system says after setting " << wanted;
        bool ours = !wanted;
        ASSERT_TRUE(os::getScreenSaverActive(&ours, &error));
        EXPECT_EQ(ours, wanted);
    }
}

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
    {
        os::MonitorInfo found;
        found.x = info.rcMonitor.left;
        found.y = info.rcMonitor.top;
        found.width = info.rcMonitor.right - info.rcMonitor.left;
        found.height = info.rcMonitor.bottom - info.rcMonitor.top;
        found.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        reinterpret_cast<std::vector<os::MonitorInfo>*>(list)->push_back(found);
    }
    return TRUE;
}

TEST(Displays, TheListIsTheDesktopsMonitorsWithOnePrimary)
{
    std::vector<os::MonitorInfo> ours;
    ASSERT_TRUE(os::listMonitors(ours));
    // The same desktop asked through the other API, the monitor handles.
    std::vector<os::MonitorInfo> system;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&system));
    ASSERT_EQ(ours.size(), system.size());
    int primaries = 0;
    for (const os::MonitorInfo& monitor : ours)
    {
        bool matched = false;
        for (const os::MonitorInfo& other : system)
            matched =
                matched || (monitor.x == other.x && monitor.y == other.y && monitor.width == other.width &&
                            monitor.height == other.height && monitor.primary == other.primary);
        EXPECT_TRUE(matched) << monitor.x << "," << monitor.y << " " << monitor.width << "x"
                             << monitor.height;
        primaries += monitor.primary ? 1 : 0;
    }
    EXPECT_EQ(primaries, 1);

    int width = 0, height = 0;
    ASSERT_TRUE(os::primaryMonitorSize(width, height));
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
}

// Runs the probe under the debugger API and collects what it writes to the
// debugger output, as a debugger or a debug-output viewer would see it.
std::vector<std::string> debuggerOutputOf(const std::vector<std::wstring>& arguments)
{
    std::wstring line;
    for (const std::wstring& argument : arguments)
        line += (line.empty() ? L"\"" : L" \"") + argument + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    std::vector<std::string> pieces;
    if (!CreateProcessW(arguments[0].c_str(), &line[0], nullptr, nullptr, FALSE,
                        DEBUG_ONLY_THIS_PROCESS | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started))
        return {"<not started>"};
    for (;;)
    {
        DEBUG_EVENT event = {};
        if (!WaitForDebugEvent(&event, 20000))
        {
            pieces.push_back("<timed out>");
            TerminateProcess(started.hProcess, 1);
            break;
        }
        if (event.dwDebugEventCode == OUTPUT_DEBUG_STRING_EVENT)
        {
            const OUTPUT_DEBUG_STRING_INFO& info = event.u.DebugString;
            const size_t bytes = info.nDebugStringLength * (info.fUnicode ? 2u : 1u);
            std::vector<char> buffer(bytes + 2, '\0');
            SIZE_T got = 0;
            ReadProcessMemory(started.hProcess, info.lpDebugStringData, buffer.data(), bytes, &got);
            // A debugger that takes the narrow form gets the text in the
            // ANSI code page; both forms are turned into UTF-8 here.
            std::wstring text;
            if (info.fUnicode)
            {
                text = reinterpret_cast<const wchar_t*>(buffer.data());
            }
            else
            {
                const int length = MultiByteToWideChar(CP_ACP, 0, buffer.data(), -1, nullptr, 0);
                text.resize(static_cast<size_t>(length > 0 ? length : 1));
                MultiByteToWideChar(CP_ACP, 0, buffer.data(), -1, &text[0], length);
                text.resize(wcslen(text.c_str()));
            }
            const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string narrow(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
            pieces.push_back(narrow);
        }
        if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT &&
            event.u.CreateProcessInfo.hFile != nullptr)
            CloseHandle(event.u.CreateProcessInfo.hFile);
        if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile != nullptr)
            CloseHandle(event.u.LoadDll.hFile);
        const bool done = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
        const DWORD status = event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
                                     event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT
                                 ? DBG_EXCEPTION_NOT_HANDLED
                                 : DBG_CONTINUE;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (done)
            break;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return pieces;
}

TEST(DebuggerOutput, EngineReportsReachTheDebuggerInTheirThreePieces)
{
    const std::vector<std::string> pieces = debuggerOutputOf(
        {win32test::wide(win32test::probePath()), L"engine-warning", L"Failed\u00A0to open"});
    std::string joined;
    for (const std::string& piece : pieces)
        joined += piece;
    EXPECT_NE(joined.find("main -- "), std::string::npos) << joined;
    EXPECT_NE(joined.find("Failed\xC2\xA0to open\n"), std::string::npos)
        << "the message in UTF-8 form: " << joined;
    ASSERT_GE(pieces.size(), 3u) << joined;
}

} // namespace
