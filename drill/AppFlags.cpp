#include "drill/AppFlags.h"

namespace
{
bool quitRequestedFlag = false;
bool cursorVisibleFlag = false;
} // namespace

bool quitRequested()
{
    return quitRequestedFlag;
}

void setQuitRequested(bool value)
{
    quitRequestedFlag = value;
}

bool cursorVisible()
{
    return cursorVisibleFlag;
}

void setCursorVisible(bool value)
{
    cursorVisibleFlag = value;
}
