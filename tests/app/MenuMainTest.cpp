// The application object in this process, on the real platform layer (an SDL
// window with Mesa's OpenGL under Xvfb), the real shot ring written by the
// camera simulator, and a scratch installation with stand-in menus whose
// buttons stand at known places. Frames are advanced by hand, so each test
// decides exactly what happens between two frames.

#include "app/MenuMain.h"
#include "app/Startup.h"
#include "config/EventTrace.h"
#include "drill/AppFlags.h"
#include "drill/GameBase.h"
#include "drill/Target.h"
#include "framework/Platform.h"
#include "framework/PlatformKeys.h"
#include "os/Process.h"
#include "os/SharedMemory.h"
#include "screens/OptionsScreen.h"
#include "shot/CameraInterface.h"
#include "tests/support/AudioDevice.h"
#include "tests/support/DrillInstallation.h"
#include "tests/support/Environment.h"
#include "tests/support/Leftovers.h"
#include "tests/support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Positions = testsupport::StandInPositions;

class MenuMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        audiotest::useNullOutputUnlessSet();
        testsupport::sweepLeftovers(testsupport::programTestKinds());
        ring_ = "/" + testsupport::leftoverName("menumain");
        testsupport::setEnvironment("DRAWDRILL_SHM_NAME", ring_.c_str());
        previous_ = fs::current_path();
        folder_ = testsupport::makeDrillInstallation(testsupport::MenuLayouts::StandIn);
        fs::current_path(folder_);
        trace_ = fs::path(folder_) / "trace.txt";
        testsupport::setEnvironment("DRAWDRILL_TRACE", trace_.c_str());
        stopEventTrace();
        startEventTrace();
        setQuitRequested(false);

        menu_ = std::make_unique<MenuMain>(0, 0, 1920, 1080, StartFlagTestMode);
        platform_ = engine::Platform::create(menu_.get());
        ASSERT_NE(platform_, nullptr);
        // Keeps the GL driver mapped after the window system closes, so
        // what it keeps until exit stays attributable to it.
        testsupport::pinLoadedLibraries();
        ASSERT_EQ(menu_->startGame(), 0);
    }

    void TearDown() override
    {
        menu_.reset();
        delete platform_;
        stopEventTrace();
        testsupport::unsetEnvironment("DRAWDRILL_TRACE");
        testsupport::unsetEnvironment("DRAWDRILL_SHM_NAME");
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        testsupport::removeDrillInstallation(folder_);
        // The program made the block; nothing needs it after the test.
        os::SharedMemory::remove(ring_);
    }

    // A shot at window pixel (x, y), written by the camera simulator.
    void shoot(int x, int y)
    {
        auto camsim = os::ChildProcess::start({DRAWDRILL_TOOLS_DIR "/camsim" DRAWDRILL_EXE_SUFFIX, "--name",
                                               ring_, std::to_string(x) + "," + std::to_string(y)});
        ASSERT_TRUE(camsim);
        ASSERT_EQ(camsim->wait(30000), 0);
    }

    // Several shots written by one camera run, so they wait in the ring together.
    void shootAll(const std::vector<std::pair<int, int>>& points)
    {
        std::vector<std::string> args = {DRAWDRILL_TOOLS_DIR "/camsim" DRAWDRILL_EXE_SUFFIX, "--name", ring_,
                                         "--quiet"};
        for (const auto& p : points)
            args.push_back(std::to_string(p.first) + "," + std::to_string(p.second));
        auto camsim = os::ChildProcess::start(args);
        ASSERT_TRUE(camsim);
        ASSERT_EQ(camsim->wait(30000), 0);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            menu_->advanceFrame();
            engine::Platform::swapBuffers();
            menu_->dispatchFramePresented();
        }
    }

    std::vector<std::string> traceEvents() const
    {
        std::ifstream in(trace_);
        std::vector<std::string> events;
        std::string line;
        while (std::getline(in, line))
            events.push_back(line.substr(line.find(' ') + 1));
        return events;
    }

    std::string ring_;
    fs::path previous_;
    std::string folder_;
    fs::path trace_;
    std::unique_ptr<MenuMain> menu_;
    engine::Platform* platform_ = nullptr;
};

TEST_F(MenuMainTest, WindowGeometryTitleAndIconComeFromTheInstallation)
{
    EXPECT_FALSE(menu_->title().empty()) << "the shipped game.config names the window";
    EXPECT_EQ(engine::Platform::clientWidth(), 1280u);
    EXPECT_EQ(engine::Platform::clientHeight(), 720u);

    EXPECT_TRUE(setWindowIcon(engine::Platform::window(), "res/Textures/Icon.png"));
    EXPECT_FALSE(setWindowIcon(engine::Platform::window(), "res/Textures/NoSuchIcon.png"));
    EXPECT_FALSE(setWindowIcon(nullptr, "res/Textures/Icon.png"));

    // A damaged icon is skipped; the image loader's ordinary read would end
    // the process here.
    std::ifstream in("res/Textures/Icon.png", std::ios::binary);
    const std::string icon((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(icon.size(), 64u);
    std::string flipped = icon;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);
    const struct
    {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"half.png", icon.substr(0, icon.size() / 2)},
        {"flipped.png", flipped},
        {"header.png", icon.substr(0, 8)},
        {"text.png", "not a picture"},
        {"empty.png", ""},
    };
    for (const auto& d : damaged)
    {
        std::ofstream(d.name, std::ios::binary) << d.bytes;
        EXPECT_FALSE(setWindowIcon(engine::Platform::window(), d.name)) << d.name;
    }
    fs::create_directory("folder.png");
    EXPECT_FALSE(setWindowIcon(engine::Platform::window(), "folder.png"));

    // An untitled window keeps its close box; the drill's window loses it.
    engine::Platform::setCloseEnabled(true);
    EXPECT_FALSE(decorateWindow(""));
    EXPECT_TRUE(engine::Platform::isCloseEnabled());
    EXPECT_TRUE(decorateWindow(menu_->title()));
    EXPECT_FALSE(engine::Platform::isCloseEnabled());
}

TEST_F(MenuMainTest, ShotsWaitingBeforeTheFirstFrameAreDroppedLaterOnesClick)
{
    // Left over from before the program ran: a shot at the quit button.
    shoot(Positions::backX + 20, Positions::backY + 12);
    frames(1);
    ASSERT_EQ(menu_->menuState(), 1) << "the parts and the round controller exist after the first frame";
    std::shared_ptr<CameraInterface> camera = cameraInterface();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->isGameActive());
    frames(3);
    EXPECT_FALSE(quitRequested()) << "the stale shot must not press Quit";
    EXPECT_EQ(menu_->getState(), engine::Game::RUNNING);

    shoot(Positions::startX + 20, Positions::startY + 12);
    frames(2);
    std::shared_ptr<GameBase> game = gameBase();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->screenState(), ScreenState::InDrill) << "a shot at Start starts the drill";

    // Shutting down marks the ring inactive so the camera stops sending.
    menu_->finalizeParts();
    EXPECT_FALSE(camera->isGameActive());
    EXPECT_FALSE(cameraInterface());
}

TEST_F(MenuMainTest, LetterMTogglesThePointerUnlessAFieldTakesIt)
{
    frames(1);
    ASSERT_EQ(menu_->menuState(), 1);
    const bool before = engine::Platform::isPointerVisible();
    menu_->windowMessageEvent(engine::WINDOW_MESSAGE_CHAR, 'm', 0);
    EXPECT_EQ(engine::Platform::isPointerVisible(), cursorVisible());
    EXPECT_NE(engine::Platform::isPointerVisible(), before);
    menu_->windowMessageEvent(engine::WINDOW_MESSAGE_CHAR, 'M', 0);
    EXPECT_EQ(engine::Platform::isPointerVisible(), before) << "capital M toggles as well";
    EXPECT_EQ(cursorVisible(), before);

    // On the options screen with the shooters field focused, the field takes it.
    std::shared_ptr<GameBase> game = gameBase();
    game->setScreenState(ScreenState::OptionsMenu);
    game->optionsScreen()->activate();
    menu_->mouseEvent(engine::Mouse::MOUSE_PRESS_LEFT_BUTTON, Positions::shootersX + 10,
                      Positions::shootersY + 10, 0);
    menu_->mouseEvent(engine::Mouse::MOUSE_RELEASE_LEFT_BUTTON, Positions::shootersX + 10,
                      Positions::shootersY + 10, 0);
    frames(1);
    ASSERT_TRUE(game->keyChar('5')) << "the shooters field did not take the focus";
    menu_->windowMessageEvent(engine::WINDOW_MESSAGE_CHAR, 'm', 0);
    EXPECT_EQ(engine::Platform::isPointerVisible(), before);
}

TEST_F(MenuMainTest, QuitFlagEndsTheLoopAtTheNextRender)
{
    frames(2);
    ASSERT_EQ(menu_->getState(), engine::Game::RUNNING);
    setQuitRequested(true);
    frames(1);
    EXPECT_EQ(menu_->getState(), engine::Game::UNINITIALIZED);
    const std::vector<std::string> events = traceEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "screen MainMenu");
    EXPECT_EQ(events.back(), "quit");
}

// A window pixel (the test window is the 1280 x 720 canvas) on an opaque
// pixel of the scoring part of a target's current picture.
bool scoringPoint(const Target& target, int& x, int& y)
{
    const engine::FloatRect& d = target.destination;
    const int w = target.frameWidth();
    const int h = target.frameHeight();
    for (int py = static_cast<int>(d.y) + 2; py < d.y + d.height; ++py)
    {
        const float v = (static_cast<float>(py) - d.y) / d.height * static_cast<float>(h);
        if (v >= 250.0f)
            break;
        for (int px = static_cast<int>(d.x) + 2; px < d.x + d.width; ++px)
        {
            const int column =
                static_cast<int>((static_cast<float>(px) - d.x) / d.width * static_cast<float>(w));
            const int row = static_cast<int>(static_cast<float>(h) - v);
            if (column < 0 || column >= w || row < 0 || row >= h)
                continue;
            if (target.pixels()[(static_cast<std::size_t>(row) * w + column) * 4 + 3] != 0)
            {
                x = px;
                y = py;
                return true;
            }
        }
    }
    return false;
}

TEST_F(MenuMainTest, EveryWaitingShotIsHandedOnOldestFirstBeforeTheRoundUpdates)
{
    frames(1);
    std::shared_ptr<GameBase> game = gameBase();
    ASSERT_TRUE(game);
    game->setShooterCount(1);
    game->setPracticeMode(false);
    game->layoutTargets();
    game->setScreenState(ScreenState::InDrill);
    const Target& target = *game->targets()[0];

    // A first round shows the turned-on picture, to aim at.
    game->resetRound();
    game->armTargets();
    game->setStartCountdown(0.001f);
    frames(2);
    ASSERT_EQ(target.currentAction, "TurnOn");
    int x = 0, y = 0;
    ASSERT_TRUE(scoringPoint(target, x, y)) << "the turned-on target shows no opaque scoring pixel";

    // Second round, its countdown about to run out. Three shots wait in the
    // ring: the next frame hands them all on, oldest first, before its update
    // ends the countdown and turns the target, so the two on the target are
    // false starts and the third a click on nothing.
    game->resetRound();
    game->armTargets();
    game->setStartCountdown(0.001f);
    const size_t traced = traceEvents().size();
    shootAll({{x, y}, {x, y}, {5, 7}});
    frames(1);
    ASSERT_EQ(game->phase(), Phase::Shooting) << "the update after the shots ended the countdown";
    EXPECT_EQ(target.currentAction, "TurnOn");
    const std::vector<std::string> events = traceEvents();
    std::vector<std::string> handed;
    for (size_t i = traced; i < events.size(); ++i)
        if (events[i].rfind("false start", 0) == 0 || events[i].rfind("click", 0) == 0)
            handed.push_back(events[i]);
    EXPECT_EQ(handed, (std::vector<std::string>{"false start 1", "false start 1", "click 5 7"}))
        << "every waiting shot is read in one frame, oldest first, before the update";
    EXPECT_TRUE(game->falseStarts()[0]);
    EXPECT_FALSE(target.isHit);

    // The false starter's hit after the turn takes the target, but no time.
    // A frame long enough to end the turn first, so the aim point is on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    frames(1);
    shoot(x, y);
    frames(1);
    EXPECT_TRUE(target.isHit);
    EXPECT_LT(game->shooterTimes()[0], 0.0f) << "a false starter got a time";
    std::shared_ptr<CameraInterface> camera = cameraInterface();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->readIndex(), camera->writeIndex()) << "nothing is left over for the next frame";
}

} // namespace
