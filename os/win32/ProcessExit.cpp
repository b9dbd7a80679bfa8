#include "os/ProcessExit.h"

#include <cstdlib>

// The universal C runtime (and MSVC's) has quick_exit; the older msvcrt.dll
// that MinGW builds link by default does not, so there the table of
// functions is kept here, with the same rules: at least 32 entries, run
// last first, then the process ends as _Exit ends it.

namespace os
{

#if defined(_UCRT) || defined(_MSC_VER)

bool atQuickExit(void (*handler)())
{
    return handler != nullptr && std::at_quick_exit(handler) == 0;
}

void quickExit(int status)
{
    std::quick_exit(status);
}

#else

namespace
{
constexpr int MAX_HANDLERS = 32;
void (*handlers[MAX_HANDLERS])() = {};
int handlerCount = 0;
} // namespace

bool atQuickExit(void (*handler)())
{
    if (handler == nullptr || handlerCount >= MAX_HANDLERS)
        return false;
    handlers[handlerCount++] = handler;
    return true;
}

void quickExit(int status)
{
    while (handlerCount > 0)
        handlers[--handlerCount]();
    std::_Exit(status);
}

#endif

} // namespace os
