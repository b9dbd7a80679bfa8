#include "drill/Display.h"

#include "framework/DepthStencilTarget.h"
#include "framework/FrameBuffer.h"
#include "framework/Game.h"
#include "framework/PlatformDesktop.h"
#include "framework/RenderTarget.h"
#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "framework/Vector4.h"
#include "log/Log.h"

#include <GL/glew.h>

#include <new>

namespace
{

const char* const kCanvasId = "ScreenShot";

// The framework's viewport; without a game (tools, tests) the driver's.
engine::FloatRect currentViewport()
{
    if (engine::Game* game = engine::Game::current())
        return game->viewRect();
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return engine::FloatRect(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

void setViewport(const engine::FloatRect& rect)
{
    if (engine::Game* game = engine::Game::current())
        game->setViewRect(rect);
    else
        glViewport(int(rect.x), int(rect.y), int(rect.width), int(rect.height));
}

} // namespace

std::shared_ptr<Display> Display::create(int windowWidth, int windowHeight)
{
    std::shared_ptr<Display> display(new (std::nothrow) Display());
    if (!display)
        return nullptr;
    display->windowWidth_ = windowWidth;
    display->windowHeight_ = windowHeight;

    // A failure here is reported and lived with: the drill still runs, the
    // screen saver may just come on during a long pause.
    bool active = false;
    std::uint32_t error = 0;
    if (engine::getScreenSaverActive(&active, &error))
    {
        display->savedScreenSaverActive_ = active;
        display->screenSaverSaved_ = true;
        if (!engine::setScreenSaverActive(false, &error))
            logError("Unable to disable screen saver (%08X)", error);
    }
    else
    {
        logError("Unable to get screen saver statuc (%08X)", error);
    }

    display->frameBuffer_ = engine::FrameBuffer::create(kCanvasId, CanvasWidth, CanvasHeight);
    if (display->frameBuffer_ == nullptr)
    {
        logError("Unable to create frame buffer");
        return nullptr;
    }
    engine::DepthStencilTarget* depth = engine::DepthStencilTarget::create(
        kCanvasId, engine::DepthStencilTarget::DEPTH, CanvasWidth, CanvasHeight);
    if (depth == nullptr)
    {
        logError("Unable to create depth stencil buffer");
        return nullptr;
    }
    display->frameBuffer_->setDepthStencilTarget(depth);
    depth->drop();

    display->savedViewport_ = currentViewport();
    // A framework that has not set a viewport yet draws to the whole window.
    if (display->savedViewport_.width <= 0.0f || display->savedViewport_.height <= 0.0f)
        display->savedViewport_ = engine::FloatRect(0.0f, 0.0f, float(windowWidth), float(windowHeight));
    setViewport(engine::FloatRect(0.0f, 0.0f, float(display->frameBuffer_->bufferWidth()),
                                  float(display->frameBuffer_->bufferHeight())));
    return display;
}

Display::~Display()
{
    // Only a setting that was read is put back: when reading failed the
    // screen saver was never touched, and writing a guess would switch it
    // off for good.
    if (screenSaverSaved_)
    {
        std::uint32_t error = 0;
        engine::setScreenSaverActive(savedScreenSaverActive_, &error);
    }
    if (presentBatch_ != nullptr)
        presentBatch_->drop();
    if (frameBuffer_ != nullptr)
        frameBuffer_->drop();
}

void Display::setWindowSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    if (width == windowWidth_ && height == windowHeight_ && savedViewport_.width == float(width) &&
        savedViewport_.height == float(height))
        return;
    windowWidth_ = width;
    windowHeight_ = height;
    savedViewport_ = engine::FloatRect(0.0f, 0.0f, float(width), float(height));
    if (presentBatch_ != nullptr)
    {
        presentBatch_->drop();
        presentBatch_ = nullptr;
    }
}

void Display::bind()
{
    setViewport(engine::FloatRect(0.0f, 0.0f, float(frameBuffer_->bufferWidth()),
                                  float(frameBuffer_->bufferHeight())));
    previousFrameBuffer_ = frameBuffer_->bind();
}

void clearColorAndDepth()
{
    if (engine::Game* game = engine::Game::current())
    {
        game->clearBuffers(engine::Game::CLEAR_COLOR_DEPTH_STENCIL, engine::Vector4::zero(), 1.0f, 0);
    }
    else
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
}

void Display::present()
{
    if (previousFrameBuffer_ != nullptr)
        previousFrameBuffer_->bind();
    else
        engine::FrameBuffer::bindDefault();

    // Follow a window that changed size since the last frame, so the whole
    // canvas stays on screen instead of a stretched corner of it.
    if (engine::Game* game = engine::Game::current())
    {
        int w = int(game->windowWidth()), h = int(game->windowHeight());
        if (w > 0 && h > 0 && (w != windowWidth_ || h != windowHeight_))
            setWindowSize(w, h);
    }
    setViewport(savedViewport_);

    clearColorAndDepth();

    if (presentBatch_ == nullptr)
    {
        engine::RenderTarget* target = frameBuffer_->renderTargetAt(0);
        if (target == nullptr || target->colorTexture() == nullptr)
            return;
        presentBatch_ = engine::SpriteBatch::create(target->colorTexture());
        if (presentBatch_ == nullptr)
            return;
    }
    presentBatch_->beginBatch();
    presentBatch_->drawSprite(engine::FloatRect(0.0f, 0.0f, float(windowWidth_), float(windowHeight_)),
                              engine::FloatRect(0.0f, 0.0f, float(frameBuffer_->bufferWidth()),
                                                float(frameBuffer_->bufferHeight())),
                              engine::Vector4::one());
    presentBatch_->endBatch();
}
