#include "os/Signals.h"

#include <csignal>
#include <signal.h>

namespace os
{

namespace
{

// Written by the handler, read by the main thread: nothing else is safe to
// do inside a handler.
volatile std::sig_atomic_t stopFlag = 0;

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof(STOP_SIGNALS) / sizeof(STOP_SIGNALS[0]);

bool caught = false;
struct sigaction previousStop[SIGNAL_COUNT];
struct sigaction previousPipe;

void onStopSignal(int)
{
    stopFlag = 1;
}

} // namespace

void catchStopSignals()
{
    stopFlag = 0;
    if (caught)
        return;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the program's reads are bounded and
    // its files regular, so none waits for ever, and nothing else in the
    // process (the window system's connection, the sound library) has to
    // cope with EINTR.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        sigaction(STOP_SIGNALS[i], &action, &previousStop[i]);

    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipe);
    caught = true;
}

void restoreStopSignals()
{
    if (caught)
    {
        for (int i = 0; i < SIGNAL_COUNT; ++i)
            sigaction(STOP_SIGNALS[i], &previousStop[i], nullptr);
        sigaction(SIGPIPE, &previousPipe, nullptr);
        caught = false;
    }
    stopFlag = 0;
}

bool stopRequested()
{
    return stopFlag != 0;
}

void clearStopRequest()
{
    stopFlag = 0;
}

} // namespace os
