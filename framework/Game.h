#pragma once
// The engine's application base class. The application derives from it and
// overrides the hooks; Game owns the game configuration ("game.config"), the
// audio controller and the audio listener, runs the start-up and stop
// sequences, turns the platform's idle loop into frames with an elapsed time
// in milliseconds and passes input from the platform layer to the hooks.
// There is exactly one Game per process (Game::current). It makes no window:
// Platform does that and drives it.

#include "framework/FloatRect.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/Touch.h"
#include "framework/Vector4.h"

#include <cstdint>

namespace engine
{

class AudioController;
class AudioListener;
class Gamepad;
class Properties;

class Game
{
public:
    enum State
    {
        UNINITIALIZED = 0,
        RUNNING = 1
    };

    // The OpenGL buffer bits that clearBuffers takes.
    enum ClearFlags
    {
        CLEAR_COLOR = 0x4000,
        CLEAR_DEPTH = 0x100,
        CLEAR_STENCIL = 0x400,
        CLEAR_COLOR_DEPTH = CLEAR_COLOR | CLEAR_DEPTH,
        CLEAR_COLOR_STENCIL = CLEAR_COLOR | CLEAR_STENCIL,
        CLEAR_DEPTH_STENCIL = CLEAR_DEPTH | CLEAR_STENCIL,
        CLEAR_COLOR_DEPTH_STENCIL = CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL
    };

    // The OpenGL calls the game makes for clears and the viewport. They go
    // through this table so that a test can count them while real OpenGL
    // still does the work; nothing else should replace them.
    struct GraphicsCalls
    {
        void (*clearColor)(float red, float green, float blue, float alpha);
        void (*clearDepth)(double depth);
        void (*clearStencil)(int stencil);
        void (*clear)(unsigned int mask);
        void (*viewport)(int x, int y, int width, int height);
    };
    static GraphicsCalls& graphicsCalls();

    Game();

    // The hooks, declared in their fixed slot order.
    virtual ~Game();                                                                         // 0
    virtual void windowMessageEvent(uint32_t message, uint32_t wParam, uint32_t lParam);     // 1
    virtual void dropFilesEvent(void* drop);                                                 // 2
    virtual void keyEvent(Keyboard::KeyEvent evt, int key);                                  // 3
    virtual void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex); // 4
    virtual bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);            // 5
    virtual void resizeEvent(unsigned int width, unsigned int height);                       // 6
    virtual void gestureSwipeEvent(int x, int y, int direction);                             // 7
    virtual void gesturePinchEvent(int x, int y, float scale);                               // 8
    virtual void gestureLongTapEvent(int x, int y, float duration);                          // 9
    virtual void gestureTapEvent(int x, int y);                                              // 10
    virtual void gestureDragEvent(int x, int y);                                             // 11
    virtual void gestureDropEvent(int x, int y);                                             // 12
    virtual void gamepadEvent(int evt, Gamepad* gamepad);                                    // 13

protected:
    virtual void initialize();              // 14
    virtual void finalize();                // 15
    virtual void update(float elapsedTime); // 16
    virtual void render(float elapsedTime); // 17
    // After the frame render() drew was handed to the display (the buffers
    // swapped): the moment what it shows is on its way to the screen.
    virtual void framePresented(); // 18

public:
    // The one game, or nullptr when none exists.
    static Game* current();

    // Start-up sequence; 0, or -1 when the game is already running.
    int startGame();
    // One frame: initialize on the first call, then update, audio, render.
    void advanceFrame();
    // Stops the frame loop after this round; no stop sequence, no finalize.
    void requestQuit();
    // The full stop sequence; does nothing when the game is not running.
    void stopGame();

    State getState() const { return _state; }
    bool isInitialized() const { return _initialized; }

    // The configuration, read from "game.config" on the first call (an empty
    // tree when the file is missing). Owned by the game.
    Properties* gameConfig();

    unsigned int windowWidth() const { return _width; }
    unsigned int windowHeight() const { return _height; }

    void setViewRect(const FloatRect& viewport);
    const FloatRect& viewRect() const { return _viewport; }

    // Clears the buffers named by flags (ClearFlags); the clear values are
    // handed to OpenGL only when they differ from the ones last set.
    void clearBuffers(unsigned int flags, const Vector4& color, float depth, int stencil);

    // Created on the first call, deleted by the stop sequence.
    AudioListener* audioListener();
    // The controller between start-up and stop; nullptr otherwise.
    AudioController* audioController() const { return _audioController; }

    // Milliseconds since the message loop started.
    static double gameTime();

    static void setVerticalSync(bool enable);
    static bool isVerticalSync();

    // Input entry points, called by the platform layer.
    void dispatchKeyEvent(Keyboard::KeyEvent evt, int key);
    bool dispatchMouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);
    void dispatchTouchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);
    void dispatchResize(unsigned int width, unsigned int height);
    // The platform's loop, right after it swapped the buffers of a frame.
    void dispatchFramePresented();
    void dispatchWindowMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
    void dispatchGamepadEvent(int evt, Gamepad* gamepad);

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

private:
    // The audio controller, listener, default frame buffer and default
    // render state: made by startGame, released by stopGame or the destructor.
    void releaseStartupParts();

    bool _initialized = false;
    State _state = UNINITIALIZED;
    unsigned int _width = 0;
    unsigned int _height = 0;
    FloatRect _viewport;
    Vector4 _clearColor = Vector4::zero();
    float _clearDepth = 1.0f;
    int _clearStencil = 0;
    bool _defaultsCreated = false;
    Properties* _properties = nullptr;
    AudioController* _audioController = nullptr;
    AudioListener* _audioListener = nullptr;
    bool _frameTimeStarted = false;
    double _lastFrameTime = 0.0;
};

} // namespace engine
