#pragma once
// The debugger's output channel, where the engine's reports go besides the
// standard error stream so a developer sees them with the debugger attached
// or with a debug-output viewer. Linux has no such channel: there the text
// goes to the standard error stream only.

namespace os
{

// Hands one piece of UTF-8 text to the debugger output, unchanged.
void writeDebugOutput(const char* text);

} // namespace os
