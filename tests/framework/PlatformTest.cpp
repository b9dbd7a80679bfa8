// The platform layer end to end: a real window on a private X server, real X
// input sent with xdotool, the real message loop.
#include "framework/Platform.h"
#include "framework/Logger.h"
#include "framework/PlatformDesktop.h"
#include "framework/PlatformKeys.h"
#include "tests/support/FatalExit.h"
#include "tests/support/PlatformFixture.h"
#include "tests/support/PlatformHarness.h"
#include "tests/support/Xvfb.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

class PlatformTest : public testsupport::PlatformFixture
{
protected:
    void config(const std::string& text) { folder->write("game.config", text); }

    // xdotool against our window; the window id is known only once it exists.
    void xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        EXPECT_EQ(server->run(arguments), 0) << arguments[1];
    }
    std::string windowId() { return std::to_string(testsupport::xWindowInfo().id); }
    void focusWindow() { xdotool({"windowfocus", "--sync", windowId()}); }

    // Script steps: focusing the window, and input through xdotool whose
    // events are awaited until they stop coming.
    testsupport::Step focusStep()
    {
        return {[this] { focusWindow(); }, nullptr, false, 3000.0};
    }
    testsupport::Step inputStep(std::vector<std::string> arguments)
    {
        return {[this, arguments] { xdotool(arguments); }, nullptr, true, 3000.0};
    }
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
    game.onUpdate = [&seen](ScriptedGame& g, int frame, float)
    {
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
        {"title, class and size",
         "window {\n title = Draw drill\n classname = drawdrill\n width = 800\n height = 600\n}\n", 560, 240,
         800, 600, "Draw drill", "drawdrill", false, false},
        {"centred in the configured screen area",
         "window {\n x = 100\n y = 50\n width = 640\n height = 480\n screenWidth = 1000\n screenHeight = "
         "600\n}\n",
         100 + 180, 50 + 60, 640, 480, "", "engine", false, false},
        {"monitor left of the primary one",
         "window {\n x = -1920\n y = 0\n width = 1280\n height = 720\n screenWidth = 1920\n screenHeight = "
         "1080\n}\n",
         -1920 + 320, 180, 1280, 720, "", "engine", false, false},
        {"full width on the left monitor keeps its width",
         "window {\n x = -1920\n y = 0\n width = 1920\n height = 1080\n screenWidth = 1920\n screenHeight = "
         "1080\n}\n",
         -1920, 0, 1920, 1080, "", "engine", false, false},
        {"borderless alone is an ordinary window", "window {\n borderless = true\n}\n", 320, 180, 1280, 720,
         "", "engine", false, false},
        {"resizable", "window {\n resizable = true\n width = 1024\n height = 768\n}\n", 448, 156, 1024, 768,
         "", "engine", false, true},
        {"fullscreen borderless covers its rectangle",
         "window {\n fullscreen = true\n borderless = true\n x = 0\n y = 0\n width = 1920\n height = "
         "1080\n}\n",
         0, 0, 1920, 1080, "", "engine", true, false},
        {"fullscreen borderless without a size takes the desktop",
         "window {\n fullscreen = true\n borderless = true\n}\n", 0, 0, 1920, 1080, "", "engine", true,
         false},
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

TEST_F(PlatformTest, TheWindowKeepsItsClassWhenTheMonitorsWereAskedFirst)
{
    // The entry sequence asks for the monitors before the window exists, so
    // SDL's video (which takes the class from its environment when it
    // starts) is already running when the window's class becomes known.
    config("window {\n classname = drawdrill\n}\n");
    std::vector<engine::MonitorInfo> monitors;
    ASSERT_TRUE(engine::listMonitors(monitors));
    ScriptedGame game;
    Seen seen = runAndLook(game);
    EXPECT_EQ(seen.x.resClass, "drawdrill");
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
    EXPECT_EQ(warnings,
              "engine::initializeGL -- Failed to choose pixel format with WGL_SAMPLES_ARB == 8. Attempting "
              "to fallback to lower samples setting.\n"
              "engine::initializeGL -- Found pixel format with WGL_SAMPLES_ARB == 4.\n");
    EXPECT_EQ(seen.clientWidth, 1280u);
}

namespace
{

struct KeyCase
{
    const char* keys; // xdotool's name for the key combination
    unsigned int virtualKey;
    int press;
    std::vector<int> characters;
};

} // namespace

TEST_F(PlatformTest, KeysArriveAsWindowsMessagesThenEngineKeys)
{
    const std::vector<KeyCase> cases = {
        {"a", 65, 'a', {'a'}},
        {"shift+a", 65, 'A', {'A'}},
        {"z", 90, 'z', {'z'}},
        {"1", 49, '1', {'1'}},
        {"shift+1", 49, '!', {'!'}},
        {"0", 48, '0', {'0'}},
        {"shift+9", 57, '(', {'('}},
        {"space", 32, 32, {' '}},
        {"BackSpace", 8, 8, {8}},
        {"Tab", 9, 9, {9}},
        {"shift+Tab", 9, 137, {9}},
        {"Return", 13, 13, {13}},
        {"KP_Enter", 13, 13, {13}},
        {"Escape", 27, 27, {27}},
        {"F1", 112, 190, {}},
        {"F12", 123, 201, {}},
        {"Left", 37, 4177, {}},
        {"Up", 38, 4178, {}},
        {"Right", 39, 4179, {}},
        {"Down", 40, 4180, {}},
        {"Home", 36, 4176, {}},
        {"End", 35, 4183, {}},
        {"Prior", 33, 4181, {}},
        {"Next", 34, 4182, {}},
        {"Insert", 45, 4195, {}},
        {"Delete", 46, 4351, {}},
        {"Pause", 19, 19, {}},
        {"Scroll_Lock", 145, 4116, {}},
        {"Menu", 93, 4199, {}},
        {"Super_L", 91, 4333, {}},
        {"Control_L", 17, 227, {}},
        {"Control_R", 17, 227, {}},
        {"Alt_L", 18, 233, {}},
        {"Shift_R", 16, 225, {}},
        {"semicolon", 186, ';', {';'}},
        {"shift+semicolon", 186, ':', {':'}},
        {"equal", 187, '+', {'='}},
        {"shift+equal", 187, '=', {'+'}},
        {"comma", 188, ',', {','}},
        {"minus", 189, '-', {'-'}},
        {"shift+minus", 189, '_', {'_'}},
        {"period", 190, '.', {'.'}},
        {"slash", 191, '/', {'/'}},
        {"shift+slash", 191, '?', {'?'}},
        {"grave", 192, '`', {'`'}},
        {"shift+grave", 192, '~', {'~'}},
        {"bracketleft", 219, '[', {'['}},
        {"shift+bracketleft", 219, '{', {'{'}},
        {"backslash", 220, '\\', {'\\'}},
        {"shift+backslash", 220, '|', {'|'}},
        {"bracketright", 221, ']', {']'}},
        {"apostrophe", 222, '\'', {'\''}},
        {"shift+apostrophe", 222, '"', {'"'}},
        {"KP_Multiply", 106, 4266, {'*'}},
        {"KP_Add", 107, 4267, {'+'}},
        {"KP_Subtract", 109, 4269, {'-'}},
        {"KP_Divide", 111, 4271, {'/'}},
    };

    ScriptedGame game;
    std::vector<Step> steps;
    steps.push_back(focusStep());
    for (const KeyCase& c : cases)
        steps.push_back({[this, &c]
                         {
                             // "shift+a" as shift down, a down, a up, shift up, as a
                             // typist does it (xdotool's own order lets shift go first).
                             std::string keys = c.keys;
                             size_t plus = keys.find('+');
                             if (plus == std::string::npos)
                                 xdotool({"key", keys});
                             else
                                 xdotool({"keydown", keys.substr(0, plus), "key", keys.substr(plus + 1),
                                          "keyup", keys.substr(0, plus)});
                         },
                         nullptr, true, 3000.0});
    StepResult result;
    testsupport::runSteps(game, steps, &result);
    EXPECT_EQ(testsupport::runGame(game), 0);
    ASSERT_TRUE(result.timedOut.empty()) << "no events for step " << result.timedOut.front();

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const KeyCase& c = cases[i];
        SCOPED_TRACE(c.keys);
        size_t from = result.startIndex[i + 1];
        size_t to = i + 2 < result.startIndex.size() ? result.startIndex[i + 2] : game.calls.size();
        std::vector<GameCall> seen = game.range(from, to, {GameCall::WINDOW_MESSAGE, GameCall::KEY});

        // The key's own down message, then its press with the engine code;
        // later its up message, then its release.
        bool down = false, up = false;
        int pressed = -1, released = -1;
        std::vector<int> charMessages, charEvents;
        for (size_t k = 0; k < seen.size(); ++k)
        {
            const GameCall& call = seen[k];
            bool next = k + 1 < seen.size() && seen[k + 1].kind == GameCall::KEY;
            if (call.kind == GameCall::WINDOW_MESSAGE && call.b == c.virtualKey && call.a == 256 && next)
            {
                down = true;
                pressed = static_cast<int>(seen[k + 1].b);
                EXPECT_EQ(seen[k + 1].a, engine::Keyboard::KEY_PRESS);
                EXPECT_EQ(call.c & 0xFFFF, 1) << "repeat count";
                EXPECT_EQ(call.c >> 31, 0) << "transition bit of a key down";
            }
            if (call.kind == GameCall::WINDOW_MESSAGE && call.b == c.virtualKey && call.a == 257 && next)
            {
                up = true;
                released = static_cast<int>(seen[k + 1].b);
                EXPECT_EQ(seen[k + 1].a, engine::Keyboard::KEY_RELEASE);
                EXPECT_EQ((call.c >> 30) & 3, 3) << "previous-state and transition bits of a key up";
            }
            if (call.kind == GameCall::WINDOW_MESSAGE && call.a == 258)
                charMessages.push_back(static_cast<int>(call.b));
            if (call.kind == GameCall::KEY && call.a == engine::Keyboard::KEY_CHAR)
                charEvents.push_back(static_cast<int>(call.b));
        }
        EXPECT_TRUE(down) << "no key-down message " << c.virtualKey;
        EXPECT_TRUE(up) << "no key-up message " << c.virtualKey;
        EXPECT_EQ(pressed, c.press);
        EXPECT_EQ(released, c.press);
        EXPECT_EQ(charMessages, c.characters);
        EXPECT_EQ(charEvents, c.characters);
    }
}

TEST_F(PlatformTest, KeyMessageCarriesThePcScanCode)
{
    ScriptedGame game;
    StepResult result;
    testsupport::runSteps(game, {focusStep(), inputStep({"key", "a"}), inputStep({"key", "Left"})}, &result);
    testsupport::runGame(game);
    std::vector<GameCall> messages = game.since(0, {GameCall::WINDOW_MESSAGE});
    std::vector<uint32_t> downParams;
    for (const GameCall& m : messages)
        if (m.a == 256)
            downParams.push_back(static_cast<uint32_t>(m.c));
    // 'A' is scan code 0x1E; the left arrow 0x4B with the extended-key bit.
    EXPECT_EQ(downParams, (std::vector<uint32_t>{0x001E0001u, 0x014B0001u}));
}

TEST_F(PlatformTest, KeyMessagesCarryTheModifiersHeldAtThePress)
{
    // The whole typing lies in the X queue before the loop reads any of
    // it, as on a machine too busy to keep up: by the time the arrows are
    // handled the modifiers have long been let go, so only the state
    // recorded with each press can tell the chords apart.
    ScriptedGame game;
    StepResult result;
    testsupport::runSteps(
        game, {focusStep(), inputStep({"keydown", "Control_L", "key",     "Up",        "keyup", "Control_L",
                                       "keydown", "Shift_L",   "key",     "Down",      "keyup", "Shift_L",
                                       "keydown", "Control_R", "keydown", "Shift_R",   "key",   "Up",
                                       "keyup",   "Shift_R",   "keyup",   "Control_R", "key",   "Left"})},
        &result);
    testsupport::runGame(game);
    std::vector<std::pair<uint32_t, uint32_t>> arrows; // key, modifier bits
    for (const GameCall& m : game.since(0, {GameCall::WINDOW_MESSAGE}))
        if ((m.a == 256 || m.a == 257) && m.b >= 37 && m.b <= 40)
            arrows.push_back(
                {static_cast<uint32_t>(m.b), static_cast<uint32_t>(m.c) & engine::KEY_PARAM_MODIFIERS});
    const uint32_t ctrl = engine::KEY_PARAM_CONTROL, shift = engine::KEY_PARAM_SHIFT;
    EXPECT_EQ(arrows, (std::vector<std::pair<uint32_t, uint32_t>>{{38, ctrl},
                                                                  {38, ctrl},
                                                                  {40, shift},
                                                                  {40, shift},
                                                                  {38, ctrl | shift},
                                                                  {38, ctrl | shift},
                                                                  {37, 0},
                                                                  {37, 0}}));
}

TEST_F(PlatformTest, NumericPadKeysFollowNumLock)
{
    ScriptedGame game;
    StepResult result;
    auto key = [this](const char* name) { return [this, name] { xdotool({"key", name}); }; };
    // The test server starts with NumLock off.
    testsupport::runSteps(game,
                          {focusStep(),
                           {key("KP_Left"), nullptr, true, 3000.0},
                           {key("Num_Lock"), nullptr, true, 3000.0},
                           {key("KP_Left"), nullptr, true, 3000.0},
                           {key("Num_Lock"), nullptr, true, 3000.0}},
                          &result);
    testsupport::runGame(game);
    auto downs = [&](size_t step)
    {
        std::vector<int64_t> out;
        size_t end = step + 1 < result.startIndex.size() ? result.startIndex[step + 1] : game.calls.size();
        for (const GameCall& call :
             game.range(result.startIndex[step], end, {GameCall::WINDOW_MESSAGE, GameCall::KEY}))
            if ((call.kind == GameCall::WINDOW_MESSAGE && call.a != 257) ||
                (call.kind == GameCall::KEY && call.a != engine::Keyboard::KEY_RELEASE))
                out.push_back(call.b);
        return out;
    };
    // Key-down message and press, then character message and character event.
    EXPECT_EQ(downs(1), (std::vector<int64_t>{37, engine::Keyboard::KEY_LEFT_ARROW}));
    EXPECT_EQ(downs(2), (std::vector<int64_t>{144, engine::Keyboard::KEY_NUM_LOCK}));
    EXPECT_EQ(downs(3), (std::vector<int64_t>{100, engine::Keyboard::KEY_KP_4, '4', '4'}));
}

TEST_F(PlatformTest, TypedTextArrivesAsUtf16CharacterMessages)
{
    ScriptedGame game;
    StepResult result;
    // The server's keyboard map has none of these characters (xdotool's
    // trick of mapping a spare key races with the reader), so the text
    // event is injected through SDL, as an input method would deliver it.
    auto typeText = []
    {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(engine::Platform::window());
        std::strcpy(event.text.text, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
        SDL_PushEvent(&event);
    };
    testsupport::runSteps(game, {{typeText, nullptr, true, 3000.0}}, &result);
    testsupport::runGame(game);
    std::vector<int> characters;
    for (const GameCall& call : game.since(result.startIndex[0], {GameCall::KEY}))
        if (call.a == engine::Keyboard::KEY_CHAR)
            characters.push_back(static_cast<int>(call.b));
    // é, the euro sign, and a smiley outside the basic plane as two surrogates.
    EXPECT_EQ(characters, (std::vector<int>{0xE9, 0x20AC, 0xD83D, 0xDE00}));
}

TEST_F(PlatformTest, CapsLockIsTrackedFromKeyPressesNotFromTheKeyboardLight)
{
    ScriptedGame game;
    StepResult result;
    auto press = [&game, &result](size_t step)
    {
        for (const GameCall& call : game.since(result.startIndex[step], {GameCall::KEY}))
            if (call.a == engine::Keyboard::KEY_PRESS)
                return static_cast<int>(call.b);
        return -1;
    };
    // Caps lock is switched on at the server before the game starts, so the
    // keyboard light is on but the game has seen no press of it.
    EXPECT_EQ(server->run({"xdotool", "key", "Caps_Lock"}), 0);
    testsupport::runSteps(game,
                          {focusStep(), inputStep({"key", "a"}), inputStep({"key", "Caps_Lock"}),
                           inputStep({"key", "a"}), inputStep({"key", "shift+b"}), inputStep({"key", "1"})},
                          &result);
    testsupport::runGame(game);
    EXPECT_EQ(press(1), 'a');
    EXPECT_EQ(press(2), engine::Keyboard::KEY_CAPS_LOCK);
    EXPECT_EQ(press(3), 'A');
    // Shift undoes caps lock: shift-down and caps-lock differ no more.
    std::vector<int> presses;
    for (const GameCall& call : game.range(result.startIndex[4], result.startIndex[5], {GameCall::KEY}))
        if (call.a == engine::Keyboard::KEY_PRESS)
            presses.push_back(static_cast<int>(call.b));
    EXPECT_EQ(presses, (std::vector<int>{engine::Keyboard::KEY_SHIFT, 'b'}));
    // The rule covers every shifted key, digits included.
    EXPECT_EQ(press(5), '!');
}

TEST_F(PlatformTest, NothingReachesTheGameBeforeItsFirstFrame)
{
    ScriptedGame game;
    StepResult result;
    testsupport::runSteps(game, {{[this] { xdotool({"key", "c"}); }, nullptr, true, 3000.0}}, &result);
    testsupport::runGame(game,
                         [this]
                         {
                             focusWindow();
                             xdotool({"key", "b"});
                             xdotool({"mousemove", "--window", windowId(), "10", "10"});
                             // Make sure the events are in the queue before the loop starts.
                             SDL_Delay(200);
                             SDL_PumpEvents();
                             ASSERT_GT(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP), 0);
                         });
    ASSERT_FALSE(game.calls.empty());
    EXPECT_EQ(game.calls.front().kind, GameCall::INITIALIZE);
    std::vector<GameCall> keys = game.since(0, {GameCall::KEY, GameCall::MOUSE});
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front().b, 'c') << "the first key the game sees is the one after its first frame";
}

TEST_F(PlatformTest, MouseEventsInClientPixelsWithTouchFromTheLeftButton)
{
    ScriptedGame game;
    StepResult result;
    bool capturedWhileHeld = false;
    bool capturedAfterRelease = true;
    auto move = [this](const char* x, const char* y) {
        xdotool({"mousemove", "--window", windowId(), x, y});
    };
    testsupport::runSteps(game,
                          {{[&] { move("100", "50"); }, nullptr, true, 3000.0},
                           {[&] {
                                xdotool({"mousedown", "1"});
                            },
                            nullptr, true, 3000.0},
                           {[&]
                            {
                                capturedWhileHeld = (SDL_GetWindowFlags(engine::Platform::window()) &
                                                     SDL_WINDOW_MOUSE_CAPTURE) != 0;
                                move("120", "60");
                            },
                            nullptr, true, 3000.0},
                           {[&] {
                                xdotool({"mouseup", "1"});
                            },
                            nullptr, true, 3000.0},
                           {[&]
                            {
                                capturedAfterRelease = (SDL_GetWindowFlags(engine::Platform::window()) &
                                                        SDL_WINDOW_MOUSE_CAPTURE) != 0;
                                xdotool({"click", "3"});
                            },
                            nullptr, true, 3000.0},
                           {[&] {
                                xdotool({"click", "2"});
                            },
                            nullptr, true, 3000.0},
                           {[&] {
                                xdotool({"click", "4"});
                            },
                            nullptr, true, 3000.0},
                           {[&] {
                                xdotool({"click", "5"});
                            },
                            nullptr, true, 3000.0},
                           {[&]
                            {
                                game.consumeMouse = true;
                                xdotool({"mousedown", "1"});
                                move("130", "70");
                                xdotool({"mouseup", "1"});
                            },
                            nullptr, true, 3000.0}},
                          &result);
    testsupport::runGame(game);
    ASSERT_TRUE(result.timedOut.empty()) << "no events for step " << result.timedOut.front();

    using M = engine::Mouse;
    using T = engine::Touch;
    struct Expected
    {
        GameCall::Kind kind;
        int64_t event, x, y, value;
    };
    // The mouse and touch events between the start of a step and the next.
    auto between = [&](size_t step)
    {
        size_t end = step + 1 < result.startIndex.size() ? result.startIndex[step + 1] : game.calls.size();
        std::vector<Expected> out;
        for (size_t i = result.startIndex[step]; i < end; ++i)
        {
            const GameCall& call = game.calls[i];
            if (call.kind == GameCall::MOUSE || call.kind == GameCall::TOUCH)
                out.push_back({call.kind, call.a, call.b, call.c, call.d});
        }
        return out;
    };
    auto same = [](const std::vector<Expected>& a, const std::vector<Expected>& b)
    {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << a.size() << " events, expected " << b.size();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].kind != b[i].kind || a[i].event != b[i].event || a[i].x != b[i].x || a[i].y != b[i].y ||
                a[i].value != b[i].value)
                return ::testing::AssertionFailure()
                       << "event " << i << ": kind " << a[i].kind << " event " << a[i].event << " at "
                       << a[i].x << "," << a[i].y << " value " << a[i].value << "; expected kind "
                       << b[i].kind << " event " << b[i].event << " at " << b[i].x << "," << b[i].y
                       << " value " << b[i].value;
        return ::testing::AssertionSuccess();
    };
    const GameCall::Kind MOUSE = GameCall::MOUSE, TOUCH = GameCall::TOUCH;
    // The fourth value of moves and left-button events is the button and
    // modifier flag word Windows sends (1 = left button held).
    EXPECT_TRUE(same(between(0), {{MOUSE, M::MOUSE_MOVE, 100, 50, 0}}));
    EXPECT_TRUE(same(between(1),
                     {{MOUSE, M::MOUSE_PRESS_LEFT_BUTTON, 100, 50, 1}, {TOUCH, T::TOUCH_PRESS, 100, 50, 0}}));
    EXPECT_TRUE(same(between(2), {{MOUSE, M::MOUSE_MOVE, 120, 60, 1}, {TOUCH, T::TOUCH_MOVE, 120, 60, 0}}));
    EXPECT_TRUE(same(between(3), {{MOUSE, M::MOUSE_RELEASE_LEFT_BUTTON, 120, 60, 0},
                                  {TOUCH, T::TOUCH_RELEASE, 120, 60, 0}}));
    EXPECT_TRUE(same(between(4), {{MOUSE, M::MOUSE_PRESS_RIGHT_BUTTON, 120, 60, 0},
                                  {MOUSE, M::MOUSE_RELEASE_RIGHT_BUTTON, 120, 60, 0}}));
    EXPECT_TRUE(same(between(5), {{MOUSE, M::MOUSE_PRESS_MIDDLE_BUTTON, 120, 60, 0},
                                  {MOUSE, M::MOUSE_RELEASE_MIDDLE_BUTTON, 120, 60, 0}}));
    EXPECT_TRUE(same(between(6), {{MOUSE, M::MOUSE_WHEEL, 120, 60, 1}}));
    EXPECT_TRUE(same(between(7), {{MOUSE, M::MOUSE_WHEEL, 120, 60, -1}}));
    // A consumed mouse event raises no touch.
    EXPECT_TRUE(same(between(8), {{MOUSE, M::MOUSE_PRESS_LEFT_BUTTON, 120, 60, 1},
                                  {MOUSE, M::MOUSE_MOVE, 130, 70, 1},
                                  {MOUSE, M::MOUSE_RELEASE_LEFT_BUTTON, 130, 70, 0}}));
    EXPECT_TRUE(capturedWhileHeld) << "the mouse is captured while a button is held";
    EXPECT_FALSE(capturedAfterRelease) << "the capture ends with the last button";
}

TEST_F(PlatformTest, CloseRequestIsIgnoredWhileDisabledAndDestroysTheWindowOtherwise)
{
    for (bool enabled : {false, true})
    {
        SCOPED_TRACE(enabled ? "close enabled" : "close disabled");
        ScriptedGame game;
        bool windowAfterRequest = false;
        StepResult result;
        testsupport::runSteps(
            game,
            {{[] { testsupport::sendCloseRequest(); }, nullptr, false, 0.0},
             // Long enough for the request to be handled.
             {nullptr, [] { return false; }, false, 500.0},
             {[&] { windowAfterRequest = engine::Platform::window() != nullptr; }, nullptr, false, 0.0}},
            &result);
        int code = testsupport::runGame(game, [enabled] { engine::Platform::setCloseEnabled(enabled); });
        EXPECT_EQ(code, 0);
        if (enabled)
        {
            EXPECT_EQ(game.count(GameCall::FINALIZE), 1) << "stopGame runs once though entered twice";
            EXPECT_FALSE(windowAfterRequest) << "the loop went on after the window was destroyed";
            EXPECT_EQ(game.getState(), engine::Game::UNINITIALIZED);
            // The platform may call it again; nothing happens twice.
            game.stopGame();
            EXPECT_EQ(game.count(GameCall::FINALIZE), 1);
        }
        else
        {
            EXPECT_EQ(game.count(GameCall::FINALIZE), 0);
            EXPECT_TRUE(windowAfterRequest);
        }
    }
}

TEST_F(PlatformTest, TerminationSignalsEndTheLoopThroughTheStopSequence)
{
    // SIGHUP is a closed terminal: the program ends as it does for the others.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(strsignal(signal));
        ScriptedGame game;
        game.onUpdate = [signal](ScriptedGame&, int frame, float)
        {
            if (frame == 3)
                std::raise(signal);
        };
        // Even with the close box disabled: the operator's Ctrl+C must not
        // lose what finalize saves.
        int code = testsupport::runGame(game, [] { engine::Platform::setCloseEnabled(false); });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(game.count(GameCall::FINALIZE), 1);
        EXPECT_EQ(game.frames, 3) << "no frame after the signal's round";
        EXPECT_EQ(game.count(GameCall::RENDER), 3) << "the frame that saw the signal still finishes";
    }
}

TEST_F(PlatformTest, ABrokenPipeNeitherEndsNorStopsTheLoop)
{
    ScriptedGame game;
    game.onUpdate = [](ScriptedGame&, int frame, float)
    {
        if (frame == 2)
            std::raise(SIGPIPE);
    };
    game.onRender = [](ScriptedGame& g, int frame)
    {
        if (frame == 5)
            g.requestQuit();
    };
    EXPECT_EQ(testsupport::runGame(game), 0);
    EXPECT_EQ(game.frames, 5) << "the loop stopped at the broken pipe";
    EXPECT_EQ(game.count(GameCall::FINALIZE), 0) << "a broken pipe is no request to stop";
}

TEST_F(PlatformTest, RequestQuitFromRenderEndsTheLoopWithZeroAndNoFinalize)
{
    ScriptedGame game;
    game.onRender = [](ScriptedGame& g, int frame)
    {
        if (frame == 4)
            g.requestQuit();
    };
    EXPECT_EQ(testsupport::runGame(game), 0);
    EXPECT_EQ(game.frames, 4);
    EXPECT_EQ(game.count(GameCall::RENDER), 4);
    EXPECT_EQ(game.count(GameCall::FINALIZE), 0);
    EXPECT_EQ(game.getState(), engine::Game::UNINITIALIZED);
}

TEST_F(PlatformTest, EachFrameIsReportedPresentedWhenItsPictureIsOnTheScreen)
{
    // Each frame fills the window with a colour of its own; when the frame
    // is reported presented the X server must already show that colour, as
    // the drill stamps its targets' turn then.
    ScriptedGame game;
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};
    game.onRender = [&](ScriptedGame& g, int frame)
    {
        const uint32_t c = colours[(frame - 1) % 5];
        glClearColor(float(c >> 16 & 0xFF) / 255.0f, float(c >> 8 & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
                     1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (frame == 6)
            g.requestQuit();
    };
    std::vector<uint32_t> shown;
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    game.onPresented = [&](ScriptedGame&, int)
    {
        glFinish();
        const testsupport::XWindowInfo window = testsupport::xWindowInfo();
        XImage* image = window.id != 0 ? XGetImage(x, window.id, window.width / 2, window.height / 2, 1, 1,
                                                   AllPlanes, ZPixmap)
                                       : nullptr;
        shown.push_back(image != nullptr ? static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF : 1u);
        if (image != nullptr)
            XDestroyImage(image);
    };
    EXPECT_EQ(testsupport::runGame(game), 0);
    XCloseDisplay(x);
    // Each frame after its render and before the next update; the frame
    // that quit is never presented.
    ASSERT_EQ(game.presented.size(), 5u);
    for (size_t i = 0; i < game.presented.size(); ++i)
    {
        const auto [frame, at] = game.presented[i];
        EXPECT_EQ(frame, static_cast<int>(i) + 1);
        ASSERT_GT(at, 0u);
        EXPECT_EQ(game.calls[at - 1].kind, GameCall::RENDER) << "frame " << frame;
        EXPECT_EQ(game.calls[at - 1].a, frame) << "frame " << frame;
    }
    ASSERT_EQ(shown.size(), 5u);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], colours[i]) << "frame " << i + 1 << " was reported before it was on the screen";
}

TEST_F(PlatformTest, ResizeReachesTheGameOnlyWhenTheSizeChanges)
{
    config("window {\n resizable = true\n}\n");
    ScriptedGame game;
    StepResult result;
    unsigned int widthAfter = 0, heightAfter = 0;
    testsupport::runSteps(
        game,
        {{[] { SDL_SetWindowSize(engine::Platform::window(), 800, 600); }, nullptr, true, 3000.0},
         {[&]
          {
              widthAfter = game.windowWidth();
              heightAfter = game.windowHeight();
              game.dispatchResize(800, 600);
          },
          nullptr, false, 0.0}},
        &result);
    testsupport::runGame(game);
    std::vector<GameCall> resizes = game.since(0, {GameCall::RESIZE});
    ASSERT_EQ(resizes.size(), 1u) << "the first frame's own resize pass and the same size again call nothing";
    EXPECT_EQ(resizes[0].a, 800);
    EXPECT_EQ(resizes[0].b, 600);
    EXPECT_EQ(widthAfter, 800u);
    EXPECT_EQ(heightAfter, 600u);
    // The viewport is the application's to change, not the resize's.
    EXPECT_EQ(game.viewRect(), engine::FloatRect(0.0f, 0.0f, 1280.0f, 720.0f));
}

// Fatal set-up failures end the process with status 255 and the message.
TEST(PlatformDeathTest, SetUpFailuresAreFatalWithTheirMessage)
{
    // Forked children (the default style): a re-run child would start X
    // servers of its own that nothing stops. Death tests run before the
    // other suites, so no renderer threads exist yet at the fork.
    testsupport::TempWorkingDir folder;

    EXPECT_EXIT(
        {
            // No X server answers there.
            SDL_setenv("DISPLAY", ":32123", 1);
            testsupport::ignoreLeaksFromHere();
            ScriptedGame game;
            engine::Platform::create(&game);
        },
        ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        // SDL's own reason follows the message.
        "^engine::Platform::create -- Failed to register window class: [^\n]*x11[^\n]*\\.\n$");

    {
        testsupport::Xvfb noGL("1280x1024x24", {"-extension", "GLX"});
        ASSERT_TRUE(noGL.running());
        EXPECT_EXIT(
            {
                testsupport::ignoreLeaksFromHere();
                ScriptedGame game;
                engine::Platform::create(&game);
            },
            ::testing::ExitedWithCode(testsupport::fatalExitStatus),
            "^engine::initializeGL -- Failed to choose a pixel format: .+\\.\n$");
    }

    {
        // Neither 800 x 600 nor the 1280 x 720 fall-back is a mode of this
        // 1024 x 768 screen.
        testsupport::Xvfb small("1024x768x24");
        ASSERT_TRUE(small.running());
        folder.write("game.config", "window {\n fullscreen = true\n width = 800\n height = 600\n}\n");
        EXPECT_EXIT(
            {
                testsupport::ignoreLeaksFromHere();
                ScriptedGame game;
                engine::Platform::create(&game);
            },
            ::testing::ExitedWithCode(testsupport::fatalExitStatus),
            "^engine::Platform::create -- Failed to start game in full-screen mode with resolution "
            "1280x720.\n$");

        folder.write("game.config", "window {\n x = left\n}\n");
        EXPECT_EXIT(
            {
                testsupport::ignoreLeaksFromHere();
                ScriptedGame game;
                engine::Platform::create(&game);
            },
            ::testing::ExitedWithCode(testsupport::fatalExitStatus),
            "^engine::Properties::getInt -- Error attempting to parse property 'x' as an integer.\n$");
    }
}

TEST_F(PlatformTest, ModifierKeyStateFollowsHeldKeys)
{
    ScriptedGame game;
    StepResult result;
    struct State
    {
        bool control, shift;
    };
    std::vector<State> seen;
    auto look = [&seen] { seen.push_back({engine::isControlDown(), engine::isShiftDown()}); };
    testsupport::runSteps(game,
                          {focusStep(),
                           inputStep({"keydown", "Control_L"}),
                           {[&]
                            {
                                look();
                                xdotool({"keydown", "Shift_R"});
                            },
                            nullptr, true, 3000.0},
                           {[&]
                            {
                                look();
                                xdotool({"keyup", "Control_L", "keyup", "Shift_R"});
                            },
                            nullptr, true, 3000.0},
                           {look, nullptr, false, 0.0}},
                          &result);
    testsupport::runGame(game);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].control);
    EXPECT_FALSE(seen[0].shift);
    EXPECT_TRUE(seen[1].control);
    EXPECT_TRUE(seen[1].shift);
    EXPECT_FALSE(seen[2].control);
    EXPECT_FALSE(seen[2].shift);
}

TEST_F(PlatformTest, PointerAndSwapIntervalReachTheWindowSystem)
{
    ScriptedGame game;
    int hiddenState = -1, shownState = -1, intervalOff = -1, intervalOn = -1;
    bool flagOff = true, flagOn = false;
    game.onUpdate = [&](ScriptedGame& g, int, float)
    {
        engine::Platform::showPointer(false);
        hiddenState = SDL_ShowCursor(SDL_QUERY);
        engine::Platform::showPointer(true);
        shownState = SDL_ShowCursor(SDL_QUERY);
        engine::Game::setVerticalSync(false);
        intervalOff = SDL_GL_GetSwapInterval();
        flagOff = engine::Game::isVerticalSync();
        engine::Game::setVerticalSync(true);
        intervalOn = SDL_GL_GetSwapInterval();
        flagOn = engine::Game::isVerticalSync();
        g.requestQuit();
    };
    testsupport::runGame(game);
    EXPECT_EQ(hiddenState, SDL_DISABLE);
    EXPECT_EQ(shownState, SDL_ENABLE);
    EXPECT_EQ(intervalOff, 0);
    EXPECT_FALSE(flagOff);
    // The flag says what the driver really does: it drops to false where
    // the swap interval cannot be set.
    EXPECT_EQ(flagOn, intervalOn == 1);
}
