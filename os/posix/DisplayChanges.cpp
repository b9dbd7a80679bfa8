#include "os/DisplayChanges.h"

namespace os
{

bool watchDisplayChanges(SDL_Window*)
{
    return false;
}

bool takeDisplayChange()
{
    return false;
}

} // namespace os
