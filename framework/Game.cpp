#include "framework/Game.h"

#include "framework/AudioController.h"
#include "framework/AudioListener.h"
#include "framework/FileSystem.h"
#include "framework/FrameBuffer.h"
#include "framework/Platform.h"
#include "framework/Properties.h"
#include "framework/RenderState.h"

#include <GL/glew.h>

namespace engine
{

namespace
{
// Not owned: the one game registers itself for the engine's free functions.
Game* currentGame = nullptr;

// The shipped entry points; GL 1.1 functions, so they need no loaded context
// to be named, only to be called.
Game::GraphicsCalls defaultGraphicsCalls()
{
    Game::GraphicsCalls calls;
    calls.clearColor = [](float r, float g, float b, float a) { glClearColor(r, g, b, a); };
    calls.clearDepth = [](double depth) { glClearDepth(depth); };
    calls.clearStencil = [](int stencil) { glClearStencil(stencil); };
    calls.clear = [](unsigned int mask) { glClear(mask); };
    calls.viewport = [](int x, int y, int width, int height) { glViewport(x, y, width, height); };
    return calls;
}
} // namespace

Game::GraphicsCalls& Game::graphicsCalls()
{
    static GraphicsCalls calls = defaultGraphicsCalls();
    return calls;
}

Game::Game()
{
    currentGame = this;
}

Game::~Game()
{
    // The quit path (requestQuit) skips the stop sequence, so whatever the
    // start-up made is still here; release it without calling finalize.
    releaseStartupParts();
    delete _properties;
    _properties = nullptr;
    if (currentGame == this)
        currentGame = nullptr;
}

void Game::windowMessageEvent(uint32_t, uint32_t, uint32_t) {}
void Game::dropFilesEvent(void*) {}
void Game::keyEvent(Keyboard::KeyEvent, int) {}
void Game::touchEvent(Touch::TouchEvent, int, int, unsigned int) {}
bool Game::mouseEvent(Mouse::MouseEvent, int, int, int)
{
    return false;
}
void Game::resizeEvent(unsigned int, unsigned int) {}
void Game::gestureSwipeEvent(int, int, int) {}
void Game::gesturePinchEvent(int, int, float) {}
void Game::gestureLongTapEvent(int, int, float) {}
void Game::gestureTapEvent(int, int) {}
void Game::gestureDragEvent(int, int) {}
void Game::gestureDropEvent(int, int) {}
void Game::gamepadEvent(int, Gamepad*) {}
void Game::initialize() {}
void Game::finalize() {}
void Game::update(float) {}
void Game::render(float) {}
void Game::framePresented() {}

Game* Game::current()
{
    return currentGame;
}

Properties* Game::gameConfig()
{
    if (_properties != nullptr)
        return _properties;

    if (FileSystem::pathExists("game.config"))
    {
        _properties = Properties::create("game.config");
        if (_properties != nullptr)
        {
            Properties* aliases = _properties->findNamespace("aliases", true, true);
            if (aliases != nullptr)
                FileSystem::registerAliases(aliases);
        }
    }
    // A file that exists but cannot be opened was reported by the reader;
    // the game goes on with an empty tree as it would without the file.
    if (_properties == nullptr)
        _properties = new Properties();
    return _properties;
}

int Game::startGame()
{
    if (_state != UNINITIALIZED)
        return -1;

    gameConfig();
    _width = Platform::clientWidth();
    _height = Platform::clientHeight();

    setViewRect(FloatRect(0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height)));
    RenderState::createDefaultState();
    FrameBuffer::createDefault();
    _defaultsCreated = true;

    _audioController = new AudioController();
    _audioController->initialize();

    _state = RUNNING;
    return 0;
}

void Game::advanceFrame()
{
    if (!_initialized)
    {
        initialize();
        _initialized = true;
        // Same path as a window resize; with the stored size it only keeps
        // the order engine forms would rely on, it never calls resizeEvent.
        dispatchResize(_width, _height);
    }

    if (!_frameTimeStarted)
    {
        _lastFrameTime = gameTime();
        _frameTimeStarted = true;
    }
    double frameTime = gameTime();

    if (_state != RUNNING)
        return;

    // Unclamped on purpose: after a stall the game sees the whole gap once.
    float elapsed = static_cast<float>(frameTime - _lastFrameTime);
    _lastFrameTime = frameTime;

    update(elapsed);
    if (_audioController != nullptr)
        _audioController->update(elapsed);
    render(elapsed);
}

void Game::requestQuit()
{
    _state = UNINITIALIZED;
}

void Game::stopGame()
{
    if (_state == UNINITIALIZED)
        return;

    finalize();
    releaseStartupParts();
    delete _properties;
    _properties = nullptr;
    _state = UNINITIALIZED;
}

void Game::releaseStartupParts()
{
    if (_audioController != nullptr)
    {
        _audioController->terminate();
        delete _audioController;
        _audioController = nullptr;
    }
    delete _audioListener;
    _audioListener = nullptr;
    if (_defaultsCreated)
    {
        FrameBuffer::releaseDefault();
        RenderState::releaseDefaultState();
        _defaultsCreated = false;
    }
}

void Game::setViewRect(const FloatRect& viewport)
{
    _viewport = viewport;
    // Truncation toward zero, as a cast does.
    graphicsCalls().viewport(static_cast<int>(viewport.x), static_cast<int>(viewport.y),
                             static_cast<int>(viewport.width), static_cast<int>(viewport.height));
}

void Game::clearBuffers(unsigned int flags, const Vector4& color, float depth, int stencil)
{
    GraphicsCalls& gl = graphicsCalls();
    unsigned int bits = 0;
    if (flags & CLEAR_COLOR)
    {
        if (color != _clearColor)
        {
            gl.clearColor(color.x, color.y, color.z, color.w);
            _clearColor = color;
        }
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & CLEAR_DEPTH)
    {
        if (depth != _clearDepth)
        {
            gl.clearDepth(depth);
            _clearDepth = depth;
        }
        // The last draw may have turned depth writes off, which would make
        // the clear miss the depth buffer.
        RenderState::enableDepthWrites();
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & CLEAR_STENCIL)
    {
        if (stencil != _clearStencil)
        {
            gl.clearStencil(stencil);
            _clearStencil = stencil;
        }
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gl.clear(bits);
}

AudioListener* Game::audioListener()
{
    if (_audioListener == nullptr)
        _audioListener = new AudioListener();
    return _audioListener;
}

double Game::gameTime()
{
    return Platform::clockMillis();
}

void Game::setVerticalSync(bool enable)
{
    Platform::setVerticalSync(enable);
}

bool Game::isVerticalSync()
{
    return Platform::isVerticalSync();
}

void Game::dispatchKeyEvent(Keyboard::KeyEvent evt, int key)
{
    keyEvent(evt, key);
}

bool Game::dispatchMouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    return mouseEvent(evt, x, y, wheelDelta);
}

void Game::dispatchTouchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    touchEvent(evt, x, y, contactIndex);
}

void Game::dispatchResize(unsigned int width, unsigned int height)
{
    if (width == _width && height == _height)
        return;
    _width = width;
    _height = height;
    resizeEvent(width, height);
}

void Game::dispatchFramePresented()
{
    if (_state == RUNNING)
        framePresented();
}

void Game::dispatchWindowMessage(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    windowMessageEvent(message, wParam, lParam);
}

void Game::dispatchGamepadEvent(int evt, Gamepad* gamepad)
{
    gamepadEvent(evt, gamepad);
}

} // namespace engine
