#pragma once
// Running a real game through the real platform layer in a test: a temporary
// working folder with its own "game.config", a Game subclass that records
// every hook call and runs a per-frame script, and helpers that look at the
// window from the X server's side. Pair with testsupport::Xvfb for input.

#include "framework/Game.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport
{

// A fresh folder made the working directory for the test's lifetime; the
// previous working directory comes back afterwards.
class TempWorkingDir
{
public:
    TempWorkingDir();
    ~TempWorkingDir();
    const std::string& path() const { return _path; }
    // Writes a file relative to the folder.
    void write(const std::string& name, const std::string& text) const;

    TempWorkingDir(const TempWorkingDir&) = delete;
    TempWorkingDir& operator=(const TempWorkingDir&) = delete;

private:
    std::string _path;
    std::string _previous;
};

// One recorded hook call.
struct GameCall
{
    enum Kind
    {
        INITIALIZE,
        FINALIZE,
        UPDATE,
        RENDER,
        WINDOW_MESSAGE,
        KEY,
        MOUSE,
        TOUCH,
        RESIZE
    };
    Kind kind;
    // WINDOW_MESSAGE: message, wParam, lParam. KEY: event kind, key.
    // MOUSE/TOUCH: event kind, x, y, wheel delta or contact. RESIZE: w, h.
    int64_t a = 0, b = 0, c = 0, d = 0;
    float elapsed = 0.0f;
};

class ScriptedGame : public engine::Game
{
public:
    // Called at the start of every update with the frame number (1 for the
    // first frame) and the elapsed milliseconds.
    std::function<void(ScriptedGame&, int frame, float elapsed)> onUpdate;
    // Called at the end of initialize.
    std::function<void(ScriptedGame&)> onInitialize;
    // Called at the end of every render; may call requestQuit.
    std::function<void(ScriptedGame&, int frame)> onRender;
    // Called when the platform reports the frame presented.
    std::function<void(ScriptedGame&, int frame)> onPresented;
    // What mouseEvent returns.
    bool consumeMouse = false;

    std::vector<GameCall> calls;
    int frames = 0;
    // Each frame reported presented: its number and calls.size() then (kept
    // apart from calls, which the input tests read as a list of events).
    std::vector<std::pair<int, size_t>> presented;

    int count(GameCall::Kind kind) const;
    // The calls of these kinds after index from, in order.
    std::vector<GameCall> since(size_t from, std::initializer_list<GameCall::Kind> kinds) const;
    // The same, for the calls with index in [from, to).
    std::vector<GameCall> range(size_t from, size_t to, std::initializer_list<GameCall::Kind> kinds) const;

    using engine::Game::finalize;

protected:
    void windowMessageEvent(uint32_t message, uint32_t wParam, uint32_t lParam) override;
    void keyEvent(engine::Keyboard::KeyEvent evt, int key) override;
    void touchEvent(engine::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    bool mouseEvent(engine::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;
    void resizeEvent(unsigned int width, unsigned int height) override;
    void initialize() override;
    void finalize() override;
    void update(float elapsedTime) override;
    void render(float elapsedTime) override;
    void framePresented() override;
};

// For the child of a death test that ends through a fatal error: what it
// allocates from here on is not reported as leaked at its exit.
void ignoreLeaksFromHere();

// Keeps every library loaded so far mapped until exit (see runGame).
void pinLoadedLibraries();

// Platform::create, messageLoop, delete; returns the loop's result.
// beforeLoop runs between create and the loop, with the window shown.
int runGame(ScriptedGame& game, const std::function<void()>& beforeLoop = nullptr);

// The game window as the X server sees it; all zero without a window.
struct XWindowInfo
{
    unsigned long id = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
    std::string resName, resClass;
};
XWindowInfo xWindowInfo();

// Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
bool sendCloseRequest();

// A script of steps run from the game's update, one after another: a step's
// action runs once, then frames go on until its condition holds (or its time
// runs out, which is recorded); after the last step the game quits.
struct Step
{
    std::function<void()> action;
    // nullptr: done at once (unless settle is set).
    std::function<bool()> done;
    // Done once events (not frames) have arrived since the action and none
    // came for a while: for input whose events cannot be counted ahead.
    bool settle = false;
    double timeoutMs = 3000.0;
};
struct StepResult
{
    // Indices of the steps whose condition never held.
    std::vector<size_t> timedOut;
    // calls.size() when each step's action ran.
    std::vector<size_t> startIndex;
};
void runSteps(ScriptedGame& game, std::vector<Step> steps, StepResult* result);

} // namespace testsupport
