#include "tests/support/PlatformHarness.h"

#include "framework/Platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#if defined(__SANITIZE_ADDRESS__)
#define DRAWDRILL_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAWDRILL_HAS_LSAN 1
#endif
#endif
#if defined(DRAWDRILL_HAS_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace testsupport
{

TempWorkingDir::TempWorkingDir()
{
    namespace fs = std::filesystem;
    std::random_device random;
    fs::path base = fs::temp_directory_path() / ("drawdrill-platform-" + std::to_string(random()));
    fs::create_directories(base);
    _path = base.string();
    _previous = fs::current_path().string();
    fs::current_path(base);
}

TempWorkingDir::~TempWorkingDir()
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::current_path(_previous, error);
    fs::remove_all(_path, error);
}

void TempWorkingDir::write(const std::string& name, const std::string& text) const
{
    std::ofstream out(_path + "/" + name, std::ios::binary);
    out << text;
}

int ScriptedGame::count(GameCall::Kind kind) const
{
    int n = 0;
    for (const GameCall& call : calls)
        if (call.kind == kind)
            ++n;
    return n;
}

std::vector<GameCall> ScriptedGame::since(size_t from, std::initializer_list<GameCall::Kind> kinds) const
{
    return range(from, calls.size(), kinds);
}

std::vector<GameCall> ScriptedGame::range(size_t from, size_t to,
                                          std::initializer_list<GameCall::Kind> kinds) const
{
    std::vector<GameCall> result;
    for (size_t i = from; i < to && i < calls.size(); ++i)
        for (GameCall::Kind kind : kinds)
            if (calls[i].kind == kind)
            {
                result.push_back(calls[i]);
                break;
            }
    return result;
}

void ScriptedGame::windowMessageEvent(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    calls.push_back({GameCall::WINDOW_MESSAGE, message, wParam, lParam, 0, 0.0f});
}

void ScriptedGame::keyEvent(engine::Keyboard::KeyEvent evt, int key)
{
    calls.push_back({GameCall::KEY, evt, key, 0, 0, 0.0f});
}

void ScriptedGame::touchEvent(engine::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    calls.push_back({GameCall::TOUCH, evt, x, y, contactIndex, 0.0f});
}

bool ScriptedGame::mouseEvent(engine::Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    calls.push_back({GameCall::MOUSE, evt, x, y, wheelDelta, 0.0f});
    return consumeMouse;
}

void ScriptedGame::resizeEvent(unsigned int width, unsigned int height)
{
    calls.push_back({GameCall::RESIZE, width, height, 0, 0, 0.0f});
}

void ScriptedGame::initialize()
{
    calls.push_back({GameCall::INITIALIZE, 0, 0, 0, 0, 0.0f});
    if (onInitialize)
        onInitialize(*this);
}

void ScriptedGame::finalize()
{
    calls.push_back({GameCall::FINALIZE, 0, 0, 0, 0, 0.0f});
}

void ScriptedGame::update(float elapsedTime)
{
    ++frames;
    calls.push_back({GameCall::UPDATE, frames, 0, 0, 0, elapsedTime});
    if (onUpdate)
        onUpdate(*this, frames, elapsedTime);
}

void ScriptedGame::render(float elapsedTime)
{
    calls.push_back({GameCall::RENDER, frames, 0, 0, 0, elapsedTime});
    if (onRender)
        onRender(*this, frames);
}

void ScriptedGame::framePresented()
{
    presented.emplace_back(frames, calls.size());
    if (onPresented)
        onPresented(*this, frames);
}

namespace
{
// The OpenGL driver and its helpers are unloaded when the window system
// connection closes; leaks they keep would then be reported from unknown
// modules, which no suppression can name. Pinning every library loaded so
// far keeps them mapped until exit.
int pinLibrary(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
} // namespace

void ignoreLeaksFromHere()
{
#if defined(DRAWDRILL_HAS_LSAN)
    __lsan_disable();
#endif
}

void pinLoadedLibraries()
{
    dl_iterate_phdr(pinLibrary, nullptr);
}

int runGame(ScriptedGame& game, const std::function<void()>& beforeLoop)
{
    engine::Platform* platform = engine::Platform::create(&game);
    pinLoadedLibraries();
    if (beforeLoop)
        beforeLoop();
    int result = platform->messageLoop();
    delete platform;
    return result;
}

namespace
{
bool windowHandles(Display** display, Window* window)
{
    SDL_Window* sdlWindow = engine::Platform::window();
    if (sdlWindow == nullptr)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *window = info.info.x11.window;
    return true;
}
} // namespace

XWindowInfo xWindowInfo()
{
    XWindowInfo result;
    Display* display = nullptr;
    Window window = 0;
    if (!windowHandles(&display, &window))
        return result;
    result.id = window;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes))
    {
        result.width = attributes.width;
        result.height = attributes.height;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &result.x, &result.y,
                              &child);
    }
    XClassHint hint;
    if (XGetClassHint(display, window, &hint))
    {
        result.resName = hint.res_name != nullptr ? hint.res_name : "";
        result.resClass = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return result;
}

bool sendCloseRequest()
{
    Display* display = nullptr;
    Window window = 0;
    if (!windowHandles(&display, &window))
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return true;
}

void runSteps(ScriptedGame& game, std::vector<Step> steps, StepResult* result)
{
    struct Progress
    {
        size_t index = 0;
        bool started = false;
        double startTime = 0.0;
        size_t eventsSeen = 0;
        double quietSince = 0.0;
    };
    auto progress = std::make_shared<Progress>();
    auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
    result->timedOut.clear();
    result->startIndex.assign(shared->size(), 0);
    game.onUpdate = [progress, shared, result](ScriptedGame& g, int, float)
    {
        while (progress->index < shared->size())
        {
            Step& step = (*shared)[progress->index];
            if (!progress->started)
            {
                progress->started = true;
                progress->startTime = engine::Game::gameTime();
                result->startIndex[progress->index] = g.calls.size();
                progress->eventsSeen = 0;
                progress->quietSince = progress->startTime;
                if (step.action)
                    step.action();
                // Let the events the action caused arrive first.
                if (step.done || step.settle)
                    return;
            }
            bool held = !step.done || step.done();
            if (held && step.settle)
            {
                size_t events = 0;
                for (size_t i = result->startIndex[progress->index]; i < g.calls.size(); ++i)
                    if (g.calls[i].kind != GameCall::UPDATE && g.calls[i].kind != GameCall::RENDER)
                        ++events;
                double now = engine::Game::gameTime();
                if (events != progress->eventsSeen)
                {
                    progress->eventsSeen = events;
                    progress->quietSince = now;
                }
                held = events > 0 && now - progress->quietSince >= 150.0;
            }
            if (!held && engine::Game::gameTime() - progress->startTime < step.timeoutMs)
                return;
            if (!held)
                result->timedOut.push_back(progress->index);
            ++progress->index;
            progress->started = false;
        }
        g.requestQuit();
    };
}

} // namespace testsupport
