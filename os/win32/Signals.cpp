#include "os/Signals.h"

#include <windows.h>

// The console's events stand for the POSIX stop signals: Ctrl+C and
// Ctrl+Break for SIGINT, closing the console window, logging off and shutting
// down for SIGTERM and SIGHUP. The system calls the handler on a thread of
// its own; it only sets the flag. For the last three the system ends the
// process as soon as the handler returns, so the handler then waits for the
// frame loop's stop sequence (which ends the process) within the few seconds
// the system allows. A program without a console (the drill on a range PC)
// never gets these events; the window system's close takes that road.

namespace os
{

namespace
{
volatile LONG requested = 0;
bool caught = false;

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
        caught = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != FALSE;
}

void restoreStopSignals()
{
    if (caught)
        SetConsoleCtrlHandler(onConsoleEvent, FALSE);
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
