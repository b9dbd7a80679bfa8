#pragma once
// Word from the system that the displays changed (a monitor or projector
// switched on or off, a new resolution, another arrangement), for keeping
// the drill's window on its monitor. SDL reports monitors that come and go;
// Windows also tells every top-level window of a changed resolution or
// arrangement (WM_DISPLAYCHANGE), which SDL handles inside and does not pass
// on, so the Windows backend listens on the window itself. Elsewhere the
// platform layer's SDL display events are all there is, and this never
// reports anything.

struct SDL_Window;

namespace engine
{

// Starts listening on the window; false where the system has nothing to add.
bool watchDisplayChanges(SDL_Window* window);

// True once after each change seen since the last call.
bool takeDisplayChange();

} // namespace engine
