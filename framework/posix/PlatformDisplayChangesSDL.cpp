#include "framework/PlatformDisplayChanges.h"

namespace engine
{

bool watchDisplayChanges(SDL_Window*)
{
    return false;
}

bool takeDisplayChange()
{
    return false;
}

} // namespace engine
