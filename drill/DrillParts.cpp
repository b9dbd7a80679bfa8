#include "drill/DrillParts.h"

#include "drill/Display.h"

namespace
{
std::shared_ptr<Display>& displaySlot()
{
    static std::shared_ptr<Display> display;
    return display;
}
} // namespace

std::shared_ptr<Display> currentDisplay()
{
    return displaySlot();
}

void setCurrentDisplay(std::shared_ptr<Display> display)
{
    displaySlot() = std::move(display);
}
