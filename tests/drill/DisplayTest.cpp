// The 1280 x 720 canvas stretched onto real windows, checked by pixels read
// back from the window, and the screen saver held off while a display lives.
#include "drill/Display.h"
#include "framework/FrameBuffer.h"
#include "framework/Game.h"
#include "framework/PlatformDesktop.h"
#include "framework/Vector4.h"
#include "tests/support/RenderFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

using testsupport::near;
using testsupport::RGBA;

namespace
{

const RGBA Red{255, 0, 0, 255}, Blue{0, 0, 255, 255}, White{255, 255, 255, 255};

// Paints the bound canvas: blue, its left half red, its top 100 rows white.
void paintCanvas()
{
    auto clearArea = [](int x, int yFromTop, int w, int h, float r, float g, float b)
    {
        glScissor(x, Display::CanvasHeight - yFromTop - h, w, h);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    glEnable(GL_SCISSOR_TEST);
    clearArea(0, 0, 1280, 720, 0, 0, 1);
    clearArea(0, 0, 640, 720, 1, 0, 0);
    clearArea(0, 0, 1280, 100, 1, 1, 1);
    glDisable(GL_SCISSOR_TEST);
}

struct Probe
{
    float canvasX, canvasY; // where on the canvas
    RGBA colour;
};

// Points two canvas pixels or more from every colour edge.
const Probe probes[] = {
    {637, 400, Red}, {643, 400, Blue},  {300, 97, White}, {300, 103, Red},
    {1, 1, White},   {1278, 718, Blue}, {1278, 1, White}, {2, 718, Red},
};

template <int W, int H>
void expectCanvasFillsWindow(testsupport::RenderFixtureT<W, H>&, const testsupport::GLContext& ctx)
{
    const float sx = float(W) / Display::CanvasWidth, sy = float(H) / Display::CanvasHeight;
    for (const Probe& p : probes)
    {
        int x = int(p.canvasX * sx), y = int(p.canvasY * sy);
        RGBA got = ctx.pixel(x, y);
        EXPECT_TRUE(near(got, p.colour))
            << "window pixel (" << x << ", " << y << ") for canvas (" << p.canvasX << ", " << p.canvasY
            << "): expected " << p.colour << ", got " << got;
    }
}

class FullHdWindow : public testsupport::RenderFixtureT<1920, 1080>
{
};

class CanvasSizedWindow : public testsupport::RenderFixtureT<1280, 720>
{
};

TEST_F(FullHdWindow, CanvasIsStretchedByOneAndAHalf)
{
    auto display = Display::create(1920, 1080);
    ASSERT_TRUE(display);
    display->bind();
    EXPECT_EQ(engine::FrameBuffer::current(), display->frameBuffer());
    paintCanvas();
    display->present();
    EXPECT_EQ(engine::FrameBuffer::current(), engine::FrameBuffer::defaultFrameBuffer());
    expectCanvasFillsWindow(*this, *ctx);
}

TEST_F(CanvasSizedWindow, CanvasIsShownUnscaled)
{
    auto display = Display::create(1280, 720);
    ASSERT_TRUE(display);
    // Two frames: the display must hand the window back after each.
    for (int frame = 0; frame < 2; ++frame)
    {
        display->bind();
        paintCanvas();
        display->present();
    }
    expectCanvasFillsWindow(*this, *ctx);
    // Unscaled means pixel for pixel right at a colour edge.
    EXPECT_TRUE(near(ctx->pixel(639, 400), Red)) << ctx->pixel(639, 400);
    EXPECT_TRUE(near(ctx->pixel(640, 400), Blue)) << ctx->pixel(640, 400);
}

TEST_F(FullHdWindow, AResizedWindowStillShowsTheWholeCanvas)
{
    engine::Game game;
    auto display = Display::create(1280, 720);
    ASSERT_TRUE(display);
    // One frame at the old size, then the window grows.
    display->bind();
    paintCanvas();
    display->present();
    game.dispatchResize(1920, 1080);
    display->bind();
    paintCanvas();
    display->present();
    EXPECT_EQ(display->windowWidth(), 1920);
    EXPECT_EQ(display->windowHeight(), 1080);
    EXPECT_EQ(game.viewRect(), engine::FloatRect(0, 0, 1920, 1080));
    expectCanvasFillsWindow(*this, *ctx);
}

TEST_F(CanvasSizedWindow, TheFrameClearClearsColourDepthAndStencilOfTheCanvas)
{
    // With the game's cached clear values and straight through GL (no game).
    for (bool withGame : {true, false})
    {
        std::unique_ptr<engine::Game> game(withGame ? new engine::Game() : nullptr);
        auto display = Display::create(1280, 720);
        ASSERT_TRUE(display);
        display->bind();
        // Something else in all three first, set the way the frame's clear
        // sets them (the game keeps the clear values it last sent).
        if (game)
        {
            game->clearBuffers(engine::Game::CLEAR_COLOR_DEPTH_STENCIL,
                               engine::Vector4(0.2f, 0.4f, 0.6f, 1.0f), 0.25f, 7);
        }
        else
        {
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            glClearDepth(0.25);
            glClearStencil(7);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        clearColorAndDepth();
        float depth = 0.0f;
        GLubyte stencil = 99;
        glReadPixels(100, 100, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        glReadPixels(100, 100, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
        const RGBA colour = ctx->pixel(100, 100, Display::CanvasHeight);
        EXPECT_EQ(depth, 1.0f) << (withGame ? "game" : "no game");
        EXPECT_EQ(stencil, 0) << (withGame ? "game" : "no game");
        EXPECT_EQ(colour, (RGBA{0, 0, 0, 0})) << (withGame ? "game" : "no game");
        display->present();
    }
}

TEST_F(CanvasSizedWindow, ScreenSaverIsOffWhileTheDisplayLivesAndRestoredAfter)
{
    // Through the system's own switch (SDL's on Linux, the desktop setting
    // on Windows), as the display sets it.
    auto active = []()
    {
        bool on = false;
        std::uint32_t error = 0;
        EXPECT_TRUE(engine::getScreenSaverActive(&on, &error)) << "error " << error;
        return on;
    };
    for (bool enabledBefore : {true, false})
    {
        std::uint32_t error = 0;
        ASSERT_TRUE(engine::setScreenSaverActive(enabledBefore, &error)) << "error " << error;
        {
            auto display = Display::create(1280, 720);
            ASSERT_TRUE(display);
            EXPECT_FALSE(active()) << "the screen saver must be off during the drill";
        }
        EXPECT_EQ(active(), enabledBefore)
            << "the setting found at start must be back after the display is gone";
    }
}

} // namespace
