#include "os/Signals.h"

#include <windows.h>

#include <csignal>

// The console's events stand for the POSIX stop signals: Ctrl+C and
// Ctrl+Break for SIGINT, closing the console window, logging off and shutting
// down for SIGTERM and SIGHUP. The system calls the handler on a thread of
// its own; it only sets the flag. For the last three the system ends the
// process as soon as the handler returns, so the handler then waits for the
// frame loop's stop sequence (which ends the process) within the few seconds
// the system allows. A program without a console (the drill on a range PC)
// never gets these events; the window system's close takes that road.
// SIGTERM exists in the C runtime only as raise(); it is caught as well.

namespace os
{

namespace
{
volatile LONG requested = 0;
bool caught = false;
using SignalHandler = void (*)(int);
SignalHandler previousTerminate = SIG_DFL;

void onTerminate(int)
{
    InterlockedExchange(&requested, 1);
    // The C runtime resets the handler before calling it.
    std::signal(SIGTERM, onTerminate);
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event)
    {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        InterlockedExchange(&requested, 1);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        InterlockedExchange(&requested, 1);
        Sleep(4000);
        return TRUE;
    default:
        return FALSE;
    }
}
} // namespace

void catchStopSignals()
{
    InterlockedExchange(&requested, 0);
    if (!caught)
    {
        caught = true;
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
        previousTerminate = std::signal(SIGTERM, onTerminate);
        if (previousTerminate == SIG_ERR)
            previousTerminate = SIG_DFL;
    }
}

void restoreStopSignals()
{
    if (caught)
    {
        SetConsoleCtrlHandler(onConsoleEvent, FALSE);
        std::signal(SIGTERM, previousTerminate);
    }
    caught = false;
    InterlockedExchange(&requested, 0);
}

bool stopRequested()
{
    return InterlockedCompareExchange(&requested, 0, 0) != 0;
}

void clearStopRequest()
{
    InterlockedExchange(&requested, 0);
}

} // namespace os
