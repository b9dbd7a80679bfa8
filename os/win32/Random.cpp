#include "os/Random.h"

#include <windows.h>

#include <bcrypt.h>

namespace os
{

bool randomUInt32(uint32_t& value)
{
    uint32_t result = 0;
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&result), sizeof result,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return false;
    value = result;
    return true;
}

} // namespace os
