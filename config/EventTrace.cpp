#include "config/EventTrace.h"

#include "os/Files.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
struct TraceState
{
    bool started = false;
    std::chrono::steady_clock::time_point start;
    std::FILE* file = nullptr;
};

TraceState& state()
{
    static TraceState trace;
    return trace;
}

void ensureStarted()
{
    TraceState& trace = state();
    if (trace.started)
        return;
    trace.started = true;
    trace.start = std::chrono::steady_clock::now();
    const char* path = std::getenv("DRAWDRILL_TRACE");
    if (path && *path)
        // Binary: the same bytes (LF line ends) on every system, for the
        // tools that read the trace.
        trace.file = os::openFile(path, "ab");
}
} // namespace

void startEventTrace()
{
    ensureStarted();
}

bool eventTraceEnabled()
{
    ensureStarted();
    return state().file != nullptr;
}

void traceEvent(const char* format, ...)
{
    ensureStarted();
    TraceState& trace = state();
    if (!trace.file)
        return;

    const auto elapsed = std::chrono::steady_clock::now() - trace.start;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();

    // The line is built whole first so a reader never sees half of one.
    char event[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(event, sizeof(event), format, args);
    va_end(args);

    std::fprintf(trace.file, "%lld %s\n", ms, event);
    std::fflush(trace.file);
}

void stopEventTrace()
{
    TraceState& trace = state();
    if (trace.file)
        std::fclose(trace.file);
    trace.file = nullptr;
    trace.started = false;
}
