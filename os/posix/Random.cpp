#include "os/Random.h"

#include <cerrno>
#include <sys/random.h>

namespace os
{

bool randomUInt32(uint32_t& value)
{
    uint32_t result = 0;
    for (;;)
    {
        ssize_t got = getrandom(&result, sizeof result, 0);
        if (got == static_cast<ssize_t>(sizeof result))
        {
            value = result;
            return true;
        }
        // Four bytes never come back short; only a signal interrupts.
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

} // namespace os
