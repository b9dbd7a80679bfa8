#include "os/ProcessExit.h"

#include <cstdlib>

namespace os
{

bool atQuickExit(void (*handler)())
{
    return handler != nullptr && std::at_quick_exit(handler) == 0;
}

void quickExit(int status)
{
    std::quick_exit(status);
}

} // namespace os
