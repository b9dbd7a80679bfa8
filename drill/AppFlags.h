#pragma once
// Process-wide flags of the application object that the menu screens set:
// the screens cannot link the application library, so the flags live here,
// in the drill library both sides share. Main thread only.

// Set by the title screen's "Back"; the application object ends the program
// at the next render.
bool quitRequested();
void setQuitRequested(bool value);

// Set when a menu screen is activated. Only the flag; the mouse pointer
// itself is not shown or hidden through it.
bool cursorVisible();
void setCursorVisible(bool value);
