#include "os/DebugOutput.h"

namespace os
{

void writeDebugOutput(const char*)
{
    // No debugger output channel on this system; the caller's standard
    // error stream carries the text.
}

} // namespace os
