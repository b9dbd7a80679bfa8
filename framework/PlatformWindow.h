#pragma once
// The window and OpenGL context set-up behind Platform::create: the window
// parameters read from the configuration and the two steps that turn them
// into a window with a current 2.1 context. Used by Platform only; the
// functions keep their engine names because their fatal messages carry them.

#include <string>

struct SDL_Window;

namespace engine
{

class Properties;

struct WindowCreationParams
{
    // The client area asked for, in screen coordinates.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // The area the window is centred in; 0 means the primary screen's size.
    int screenWidth = 0;
    int screenHeight = 0;
    // The window class (the X11 WM_CLASS, the Windows window class) and the
    // caption, both UTF-8.
    std::string className = "engine";
    std::string title;
    bool fullscreen = false;
    bool borderless = false;
    bool resizable = false;
    int samples = 0;
};

// Makes a hidden window for the parameters, centred in the screen area.
// Failure is fatal.
SDL_Window* createWindow(WindowCreationParams& params);

// Makes the game's window and its OpenGL context and makes it current,
// falling back to fewer samples when the display offers none for the
// request; params keeps the samples value that worked. Failure is fatal.
void initializeGL(WindowCreationParams& params);

} // namespace engine
