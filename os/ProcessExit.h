#pragma once
// Ending the process at once from deep inside a frame, without running the
// static destructors of objects that may still be in use, while the few
// things that must still happen (writing the HTML log) do. This is the C
// library's quick_exit; it is wrapped because not every C runtime the
// program is built against has it.

namespace os
{

// Registers a function that quickExit runs, the last registered first.
// False when it cannot be registered.
bool atQuickExit(void (*handler)());

// Runs the registered functions, then ends the process with status without
// running static destructors or atexit functions.
[[noreturn]] void quickExit(int status);

} // namespace os
