#pragma once
// Keeps the shared libraries the process has loaded so far mapped until it
// exits. The window system unloads the OpenGL driver when its connection
// closes at shut-down; whatever the driver still holds would then be
// reported by leak checkers against modules that no longer exist, which no
// suppression can name. Unloading a driver right before exit gains nothing.

namespace os
{

void keepLoadedLibraries();

} // namespace os
