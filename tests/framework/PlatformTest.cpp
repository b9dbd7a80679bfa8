// The platform layer end to end: a real window on a private X server, real X
// input sent with xdotool, the real message loop.
#include "framework/Logger.h"
#include "framework/Platform.h"
#include "framework/PlatformKeys.h"
#include "tests/support/PlatformHarness.h"
#include "tests/support/Xvfb.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

using testsupport::GameCall;
using testsupport::ScriptedGame;
using testsupport::Step;
using testsupport::StepResult;

namespace
{

std::string warnings;
void captureWarning(engine::Logger::Level, const char* message)
{
    warnings += message;
}

class PlatformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<testsupport::Xvfb>("1920x1080x24");
        ASSERT_TRUE(server->running()) << "Xvfb did not start";
        folder = std::make_unique<testsupport::TempWorkingDir>();
    }
    void TearDown() override
    {
        folder.reset();
        server.reset();
    }

    void config(const std::string& text) { folder->write("game.config", text); }

    // xdotool against our window; the window id is known only once it exists.
    void xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        EXPECT_EQ(server->run(arguments), 0) << arguments[1];
    }
    std::string windowId() { return std::to_string(testsupport::xWindowInfo().id); }
    void focusWindow() { xdotool({"windowfocus", "--sync", windowId()}); }

    std::unique_ptr<testsupport::Xvfb> server;
    std::unique_ptr<testsupport::TempWorkingDir> folder;
};

// What a test sees of the window while the game runs.
struct Seen
{
    testsupport::XWindowInfo x;
    std::string title;
    uint32_t flags = 0;
    unsigned int clientWidth = 0, clientHeight = 0;
    unsigned int gameWidth = 0, gameHeight = 0;
};

Seen runAndLook(ScriptedGame& game)
{
    Seen seen;
    game.onUpdate = [&seen](ScriptedGame& g, int frame, float) {
        // A few frames so the server has mapped and placed the window.
        if (frame < 5)
            return;
        seen.x = testsupport::xWindowInfo();
        seen.title = SDL_GetWindowTitle(engine::Platform::window());
        seen.flags = SDL_GetWindowFlags(engine::Platform::window());
        seen.clientWidth = engine::Platform::clientWidth();
        seen.clientHeight = engine::Platform::clientHeight();
        seen.gameWidth = g.windowWidth();
        seen.gameHeight = g.windowHeight();
        g.requestQuit();
    };
    testsupport::runGame(game);
    return seen;
}

} // namespace

TEST_F(PlatformTest, WindowFollowsTheWindowNamespace)
{
    struct Case
    {
        const char* name;
        const char* config; // nullptr: no game.config at all
        int x, y, width, height;
        const char* title;
        const char* windowClass;
        bool borderless, resizable;
    } cases[] = {
        {"defaults", nullptr, 320, 180, 1280, 720, "", "engine", false, false},
        {"empty window namespace", "window\n{\n}\n", 320, 180, 1280, 720, "", "engine", false, false},
        {"title, class and size", "window {\n title = Draw drill\n classname = drawdrill\n width = 800\n height = 600\n}\n",
         560, 240, 800, 600, "Draw drill", "drawdrill", false, false},
        {"centred in the configured screen area",
         "window {\n x = 100\n y = 50\n width = 640\n height = 480\n screenWidth = 1000\n screenHeight = 600\n}\n",
         100 + 180, 50 + 60, 640, 480, "", "engine", false, false},
        {"monitor left of the primary one",
         "window {\n x = -1920\n y = 0\n width = 1280\n height = 720\n screenWidth = 1920\n screenHeight = 1080\n}\n",
         -1920 + 320, 180, 1280, 720, "", "engine", false, false},
        {"full width on the left monitor keeps its width",
         "window {\n x = -1920\n y = 0\n width = 1920\n height = 1080\n screenWidth = 1920\n screenHeight = 1080\n}\n",
         -1920, 0, 1920, 1080, "", "engine", false, false},
        {"borderless alone is an ordinary window", "window {\n borderless = true\n}\n", 320, 180, 1280, 720, "",
         "engine", false, false},
        {"resizable", "window {\n resizable = true\n width = 1024\n height = 768\n}\n", 448, 156, 1024, 768, "",
         "engine", false, true},
        {"fullscreen borderless covers its rectangle",
         "window {\n fullscreen = true\n borderless = true\n x = 0\n y = 0\n width = 1920\n height = 1080\n}\n", 0,
         0, 1920, 1080, "", "engine", true, false},
        {"fullscreen borderless without a size takes the desktop",
         "window {\n fullscreen = true\n borderless = true\n}\n", 0, 0, 1920, 1080, "", "engine", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::remove("game.config");
        if (c.config != nullptr)
            config(c.config);
        ScriptedGame game;
        Seen seen = runAndLook(game);
        EXPECT_EQ(seen.x.x, c.x);
        EXPECT_EQ(seen.x.y, c.y);
        EXPECT_EQ(seen.x.width, c.width);
        EXPECT_EQ(seen.x.height, c.height);
        EXPECT_EQ(seen.clientWidth, static_cast<unsigned>(c.width));
        EXPECT_EQ(seen.clientHeight, static_cast<unsigned>(c.height));
        EXPECT_EQ(seen.gameWidth, static_cast<unsigned>(c.width));
        EXPECT_EQ(seen.gameHeight, static_cast<unsigned>(c.height));
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.x.resClass, c.windowClass);
        EXPECT_EQ((seen.flags & SDL_WINDOW_BORDERLESS) != 0, c.borderless);
        EXPECT_EQ((seen.flags & SDL_WINDOW_RESIZABLE) != 0, c.resizable);
        EXPECT_EQ(seen.flags & SDL_WINDOW_FULLSCREEN, 0u);
    }
}

TEST_F(PlatformTest, FullscreenInAnOfferedModeChangesTheDisplayMode)
{
    config("window {\n fullscreen = true\n width = 1920\n height = 1080\n}\n");
    ScriptedGame game;
    Seen seen = runAndLook(game);
    EXPECT_EQ(seen.flags & SDL_WINDOW_FULLSCREEN, static_cast<uint32_t>(SDL_WINDOW_FULLSCREEN));
    EXPECT_EQ(seen.clientWidth, 1920u);
    EXPECT_EQ(seen.clientHeight, 1080u);
}

TEST_F(PlatformTest, SampleRequestFallsBackByHalvingWithBothWarnings)
{
    // The software renderer under Xvfb offers at most 4 samples, so 8
    // fails and 4 is what the window gets.
    config("window {\n samples = 8\n}\n");
    warnings.clear();
    engine::Logger::set(engine::Logger::LEVEL_WARN, captureWarning);
    ScriptedGame game;
    Seen seen = runAndLook(game);
    engine::Logger::set(engine::Logger::LEVEL_WARN, nullptr);
    EXPECT_EQ(warnings, "engine::initializeGL -- Failed to choose pixel format with WGL_SAMPLES_ARB == 8. Attempting "
                        "to fallback to lower samples setting.\n"
                        "engine::initializeGL -- Found pixel format with WGL_SAMPLES_ARB == 4.\n");
    EXPECT_EQ(seen.clientWidth, 1280u);
}
