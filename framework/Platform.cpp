// The platform layer on SDL2. Sections:
//   [state]    process-wide window, context and input state
//   [window]   window parameters, createWindow, initializeGL, Platform::create
//   [events]   SDL events turned into the game's messages and events
//   [placement] the window kept on its monitor
//   [loop]     the message loop and the small services around it
#include "framework/Platform.h"

#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "framework/Logger.h"
#include "framework/PlatformDisplayChanges.h"
#include "framework/PlatformKeys.h"
#include "framework/PlatformWindow.h"
#include "framework/PlatformWindowSystem.h"
#include "framework/Properties.h"
#include "framework/StartupFailure.h"
#include "os/Clock.h"
#include "os/Libraries.h"
#include "os/Signals.h"

#include <GL/glew.h>
#include <SDL.h>

#include <string>

namespace engine
{

// [state] ----------------------------------------------------------------

namespace
{

struct PlatformState
{
    // Not owned; cached by the event handler on its first call.
    Game* game = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoStarted = false;
    bool vsync = true;
    bool cursorVisible = true;
    bool closeEnabled = true;
    // Tracked from key events, not asked from the keyboard: the game sees
    // caps lock as off at start whatever the keyboard light says.
    bool shiftDown = false;
    bool capsLock = false;
    // Buttons held, as SDL_BUTTON masks, from the events handled so far.
    uint32_t buttonsHeld = 0;
    bool captured = false;
    // The parameter of the last key-down message, for the character
    // messages that follow it.
    uint32_t lastKeyParam = 1;
    // The quit message: posted when the window is destroyed.
    bool quitPosted = false;
    int quitCode = 0;
    double ticksPerMillisecond = 1.0;
    double startTime = 0.0;
    // The window kept on its monitor (keepOnMonitor): the finder, the
    // client area's offset from the monitor's corner and its size beyond
    // the monitor's when it was set, and a placement waiting for its turn.
    Platform::MonitorFinder monitorFinder = nullptr;
    int placeOffsetX = 0;
    int placeOffsetY = 0;
    int placeExtraWidth = 0;
    int placeExtraHeight = 0;
    bool placePending = false;
    double lastPlacement = -1.0e9;
};

PlatformState state;

// Integer division first, as the tick rate has always been taken; exact for
// the nanosecond and 10 MHz counters. A counter without a known rate (or one
// slower than a kilohertz) counts as milliseconds.
void takeClockRate()
{
    int64_t frequency = 0;
    if (!os::queryPerformanceFrequency(frequency))
        frequency = 0;
    state.ticksPerMillisecond = static_cast<double>(frequency / 1000 > 0 ? frequency / 1000 : 1);
}

void primaryScreenSize(int* width, int* height)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
    {
        *width = mode.w;
        *height = mode.h;
    }
    else
    {
        *width = 0;
        *height = 0;
    }
}

} // namespace

// [window] ---------------------------------------------------------------

namespace
{

// Pixel format and context attributes for one attempt: double buffered,
// 8 bits per colour channel (32-bit pixels), 24 depth, 8 stencil, an
// OpenGL 2.1 context.
void setGLAttributes(int samples)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples >= 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples >= 1 ? samples : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

// SDL chooses the pixel format (the GLX visual) when it makes an OpenGL
// window and fails when none matches, so a small hidden window is how a
// format is asked for.
SDL_Window* createProbeWindow()
{
    return SDL_CreateWindow("", 10, 10, 10, 10, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

bool pixelFormatExists(int samples)
{
    setGLAttributes(samples);
    SDL_Window* probe = createProbeWindow();
    if (probe == nullptr)
        return false;
    SDL_DestroyWindow(probe);
    return true;
}

// The framebuffer entry points come from the EXT extension when the driver
// offers framebuffer objects only through it.
void useFramebufferExtensionEntryPoints()
{
    if (GLEW_ARB_framebuffer_object || !GLEW_EXT_framebuffer_object)
        return;
    __glewBindFramebuffer = __glewBindFramebufferEXT;
    __glewBindRenderbuffer = __glewBindRenderbufferEXT;
    __glewCheckFramebufferStatus = __glewCheckFramebufferStatusEXT;
    __glewDeleteFramebuffers = __glewDeleteFramebuffersEXT;
    __glewDeleteRenderbuffers = __glewDeleteRenderbuffersEXT;
    __glewFramebufferRenderbuffer = __glewFramebufferRenderbufferEXT;
    __glewFramebufferTexture2D = __glewFramebufferTexture2DEXT;
    __glewGenFramebuffers = __glewGenFramebuffersEXT;
    __glewGenRenderbuffers = __glewGenRenderbuffersEXT;
    __glewGenerateMipmap = __glewGenerateMipmapEXT;
    __glewGetFramebufferAttachmentParameteriv = __glewGetFramebufferAttachmentParameterivEXT;
    __glewGetRenderbufferParameteriv = __glewGetRenderbufferParameterivEXT;
    __glewIsFramebuffer = __glewIsFramebufferEXT;
    __glewIsRenderbuffer = __glewIsRenderbufferEXT;
    __glewRenderbufferStorage = __glewRenderbufferStorageEXT;
}

void requireOpenGL21()
{
    const std::string shortfall = openGLShortfall(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The entry points the engine calls first, in case a driver names a
    // version it does not deliver.
    const bool entryPoints = glCreateShader != nullptr && glShaderSource != nullptr &&
                             glUseProgram != nullptr && glGenBuffers != nullptr &&
                             glVertexAttribPointer != nullptr;
    if (!shortfall.empty())
        failStartup("engine::initializeGL", shortfall);
    if (!entryPoints)
        failStartup(
            "engine::initializeGL",
            "This computer's graphics driver names OpenGL 2.1 but lacks its shader functions. drawdrill "
            "needs OpenGL 2.1 or later: install the graphics card maker's driver.");
}

void applySwapInterval()
{
    if (state.context == nullptr)
        return;
    if (SDL_GL_SetSwapInterval(state.vsync ? 1 : 0) != 0)
        state.vsync = false;
}

bool displayOffersMode(int width, int height)
{
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            break;
        // 32 bits per pixel: four bytes, whether or not the fourth is alpha.
        if (mode.w == width && mode.h == height && SDL_BYTESPERPIXEL(mode.format) == 4)
            return true;
    }
    return false;
}

} // namespace

// SDL's own words for its last failure, for the message that ends the
// program ("x11 not available", "Couldn't find matching GLX visual").
static const char* sdlReason()
{
    const char* reason = SDL_GetError();
    return reason != nullptr && reason[0] != '\0' ? reason : "no reason given";
}

SDL_Window* createWindow(WindowCreationParams& params)
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (params.fullscreen)
        flags |= SDL_WINDOW_BORDERLESS;
    else if (params.resizable)
        flags |= SDL_WINDOW_RESIZABLE;

    int width = params.right - params.left;
    int height = params.bottom - params.top;
    SDL_Window* window =
        SDL_CreateWindow(params.title.c_str(), params.left, params.top, width, height, flags);
    if (window == nullptr)
        ENGINE_ERROR("Failed to create window: %s.", sdlReason());

    // Centre in the screen area that starts at the configured corner (the
    // monitor the start-up code chose), counting the frame as part of the
    // window. Before the window is mapped the frame is usually unknown.
    int screenWidth = params.screenWidth;
    int screenHeight = params.screenHeight;
    if (screenWidth == 0 || screenHeight == 0)
    {
        int primaryWidth = 0;
        int primaryHeight = 0;
        primaryScreenSize(&primaryWidth, &primaryHeight);
        if (screenWidth == 0)
            screenWidth = primaryWidth;
        if (screenHeight == 0)
            screenHeight = primaryHeight;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    int outerLeft = params.left - left;
    int outerTop = params.top - top;
    int outerWidth = width + left + right;
    int outerHeight = height + top + bottom;
    int x = outerLeft + (screenWidth - outerWidth) / 2;
    int y = outerTop + (screenHeight - outerHeight) / 2;
    SDL_SetWindowPosition(window, x + left, y + top);
    return window;
}

// Called when the connection to the X server breaks (the server went away,
// the window was killed with its client). Xlib would end the process with
// exit() once its handler returns, and exit() runs static destructors while
// the GUI's textures and sounds are still held by process-wide objects whose
// caches may already be gone. Ending as an engine error leaves through the
// fatal path instead, with a message saying why.
void displayConnectionLost()
{
    ENGINE_ERROR("Lost the connection to the display.");
}

void initializeGL(WindowCreationParams& params)
{
    // The temporary window and context exist so that GLEW can load its
    // entry points before the real window is made.
    setGLAttributes(0);
    SDL_Window* temporaryWindow = createProbeWindow();
    if (temporaryWindow == nullptr)
        ENGINE_ERROR("Failed to choose a pixel format: %s.", sdlReason());
    SDL_GLContext temporaryContext = SDL_GL_CreateContext(temporaryWindow);
    if (temporaryContext == nullptr)
    {
        SDL_DestroyWindow(temporaryWindow);
        ENGINE_ERROR("Failed to create temporary context for initialization: %s.", sdlReason());
    }
    if (SDL_GL_MakeCurrent(temporaryWindow, temporaryContext) != 0)
    {
        SDL_GL_DeleteContext(temporaryContext);
        SDL_DestroyWindow(temporaryWindow);
        ENGINE_ERROR("Failed to set the pixel format: %s.", sdlReason());
    }

    // GLEW reports core entry points as missing on some drivers unless told
    // to load everything the driver exports.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
    {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(temporaryContext);
        SDL_DestroyWindow(temporaryWindow);
        ENGINE_ERROR("Failed to initialize GLEW.");
    }

    bool found = pixelFormatExists(params.samples);
    if (!found && params.samples >= 1)
    {
        ENGINE_WARN(
            "Failed to choose pixel format with WGL_SAMPLES_ARB == %d. Attempting to fallback to lower "
            "samples setting.",
            params.samples);
        while (params.samples > 0)
        {
            params.samples /= 2;
            if (pixelFormatExists(params.samples))
            {
                ENGINE_WARN("Found pixel format with WGL_SAMPLES_ARB == %d.", params.samples);
                found = true;
                break;
            }
        }
    }
    if (!found)
    {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(temporaryContext);
        SDL_DestroyWindow(temporaryWindow);
        ENGINE_ERROR("Failed to choose a pixel format: %s.", sdlReason());
    }

    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_DestroyWindow(temporaryWindow);
    setGLAttributes(params.samples);
    state.window = createWindow(params);

    state.context = SDL_GL_CreateContext(state.window);
    SDL_GL_DeleteContext(temporaryContext);
    if (state.context == nullptr)
        ENGINE_ERROR("Failed to create OpenGL context: %s.", sdlReason());
    if (SDL_GL_MakeCurrent(state.window, state.context) != 0)
        ENGINE_ERROR("Failed to make the window current: %s.", sdlReason());
    // A driver below 2.1 (Windows' own 1.1 driver, a remote desktop) makes
    // a context all the same, and the first shader call would go through a
    // null entry point; it is said plainly instead.
    requireOpenGL21();

    applySwapInterval();
    useFramebufferExtensionEntryPoints();
}

Platform::Platform(Game* game) : _game(game) {}

Platform::~Platform()
{
    if (state.context != nullptr)
    {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(state.context);
    }
    if (state.window != nullptr)
        SDL_DestroyWindow(state.window);
    if (state.videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    os::restoreStopSignals();
    state = PlatformState();
}

Platform* Platform::create(Game* game)
{
    state = PlatformState();
    takeClockRate();
    FileSystem::setResourcePath("./");

    WindowCreationParams params;
    Properties* config = game != nullptr ? game->gameConfig() : nullptr;
    Properties* window = config != nullptr ? config->findNamespace("window", true, true) : nullptr;

    // The window class must be known before the video subsystem starts.
    if (window != nullptr)
    {
        params.title = window->getText("title", "");
        params.className = window->getText("classname", params.className.c_str());
    }
    selectWindowSystem(params.className);
    // Closing the window is the game's decision, not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Windows: the window's size and position, the monitors' and the mouse's
    // all in physical pixels at any display scaling, as the manifest asks
    // for before SDL starts (these cover a start without it). The window
    // then covers its monitor pixel for pixel instead of being drawn at a
    // scaled size and stretched.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "0");
    // The monitor queries may have started the video already; this start
    // then only counts up, and the window opens on their connection.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        ENGINE_ERROR("Failed to register window class: %s.", sdlReason());
    state.videoStarted = true;

    int desktopWidth = 0;
    int desktopHeight = 0;
    primaryScreenSize(&desktopWidth, &desktopHeight);
    params.screenWidth = desktopWidth;
    params.screenHeight = desktopHeight;

    if (window != nullptr)
    {
        params.fullscreen = window->getFlag("fullscreen", false);
        params.borderless = window->getFlag("borderless", false);
        params.resizable = window->getFlag("resizable", false);
        params.samples = window->getInt("samples");
        params.screenWidth = window->getInt("screenWidth");
        params.screenHeight = window->getInt("screenHeight");
        params.left = window->getInt("x");
        params.top = window->getInt("y");
        bool hasWidth = window->hasKey("width");
        bool hasHeight = window->hasKey("height");
        if (hasWidth)
            params.right = params.left + window->getInt("width");
        if (hasHeight)
            params.bottom = params.top + window->getInt("height");
        if (!hasWidth && !hasHeight && params.fullscreen)
        {
            params.right = params.left + desktopWidth;
            params.bottom = params.top + desktopHeight;
        }
    }
    // The default size applies to a missing or zero width, not to a right
    // edge that happens to be 0: a 1920-wide window on a monitor left of the
    // primary one (x = -1920) keeps its width.
    if (params.right <= params.left)
        params.right = params.left + 1280;
    if (params.bottom <= params.top)
        params.bottom = params.top + 720;

    bool changeMode = params.fullscreen && !params.borderless;
    if (changeMode && !displayOffersMode(params.right - params.left, params.bottom - params.top))
    {
        params.right = params.left + 1280;
        params.bottom = params.top + 720;
    }
    int modeWidth = params.right - params.left;
    int modeHeight = params.bottom - params.top;
    if (changeMode && !displayOffersMode(modeWidth, modeHeight))
        ENGINE_ERROR("Failed to start game in full-screen mode with resolution %dx%d.", modeWidth,
                     modeHeight);

    initializeGL(params);
    nameWindow(state.window, params.className);
    // The driver is loaded now; keep it mapped until exit (see os/Libraries.h).
    os::keepLoadedLibraries();
    onWindowSystemLost(displayConnectionLost);

    if (changeMode)
    {
        SDL_DisplayMode mode = {0, modeWidth, modeHeight, 0, nullptr};
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode(0, &mode, &closest) == nullptr ||
            SDL_SetWindowDisplayMode(state.window, &closest) != 0 ||
            SDL_SetWindowFullscreen(state.window, SDL_WINDOW_FULLSCREEN) != 0)
            ENGINE_ERROR("Failed to start game in full-screen mode with resolution %dx%d.", modeWidth,
                         modeHeight);
    }

    SDL_ShowWindow(state.window);

    os::catchStopSignals();
    return new Platform(game);
}

// [events] ---------------------------------------------------------------

namespace
{

// The button and modifier flags Windows puts into a mouse message's first
// parameter (MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL, MK_MBUTTON,
// MK_XBUTTON1, MK_XBUTTON2).
uint32_t mouseKeyFlags()
{
    uint32_t flags = 0;
    if (state.buttonsHeld & SDL_BUTTON_LMASK)
        flags |= 0x0001;
    if (state.buttonsHeld & SDL_BUTTON_RMASK)
        flags |= 0x0002;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT)
        flags |= 0x0004;
    if (mod & KMOD_CTRL)
        flags |= 0x0008;
    if (state.buttonsHeld & SDL_BUTTON_MMASK)
        flags |= 0x0010;
    if (state.buttonsHeld & SDL_BUTTON_X1MASK)
        flags |= 0x0020;
    if (state.buttonsHeld & SDL_BUTTON_X2MASK)
        flags |= 0x0040;
    return flags;
}

// Holds the mouse while any button is down, so a release outside the window
// still arrives.
void updateCapture()
{
    bool wanted = state.buttonsHeld != 0;
    if (wanted == state.captured)
        return;
    SDL_CaptureMouse(wanted ? SDL_TRUE : SDL_FALSE);
    state.captured = wanted;
}

// What destroying the window does: the stop sequence, then the quit message.
void destroyWindow()
{
    if (state.game != nullptr)
        state.game->stopGame();
    if (!state.quitPosted)
    {
        state.quitPosted = true;
        state.quitCode = 0;
    }
    if (state.context != nullptr)
    {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(state.context);
        state.context = nullptr;
    }
    if (state.window != nullptr)
    {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
}

void closeRequested()
{
    if (state.closeEnabled)
        destroyWindow();
}

bool isShiftKey(unsigned int vk)
{
    return vk == 16 || vk == 160 || vk == 161;
}

void keyDown(Game* game, const SDL_KeyboardEvent& key)
{
    unsigned int vk =
        virtualKeyFromSdl(key.keysym.sym, key.keysym.scancode, (key.keysym.mod & KMOD_NUM) != 0);
    if (vk == 0)
        return;
    // The modifiers travel with the message as SDL recorded them for this
    // event, not as the keyboard stands when the message is handled.
    uint32_t param = keyMessageParam(key.keysym.scancode, key.repeat != 0, false) |
                     keyModifierBits((key.keysym.mod & KMOD_SHIFT) != 0, (key.keysym.mod & KMOD_CTRL) != 0);
    state.lastKeyParam = param;
    game->dispatchWindowMessage(WINDOW_MESSAGE_KEY_DOWN, vk, param);
    if (isShiftKey(vk))
        state.shiftDown = true;
    if (vk == 20 && key.repeat == 0)
        state.capsLock = !state.capsLock;
    game->dispatchKeyEvent(Keyboard::KEY_PRESS, keyCodeFromVirtualKey(vk, state.shiftDown != state.capsLock));

    // SDL sends no text for these; Windows turns them into characters.
    unsigned int character = controlCharacterForVirtualKey(vk);
    if (character != 0)
    {
        game->dispatchWindowMessage(WINDOW_MESSAGE_CHAR, character, param);
        game->dispatchKeyEvent(Keyboard::KEY_CHAR, static_cast<int>(character));
    }
}

void keyUp(Game* game, const SDL_KeyboardEvent& key)
{
    unsigned int vk =
        virtualKeyFromSdl(key.keysym.sym, key.keysym.scancode, (key.keysym.mod & KMOD_NUM) != 0);
    if (vk == 0)
        return;
    game->dispatchWindowMessage(
        WINDOW_MESSAGE_KEY_UP, vk,
        keyMessageParam(key.keysym.scancode, false, true) |
            keyModifierBits((key.keysym.mod & KMOD_SHIFT) != 0, (key.keysym.mod & KMOD_CTRL) != 0));
    if (isShiftKey(vk))
        state.shiftDown = false;
    game->dispatchKeyEvent(Keyboard::KEY_RELEASE,
                           keyCodeFromVirtualKey(vk, state.shiftDown != state.capsLock));
}

// One character message per UTF-16 code unit, as Windows sends them; a
// character outside the basic plane arrives as its two surrogates.
void textInput(Game* game, const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0)
    {
        uint32_t codePoint = 0;
        int extra = 0;
        if (*p < 0x80)
            codePoint = *p;
        else if ((*p & 0xE0) == 0xC0)
        {
            codePoint = *p & 0x1F;
            extra = 1;
        }
        else if ((*p & 0xF0) == 0xE0)
        {
            codePoint = *p & 0x0F;
            extra = 2;
        }
        else if ((*p & 0xF8) == 0xF0)
        {
            codePoint = *p & 0x07;
            extra = 3;
        }
        else
        {
            ++p;
            continue;
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (*p & 0x3F);
        }
        if (!valid || codePoint > 0x10FFFF)
            continue;

        uint32_t units[2] = {codePoint, 0};
        int count = 1;
        if (codePoint >= 0x10000)
        {
            uint32_t v = codePoint - 0x10000;
            units[0] = 0xD800 + (v >> 10);
            units[1] = 0xDC00 + (v & 0x3FF);
            count = 2;
        }
        for (int i = 0; i < count; ++i)
        {
            game->dispatchWindowMessage(WINDOW_MESSAGE_CHAR, units[i], state.lastKeyParam);
            game->dispatchKeyEvent(Keyboard::KEY_CHAR, static_cast<int>(units[i]));
        }
    }
}

uint32_t buttonMask(Uint8 button)
{
    return SDL_BUTTON(button);
}

void mouseButton(Game* game, const SDL_MouseButtonEvent& button, bool down)
{
    int x = button.x;
    int y = button.y;
    if (down)
        state.buttonsHeld |= buttonMask(button.button);
    else
        state.buttonsHeld &= ~buttonMask(button.button);

    switch (button.button)
    {
    case SDL_BUTTON_LEFT:
        if (down)
        {
            updateCapture();
            if (!game->dispatchMouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, x, y,
                                          static_cast<int>(mouseKeyFlags())))
                game->dispatchTouchEvent(Touch::TOUCH_PRESS, x, y, 0);
        }
        else
        {
            if (!game->dispatchMouseEvent(Mouse::MOUSE_RELEASE_LEFT_BUTTON, x, y,
                                          static_cast<int>(mouseKeyFlags())))
                game->dispatchTouchEvent(Touch::TOUCH_RELEASE, x, y, 0);
            updateCapture();
        }
        break;
    case SDL_BUTTON_RIGHT:
        updateCapture();
        game->dispatchMouseEvent(down ? Mouse::MOUSE_PRESS_RIGHT_BUTTON : Mouse::MOUSE_RELEASE_RIGHT_BUTTON,
                                 x, y, 0);
        updateCapture();
        break;
    case SDL_BUTTON_MIDDLE:
        updateCapture();
        game->dispatchMouseEvent(down ? Mouse::MOUSE_PRESS_MIDDLE_BUTTON : Mouse::MOUSE_RELEASE_MIDDLE_BUTTON,
                                 x, y, 0);
        updateCapture();
        break;
    default:
        updateCapture();
        break;
    }
}

bool isForOurWindow(Uint32 windowID)
{
    return state.window != nullptr && windowID == SDL_GetWindowID(state.window);
}

// Events after which the window may no longer cover its monitor.
void notePlacementEvent(const SDL_Event& event)
{
    if (state.monitorFinder == nullptr)
        return;
    if (event.type == SDL_DISPLAYEVENT ||
        (event.type == SDL_WINDOWEVENT && isForOurWindow(event.window.windowID) &&
         (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED)))
        state.placePending = true;
}

void handleEvent(const SDL_Event& event)
{
    notePlacementEvent(event);
    if (state.game == nullptr)
        state.game = Game::current();
    Game* game = state.game;
    // Until the first frame has run initialize the game sees nothing.
    if (game == nullptr || !game->isInitialized())
        return;

    switch (event.type)
    {
    case SDL_QUIT:
        closeRequested();
        break;
    case SDL_WINDOWEVENT:
        if (!isForOurWindow(event.window.windowID))
            break;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            game->dispatchResize(static_cast<unsigned int>(event.window.data1),
                                 static_cast<unsigned int>(event.window.data2));
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            closeRequested();
        break;
    case SDL_KEYDOWN:
        if (isForOurWindow(event.key.windowID))
            keyDown(game, event.key);
        break;
    case SDL_KEYUP:
        if (isForOurWindow(event.key.windowID))
            keyUp(game, event.key);
        break;
    case SDL_TEXTINPUT:
        if (isForOurWindow(event.text.windowID))
            textInput(game, event.text.text);
        break;
    case SDL_MOUSEMOTION:
        if (!isForOurWindow(event.motion.windowID))
            break;
        if (!game->dispatchMouseEvent(Mouse::MOUSE_MOVE, event.motion.x, event.motion.y,
                                      static_cast<int>(mouseKeyFlags())) &&
            (state.buttonsHeld & SDL_BUTTON_LMASK))
            game->dispatchTouchEvent(Touch::TOUCH_MOVE, event.motion.x, event.motion.y, 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (isForOurWindow(event.button.windowID))
            mouseButton(game, event.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
    {
        if (!isForOurWindow(event.wheel.windowID) || event.wheel.y == 0)
            break;
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        game->dispatchMouseEvent(Mouse::MOUSE_WHEEL, event.wheel.mouseX, event.wheel.mouseY, notches);
        break;
    }
    default:
        break;
    }
}

} // namespace

// [placement] ------------------------------------------------------------

namespace
{

// The client area's rectangle in desktop pixels.
bool clientRectangle(SDL_Rect& rect)
{
    if (state.window == nullptr)
        return false;
    SDL_GetWindowPosition(state.window, &rect.x, &rect.y);
    SDL_GetWindowSize(state.window, &rect.w, &rect.h);
    return true;
}

// Puts the window back over its monitor when it is not there.
void placeOnMonitor()
{
    int x = 0, y = 0, width = 0, height = 0;
    SDL_Rect now;
    if (state.monitorFinder == nullptr || !clientRectangle(now) ||
        !state.monitorFinder(x, y, width, height) || width <= 0 || height <= 0)
        return;
    const SDL_Rect wanted = {x + state.placeOffsetX, y + state.placeOffsetY, width + state.placeExtraWidth,
                             height + state.placeExtraHeight};
    if (SDL_GetWindowFlags(state.window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(state.window);
    if (now.w != wanted.w || now.h != wanted.h)
        SDL_SetWindowSize(state.window, wanted.w, wanted.h);
    if (now.x != wanted.x || now.y != wanted.y)
        SDL_SetWindowPosition(state.window, wanted.x, wanted.y);
}

// At most a few times a second: a system that insists on another place
// is not fought with every turn of the loop.
void placeWhenDue()
{
    if (state.monitorFinder == nullptr)
        return;
    if (engine::takeDisplayChange())
        state.placePending = true;
    if (!state.placePending)
        return;
    const double now = Platform::clockMillis();
    if (now - state.lastPlacement < 250.0)
        return;
    state.placePending = false;
    state.lastPlacement = now;
    placeOnMonitor();
}

} // namespace

void Platform::keepOnMonitor(MonitorFinder monitor)
{
    state.monitorFinder = monitor;
    state.placePending = false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_Rect now;
    if (monitor == nullptr || !clientRectangle(now) || !monitor(x, y, width, height))
    {
        if (state.window != nullptr)
            SDL_SetWindowAlwaysOnTop(state.window, SDL_FALSE);
        state.monitorFinder = nullptr;
        return;
    }
    state.placeOffsetX = now.x - x;
    state.placeOffsetY = now.y - y;
    state.placeExtraWidth = now.w - width;
    state.placeExtraHeight = now.h - height;
    // A window that covers a monitor and stays on top is what the system
    // treats as that monitor's full-screen window: the taskbar goes below.
    SDL_SetWindowAlwaysOnTop(state.window, SDL_TRUE);
    engine::watchDisplayChanges(state.window);
    engine::takeDisplayChange();
}

// [loop] -----------------------------------------------------------------

int Platform::messageLoop()
{
    Game* game = _game;
    if (game == nullptr)
        return 0;
    takeClockRate();
    state.startTime = 0.0;
    state.startTime = clockMillis();

    swapBuffers();
    if (game->getState() != Game::RUNNING)
        game->startGame();

    for (;;)
    {
        if (os::stopRequested())
        {
            os::clearStopRequest();
            if (state.game == nullptr)
                state.game = game;
            destroyWindow();
        }

        SDL_Event event;
        if (state.quitPosted)
        {
            state.quitPosted = false;
            game->stopGame();
            return state.quitCode;
        }
        else if (SDL_PollEvent(&event))
        {
            handleEvent(event);
        }
        else
        {
            placeWhenDue();
            game->advanceFrame();
            swapBuffers();
            game->dispatchFramePresented();
        }

        if (game->getState() == Game::UNINITIALIZED)
            return 0;
    }
}

double Platform::clockMillis()
{
    int64_t counter = 0;
    os::queryPerformanceCounter(counter);
    return static_cast<double>(counter) / state.ticksPerMillisecond - state.startTime;
}

unsigned int Platform::clientWidth()
{
    if (state.window == nullptr)
        return 0;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(state.window, &width, &height);
    return width > 0 ? static_cast<unsigned int>(width) : 0;
}

unsigned int Platform::clientHeight()
{
    if (state.window == nullptr)
        return 0;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(state.window, &width, &height);
    return height > 0 ? static_cast<unsigned int>(height) : 0;
}

void Platform::setVerticalSync(bool enable)
{
    state.vsync = enable;
    applySwapInterval();
}

bool Platform::isVerticalSync()
{
    return state.vsync;
}

void Platform::showPointer(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    state.cursorVisible = visible;
}

bool Platform::isPointerVisible()
{
    return state.cursorVisible;
}

void Platform::setCloseEnabled(bool enabled)
{
    state.closeEnabled = enabled;
}

bool Platform::isCloseEnabled()
{
    return state.closeEnabled;
}

SDL_Window* Platform::window()
{
    return state.window;
}

void Platform::swapBuffers()
{
    if (state.window != nullptr && state.context != nullptr)
        SDL_GL_SwapWindow(state.window);
}

} // namespace engine
