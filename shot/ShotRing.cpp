#include "shot/ShotRing.h"

#include <cstdlib>

namespace shot
{

std::string ringName()
{
    const char* configured = std::getenv(RING_NAME_VARIABLE);
    if (configured == nullptr || configured[0] == '\0')
        return DEFAULT_RING_NAME;
    std::string name(configured);
    if (DEFAULT_RING_NAME[0] == '/' && name[0] != '/')
        name.insert(name.begin(), '/');
    return name;
}

} // namespace shot
