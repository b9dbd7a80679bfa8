#pragma once
// The engine's connection to the window system, on SDL2 with an OpenGL 2.1
// context: makes the window and context from the configuration's "window"
// namespace, runs the message loop that drives the game's frames, supplies
// the millisecond clock and turns window events into the game's key, mouse,
// touch and resize events (with the Windows message codes the application's
// raw message hook expects). One Platform per process, on the main thread;
// the caller of create owns it and deletes it after the loop has returned.

struct SDL_Window;

namespace engine
{

class Game;

class Platform
{
public:
    // Sets the resource path to "./", reads the configuration, makes the
    // window and the context and shows the window. Every failure is fatal.
    static Platform* create(Game* game);
    ~Platform();

    // Runs until the game stops; returns the quit code, or 0.
    int messageLoop();

    // Milliseconds since the message loop started, from the performance counter.
    static double clockMillis();

    // The window's client size in pixels, asked for afresh on every call.
    static unsigned int clientWidth();
    static unsigned int clientHeight();

    static void setVerticalSync(bool enable);
    static bool isVerticalSync();

    static void showPointer(bool visible);
    static bool isPointerVisible();

    // The window manager's close request (close box, Alt+F4) is ignored while
    // disabled; when enabled it destroys the window and ends the loop after
    // the stop sequence. SIGINT, SIGTERM and SIGHUP take that path regardless;
    // SIGPIPE is ignored while the platform exists.
    static void setCloseEnabled(bool enabled);
    static bool isCloseEnabled();

    // Keeps the window on its monitor, for a window that covers one (the
    // projector): monitor gives that monitor's rectangle in desktop pixels,
    // asked afresh each time (false leaves the window where it is). While
    // set, the window stays above other windows, the taskbar too, and
    // whenever it was moved or the displays changed it is put back to cover
    // the monitor as it did when this was called (the same offset and
    // margin, the monitor's new size). nullptr stops it.
    using MonitorFinder = bool (*)(int& x, int& y, int& width, int& height);
    static void keepOnMonitor(MonitorFinder monitor);

    // The game's window, or nullptr before create and after it was destroyed.
    static SDL_Window* window();

    // Presents the frame drawn into the back buffer.
    static void swapBuffers();

    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

private:
    explicit Platform(Game* game);

    Game* _game = nullptr;
};

} // namespace engine
