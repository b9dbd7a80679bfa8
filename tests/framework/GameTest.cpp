// The game lifecycle on the real platform layer: a real window and OpenGL
// context on a private X server, real OpenAL (null output).
#include "framework/Game.h"
#include "framework/AudioController.h"
#include "framework/AudioListener.h"
#include "framework/FileSystem.h"
#include "framework/Platform.h"
#include "framework/Properties.h"
#include "tests/support/PlatformFixture.h"
#include "tests/support/PlatformHarness.h"
#include "tests/support/Xvfb.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

using testsupport::GameCall;
using testsupport::ScriptedGame;

namespace
{

class GameTest : public testsupport::PlatformFixture
{
};

// Counts the clear-value calls while passing them on to OpenGL.
struct ClearCounter
{
    static int clearColor, clearDepth, clearStencil, clear;
    static unsigned int lastMask;
    static engine::Game::GraphicsCalls original;

    ClearCounter()
    {
        clearColor = clearDepth = clearStencil = clear = 0;
        original = engine::Game::graphicsCalls();
        engine::Game::GraphicsCalls& calls = engine::Game::graphicsCalls();
        calls.clearColor = [](float r, float g, float b, float a)
        {
            ++clearColor;
            original.clearColor(r, g, b, a);
        };
        calls.clearDepth = [](double d)
        {
            ++clearDepth;
            original.clearDepth(d);
        };
        calls.clearStencil = [](int s)
        {
            ++clearStencil;
            original.clearStencil(s);
        };
        calls.clear = [](unsigned int mask)
        {
            ++clear;
            lastMask = mask;
            original.clear(mask);
        };
    }
    ~ClearCounter() { engine::Game::graphicsCalls() = original; }
};
int ClearCounter::clearColor, ClearCounter::clearDepth, ClearCounter::clearStencil, ClearCounter::clear;
unsigned int ClearCounter::lastMask;
engine::Game::GraphicsCalls ClearCounter::original;

} // namespace

TEST_F(GameTest, RunsInitializeOnTheFirstFrameThenUpdateAndRenderInOrder)
{
    ScriptedGame game;
    bool audioDuringFrames = false;
    game.onUpdate = [&](ScriptedGame& g, int, float)
    { audioDuringFrames = g.audioController() != nullptr && engine::AudioController::current() != nullptr; };
    game.onRender = [](ScriptedGame& g, int frame)
    {
        if (frame == 2)
            g.requestQuit();
    };
    EXPECT_EQ(testsupport::runGame(game), 0);
    std::vector<GameCall::Kind> order;
    for (const GameCall& call : game.calls)
        order.push_back(call.kind);
    EXPECT_EQ(order, (std::vector<GameCall::Kind>{GameCall::INITIALIZE, GameCall::UPDATE, GameCall::RENDER,
                                                  GameCall::UPDATE, GameCall::RENDER}));
    EXPECT_TRUE(game.isInitialized());
    EXPECT_TRUE(audioDuringFrames) << "the audio controller lives from start-up to stop";
}

TEST_F(GameTest, StartUpSetsTheViewportToTheClientAreaAndRefusesASecondStart)
{
    ScriptedGame game;
    int secondStart = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    game.onUpdate = [&](ScriptedGame& g, int, float)
    {
        secondStart = g.startGame();
        glGetIntegerv(GL_VIEWPORT, viewport);
        g.requestQuit();
    };
    testsupport::runGame(game);
    EXPECT_EQ(secondStart, -1);
    EXPECT_EQ(game.viewRect(), engine::FloatRect(0.0f, 0.0f, 1280.0f, 720.0f));
    EXPECT_EQ(viewport[2], 1280);
    EXPECT_EQ(viewport[3], 720);
    EXPECT_EQ(game.windowWidth(), 1280u);
    EXPECT_EQ(game.windowHeight(), 720u);
}

TEST_F(GameTest, FirstFrameElapsedIsNearZeroAndStallsAreNotClamped)
{
    ScriptedGame game;
    game.onUpdate = [](ScriptedGame& g, int frame, float)
    {
        // The stall shows in the next frame's elapsed time, whole.
        if (frame == 2)
            SDL_Delay(250);
        if (frame == 3)
            g.requestQuit();
    };
    // A slow initialize (the application loads things there) must not count
    // as the first frame's time.
    game.onInitialize = [](ScriptedGame&) { SDL_Delay(200); };
    testsupport::runGame(game);
    std::vector<GameCall> updates = game.since(0, {GameCall::UPDATE});
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_GE(updates[0].elapsed, 0.0f);
    EXPECT_LT(updates[0].elapsed, 5.0f);
    EXPECT_GE(updates[2].elapsed, 250.0f);
    // Render gets the same elapsed time as the update before it.
    std::vector<GameCall> renders = game.since(0, {GameCall::RENDER});
    EXPECT_EQ(renders[2].elapsed, updates[2].elapsed);
}

TEST_F(GameTest, ClearBuffersSetsClearValuesOnlyWhenTheyChange)
{
    ScriptedGame game;
    ClearCounter counter;
    struct Seen
    {
        int colour, depth, stencil, clears;
        unsigned int mask;
        GLubyte pixel[4];
    };
    std::vector<Seen> seen;
    auto look = [&seen]
    {
        Seen s = {ClearCounter::clearColor, ClearCounter::clearDepth, ClearCounter::clearStencil,
                  ClearCounter::clear,      ClearCounter::lastMask,   {0, 0, 0, 0}};
        glReadPixels(640, 360, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, s.pixel);
        seen.push_back(s);
    };
    game.onRender = [&](ScriptedGame& g, int)
    {
        // The values the game starts with: only the clear itself.
        g.clearBuffers(engine::Game::CLEAR_COLOR_DEPTH, engine::Vector4::zero(), 1.0f, 0);
        look();
        g.clearBuffers(engine::Game::CLEAR_COLOR_DEPTH, engine::Vector4(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        look();
        g.clearBuffers(engine::Game::CLEAR_COLOR, engine::Vector4(1.0f, 0.0f, 0.0f, 1.0f), 0.5f, 3);
        look();
        g.clearBuffers(engine::Game::CLEAR_COLOR_DEPTH_STENCIL, engine::Vector4(1.0f, 0.0f, 0.0f, 1.0f), 0.5f,
                       3);
        look();
        g.clearBuffers(engine::Game::CLEAR_DEPTH_STENCIL, engine::Vector4(0.0f, 1.0f, 0.0f, 1.0f), 0.5f, 3);
        look();
        g.requestQuit();
    };
    testsupport::runGame(game);
    ASSERT_EQ(seen.size(), 5u);
    struct Expected
    {
        int colour, depth, stencil, clears;
        unsigned int mask;
        GLubyte red;
    } expected[] = {
        {0, 0, 0, 1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 0},
        {1, 0, 0, 2, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 255},
        // Values of buffers not being cleared are neither set nor stored.
        {1, 0, 0, 3, GL_COLOR_BUFFER_BIT, 255},
        {1, 1, 1, 4, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, 255},
        // The colour is not looked at when its buffer is not cleared.
        {1, 1, 1, 5, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, 255},
    };
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE("clear " + std::to_string(i + 1));
        EXPECT_EQ(seen[i].colour, expected[i].colour);
        EXPECT_EQ(seen[i].depth, expected[i].depth);
        EXPECT_EQ(seen[i].stencil, expected[i].stencil);
        EXPECT_EQ(seen[i].clears, expected[i].clears);
        EXPECT_EQ(seen[i].mask, expected[i].mask);
        EXPECT_EQ(seen[i].pixel[0], expected[i].red);
    }
}

TEST_F(GameTest, StopSequenceReleasesWhatStartUpMadeAndRunsOnce)
{
    ScriptedGame game;
    engine::AudioListener* first = nullptr;
    engine::AudioListener* second = nullptr;
    game.onUpdate = [&](ScriptedGame& g, int frame, float)
    {
        if (frame == 1)
        {
            first = g.audioListener();
            second = g.audioListener();
            testsupport::sendCloseRequest();
        }
    };
    testsupport::runGame(game);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second) << "the listener is made once";
    EXPECT_EQ(game.count(GameCall::FINALIZE), 1);
    EXPECT_EQ(game.audioController(), nullptr);
    EXPECT_EQ(engine::AudioController::current(), nullptr) << "the audio device was closed";
    EXPECT_EQ(game.getState(), engine::Game::UNINITIALIZED);
    EXPECT_TRUE(game.isInitialized()) << "the stop sequence does not reset the initialized flag";
}

TEST(GameConfigTest, ReadsGameConfigWithAliasesOrFallsBackToAnEmptyTree)
{
    testsupport::TempWorkingDir folder;
    {
        engine::FileSystem::setResourcePath("./");
        ScriptedGame game;
        engine::Properties* config = game.gameConfig();
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->findNamespace("window", true, true), nullptr);
        EXPECT_EQ(config->getText("anything", "default"), std::string("default"));
        EXPECT_EQ(game.gameConfig(), config) << "read once";
        EXPECT_EQ(engine::Game::current(), &game);
    }
    EXPECT_EQ(engine::Game::current(), nullptr);

    folder.write("game.config", "window\n{\n    title = Drill\n}\nresources\n{\n    aliases\n    {\n"
                                "        logo = res/Textures/Title.png\n    }\n}\n");
    ScriptedGame game;
    engine::Properties* config = game.gameConfig();
    ASSERT_NE(config, nullptr);
    engine::Properties* window = config->findNamespace("window", true, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getText("title"), std::string("Drill"));
    // The aliases namespace is found wherever it is nested.
    EXPECT_EQ(engine::FileSystem::expandAlias("@logo"), "res/Textures/Title.png");
}

TEST(GameDispatchTest, ResizeToTheStoredSizeDoesNotReachTheGame)
{
    ScriptedGame game;
    game.dispatchResize(0, 0);
    EXPECT_EQ(game.count(GameCall::RESIZE), 0);
    game.dispatchResize(640, 480);
    game.dispatchResize(640, 480);
    ASSERT_EQ(game.count(GameCall::RESIZE), 1);
    EXPECT_EQ(game.windowWidth(), 640u);
    EXPECT_EQ(game.windowHeight(), 480u);
    game.dispatchResize(640, 481);
    EXPECT_EQ(game.count(GameCall::RESIZE), 2);
}
