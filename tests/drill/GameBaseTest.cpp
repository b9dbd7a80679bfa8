// The round controller on real OpenGL (Mesa under Xvfb), OpenAL's null output
// and the installation data of the build's program folder: targets, pictures,
// sounds, fonts and skins as the program loads them. The test runs in a
// scratch folder that links the installed data, so the drill options it
// saves never touch the program folder. A menu layout or translations file
// the installation does not have yet is written as a small stand-in.

#include "drill/GameBase.h"
#include "config/EventTrace.h"
#include "config/Options.h"
#include "drill/Display.h"
#include "drill/DrillParts.h"
#include "drill/Target.h"
#include "framework/AudioController.h"
#include "framework/FrameBuffer.h"
#include "framework/Game.h"
#include "framework/RenderState.h"
#include "gui/GUIButton.h"
#include "gui/GUIManager.h"
#include "gui/GUIRoot.h"
#include "log/Log.h"
#include "os/Clock.h"
#include "screens/PracticeResultScreen.h"
#include "screens/TargetScreen.h"
#include "screens/TitleScreen.h"
#include "tests/support/AudioDevice.h"
#include "tests/support/CounterRate.h"
#include "tests/support/DrillInstallation.h"
#include "tests/support/Environment.h"
#include "tests/support/GLContext.h"
#include "translations/Translations.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Everything the round controller needs around it, once per test suite: the
// window, the engine's game object (window size, viewport), audio, the
// display, the drill options, translations and the GUI manager.
class World
{
public:
    World() : gl_(1280, 720)
    {
        audiotest::useNullOutputUnlessSet();
        previous_ = fs::current_path();
        folder_ = testsupport::makeDrillInstallation(testsupport::MenuLayouts::Installed);
        fs::current_path(folder_);
        if (!gl_.valid())
            return;
        audio_.initialize();
        // As the game's start-up does: the render-state record and the
        // window's frame buffer, which the display presents into.
        engine::RenderState::createDefaultState();
        engine::FrameBuffer::createDefault();
        game_.dispatchResize(1280, 720);
        game_.setViewRect(engine::FloatRect(0.0f, 0.0f, 1280.0f, 720.0f));
        setCurrentDisplay(Display::create(1280, 720));
        Options::setInstance(Options::create());
        Translations::setInstance(Translations::create("Translations"));
        setGUIManager(GUIManager::create("UI/"));
        ready_ = currentDisplay() && Options::instance() && Translations::instance() && getGUIManager();
    }

    ~World()
    {
        setGUIManager(nullptr);
        Translations::setInstance(nullptr);
        Options::setInstance(nullptr);
        setCurrentDisplay(nullptr);
        if (gl_.valid())
        {
            engine::FrameBuffer::releaseDefault();
            engine::RenderState::releaseDefaultState();
            audio_.terminate();
        }
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        testsupport::removeDrillInstallation(folder_.string());
    }

    bool ready() const { return ready_; }
    std::string error() const { return gl_.valid() ? "the installation data did not load" : gl_.error(); }
    const fs::path& folder() const { return folder_; }

private:
    engine::Game game_;
    testsupport::GLContext gl_;
    engine::AudioController audio_;
    fs::path previous_;
    fs::path folder_;
    bool ready_ = false;
};

class GameBaseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world_ = new World(); }
    static void TearDownTestSuite()
    {
        delete world_;
        world_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(world_->ready()) << world_->error() << " (run under xvfb-run; build the data first)";
        std::shared_ptr<Options> options = Options::instance();
        options->Shooters = 1;
        options->PracticeMode = false;
        options->DelayOffset = 0.17f;
        options->TargetPosition = 700.0f;
        options->TargetScale = 0.5633803f;
        options->StartDelay = 0.0f;
        options->EndDelay = 2.0f;
        game_ = GameBase::create();
        ASSERT_TRUE(game_) << "GameBase::create failed";
    }

    void TearDown() override { game_.reset(); }

    // One frame as the platform's loop makes it: update, render, and the
    // swapped frame reported as presented.
    void frame(float ms = 16.0f)
    {
        game_->update(ms);
        game_->render(ms);
        game_->framePresented();
    }

    // As if the round had begun, and the targets turned, `ms` earlier: a
    // camera stamp is never later than the moment the drill reads it, so
    // the shots the tests stamp some hundred milliseconds after the turn
    // must lie in the past, and after the round's beginning.
    void rewindRound(double ms)
    {
        for (int i = 0; i < game_->targetsInUse(); ++i)
            game_->targets()[i]->turnOnTime -= ms;
        game_->setRoundBeganStamp(game_->roundBeganStamp() -
                                  static_cast<int64_t>(std::llround(ms * game_->ticksPerMs())));
    }

    // A camera shot as the drill reads it 20 ms after its stamp: as fresh as
    // a camera delivers it.
    void deliver(const CameraShot& shot)
    {
        game_->onCameraShot(shot, shot.time + static_cast<int64_t>(std::llround(20.0 * game_->ticksPerMs())));
    }

    // Starts a round and runs frames until the targets are turned on and
    // stamped, as after a real countdown.
    void startRound(int shooters, bool practice)
    {
        game_->setShooterCount(shooters);
        game_->setPracticeMode(practice);
        game_->layoutTargets();
        game_->setScreenState(ScreenState::InDrill);
        game_->resetRound();
        game_->armTargets();
        game_->setStartCountdown(0.01f);
        frame(); // "Off" applied, the countdown runs out: turned and stamped when presented
        ASSERT_EQ(game_->phase(), Phase::Shooting);
        for (int i = 0; i < game_->targetsInUse(); ++i)
            ASSERT_GE(game_->targets()[i]->turnOnTime, 0.0) << "target " << i << " was not stamped";
        rewindRound(2000.0);
        // And the wait before the turn as long as a real one, so a shot
        // just before the turn lies inside the round.
        game_->setRoundBeganStamp(game_->roundBeganStamp() -
                                  static_cast<int64_t>(std::llround(3000.0 * game_->ticksPerMs())));
    }

    // A canvas point on an opaque pixel of the scoring part of target i,
    // found the way the hit test reads the picture.
    void aimAt(int i, int& x, int& y) const
    {
        const Target& target = *game_->targets()[i];
        const engine::FloatRect& d = target.destination;
        const int w = target.frameWidth();
        const int h = target.frameHeight();
        const int centre = static_cast<int>(d.x + d.width * 0.5f);
        for (int dy = static_cast<int>(std::ceil(d.y)) + 2; dy < d.y + d.height; ++dy)
        {
            for (int dx : {0, -2, 2, -5, 5, -10, 10})
            {
                const int px = centre + dx;
                const float v = (static_cast<float>(dy) - d.y) / d.height * static_cast<float>(h);
                if (v >= 250.0f)
                    break;
                const int column =
                    static_cast<int>((static_cast<float>(px) - d.x) / d.width * static_cast<float>(w));
                const int row = static_cast<int>(static_cast<float>(h) - v);
                if (column < 0 || column >= w || row < 0 || row >= h)
                    continue;
                if (target.pixels()[(static_cast<std::size_t>(row) * w + column) * 4 + 3] != 0)
                {
                    x = px;
                    y = dy;
                    return;
                }
            }
        }
        ADD_FAILURE() << "target " << i << " shows no opaque pixel in its scoring part";
    }

    // A camera shot at canvas (x, y) (the window is 1280 x 720) stamped
    // `afterMs` after target i was turned on.
    CameraShot shotAt(int x, int y, int i, double afterMs) const
    {
        CameraShot shot;
        shot.x = static_cast<float>(x) + 0.25f;
        shot.y = static_cast<float>(y) + 0.25f;
        const double ms = game_->targets()[i]->turnOnTime + afterMs;
        shot.time = static_cast<int64_t>(std::llround(ms * game_->ticksPerMs()));
        return shot;
    }

    static World* world_;
    std::shared_ptr<GameBase> game_;
};

World* GameBaseTest::world_ = nullptr;

// The pixels of a canvas rectangle (y down) as presented in the 1280 x 720
// window, where a canvas pixel is a window pixel; RGBA rows top first.
std::vector<testsupport::RGBA> canvasPixels(int x, int y, int w, int h)
{
    std::vector<testsupport::RGBA> bottomUp(static_cast<std::size_t>(w) * h);
    glReadPixels(x, Display::CanvasHeight - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<testsupport::RGBA> rows;
    for (int row = h - 1; row >= 0; --row)
        rows.insert(rows.end(), bottomUp.begin() + row * w, bottomUp.begin() + (row + 1) * w);
    return rows;
}

int differingPixels(const std::vector<testsupport::RGBA>& a, const std::vector<testsupport::RGBA>& b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += testsupport::near(a[i], b[i], 24) ? 0 : 1;
    return count;
}

TEST_F(GameBaseTest, MissingInstallationDataFailsCreationWithItsMessage)
{
    const struct
    {
        const char* path; // moved away for the case
        const char* messages[2];
    } cases[] = {
        {"UI/ResultsMenu.xml", {"Unable to load results menu", "Unable to create screens"}},
        {"UI/MainMenu.xml", {"Unable to load title menu", "Unable to create screens"}},
        {"Actions", {"Unable to setup targets", nullptr}},
    };
    game_.reset();
    for (const auto& c : cases)
    {
        const fs::path path = world_->folder() / c.path;
        const fs::path away = path.string() + ".away";
        fs::rename(path, away);
        const std::size_t logged = Log::instance()->pieces().size();
        EXPECT_FALSE(GameBase::create()) << "without " << c.path;
        fs::rename(away, path);

        std::string log;
        for (std::size_t i = logged; i < Log::instance()->pieces().size(); ++i)
            log += Log::instance()->pieces()[i];
        for (const char* message : c.messages)
        {
            if (message == nullptr)
                continue;
            EXPECT_NE(log.find(message), std::string::npos)
                << c.path << ": no \"" << message << "\" in " << log;
        }
    }
    // Everything back in place: the drill comes up again.
    EXPECT_TRUE(GameBase::create());
}

TEST_F(GameBaseTest, LaysTargetsOutInEqualSlotsForOneToFiveShooters)
{
    game_->setTargetScale(0.5f);
    game_->setTargetPosition(700.0f);
    const float w = 0.5f * 284.0f;
    const float h = 0.5f * 610.0f;
    for (int n = 1; n <= 5; ++n)
    {
        // Unused targets keep the rectangles of an earlier layout.
        game_->setShooterCount(5);
        game_->layoutTargets();
        game_->setShooterCount(n);
        game_->layoutTargets();
        const float slot = 1280.0f / static_cast<float>(n);
        for (int i = 0; i < GameBase::TargetCount; ++i)
        {
            const engine::FloatRect& d = game_->targets()[i]->destination;
            const float centre =
                i < n ? (static_cast<float>(i) + 0.5f) * slot : (static_cast<float>(i) + 0.5f) * 256.0f;
            EXPECT_NEAR(d.x + d.width * 0.5f, centre, 1e-3f) << n << " shooters, target " << i;
            EXPECT_NEAR(d.width, w, 1e-4f);
            EXPECT_NEAR(d.height, h, 1e-4f);
            EXPECT_NEAR(d.y, 700.0f - h, 1e-3f);
        }
    }
    game_->setPracticeMode(true);
    game_->layoutTargets();
    EXPECT_EQ(game_->targetsInUse(), 1) << "practice mode uses one target whatever the shooter count";
    EXPECT_NEAR(game_->targets()[0]->destination.x + w * 0.5f, 640.0f, 1e-3f);
}

TEST_F(GameBaseTest, TargetsStayOnTheCanvasWhenTheShooterCountRisesAfterPlacing)
{
    // Placed for one lane as large as the canvas allows (or larger, as a
    // hand-edited Options.ini may say), then more shooters come.
    for (float placed : {720.0f / 610.0f, 2.0f})
    {
        game_->setTargetScale(placed);
        game_->setTargetPosition(720.0f);
        for (int n = 1; n <= 5; ++n)
        {
            game_->setShooterCount(n);
            game_->layoutTargets();
            float widest = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                const engine::FloatRect& d = game_->targets()[i]->destination;
                EXPECT_GE(d.x, -1e-3f) << placed << ", " << n << " shooters, target " << i;
                EXPECT_LE(d.x + d.width, 1280.0f + 1e-3f) << placed << ", " << n << " shooters, target " << i;
                EXPECT_GE(d.y, -1e-3f) << placed << ", " << n << " shooters, target " << i;
                EXPECT_LE(d.y + d.height, 720.0f + 1e-3f) << placed << ", " << n << " shooters";
                widest = std::max(widest, d.width);
            }
            // As large as the lanes allow: the canvas height for one or
            // two, a lane's width from three on.
            const float fit = std::min(720.0f / 610.0f, 1280.0f / static_cast<float>(n) / 284.0f);
            EXPECT_NEAR(widest, fit * 284.0f, 1e-3f) << placed << ", " << n << " shooters";
            EXPECT_FLOAT_EQ(game_->targetScale(), fit) << n << " shooters";
            EXPECT_FLOAT_EQ(game_->targetScaleSetting(), placed) << "the placed scale is kept";
        }
        // Practice uses one lane: the placed size again, up to the canvas.
        game_->setPracticeMode(true);
        game_->layoutTargets();
        EXPECT_NEAR(game_->targets()[0]->destination.height, 720.0f, 1e-3f) << placed;
        game_->setPracticeMode(false);
    }
    // A scale the lanes fit at is used as placed.
    game_->setTargetScale(0.5f);
    game_->setShooterCount(5);
    EXPECT_FLOAT_EQ(game_->targetScale(), 0.5f);
}

TEST_F(GameBaseTest, ShooterCountStaysWithinTheFiveTargets)
{
    const int cases[][2] = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {1000, 5}};
    for (const auto& c : cases)
    {
        game_->setShooterCount(c[0]);
        EXPECT_EQ(game_->shooterCount(), c[1]) << "asked for " << c[0];
        game_->layoutTargets(); // must never address a sixth target
    }
}

TEST_F(GameBaseTest, WindowPointsMapToTheCanvasTruncatedAndSaturated)
{
    struct Case
    {
        float x, y;
        unsigned w, h;
        int cx, cy;
    } const cases[] = {
        {960.0f, 540.0f, 1920, 1080, 640, 360},
        {1919.9f, 1079.9f, 1920, 1080, 1279, 719},
        {-1.4f, -0.5f, 1920, 1080, 0, 0}, // toward zero, not down
        {100.7f, 50.2f, 1280, 720, 100, 50},
        {1e30f, -1e30f, 1280, 720, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases)
    {
        int x = 0;
        int y = 0;
        GameBase::windowToCanvas(c.x, c.y, c.w, c.h, x, y);
        EXPECT_EQ(x, c.cx) << c.x << " on " << c.w;
        EXPECT_EQ(y, c.cy) << c.y << " on " << c.h;
    }
}

TEST_F(GameBaseTest, RandomStartCountdownLiesTwoToFiveSecondsAboveTheStartDelay)
{
    game_->setStartDelay(3.0f);
    float lowest = 100.0f;
    float highest = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        game_->resetRound();
        lowest = std::min(lowest, game_->startCountdown());
        highest = std::max(highest, game_->startCountdown());
        ASSERT_EQ(game_->phase(), Phase::Waiting);
    }
    EXPECT_GE(lowest, 5.0f);
    EXPECT_LE(highest, 8.0f);
    EXPECT_GT(highest - lowest, 1.0f) << "the wait must vary from round to round";
}

TEST_F(GameBaseTest, LongFrameAdvancesCountdownsByOneSixtiethOnly)
{
    game_->setScreenState(ScreenState::InDrill);
    game_->resetRound();
    game_->setStartCountdown(1.0f);
    game_->update(300.0f);
    EXPECT_NEAR(game_->startCountdown(), 1.0f - 1.0f / 60.0f, 1e-5f);
    game_->update(250.0f); // not above the limit: counts whole
    EXPECT_NEAR(game_->startCountdown(), 1.0f - 1.0f / 60.0f - 0.25f, 1e-5f);
}

TEST_F(GameBaseTest, RoundTimesHitsFromCounterStampsFlashFirstThenTurnOff)
{
    game_->setDelayOffset(0.1f);
    startRound(2, false);

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    aimAt(0, x0, y0);
    aimAt(1, x1, y1);

    // Shooter 2 hits first: its target flashes, shooter 1's later hit turns off.
    deliver(shotAt(x1, y1, 1, 412.0));
    EXPECT_EQ(game_->targets()[1]->pendingAction, "Flash");
    EXPECT_NEAR(game_->shooterTimes()[1], 0.312f, 1e-4f) << "0.412 s less the 0.1 s offset";
    EXPECT_LT(game_->shooterTimes()[0], 0.0f);

    deliver(shotAt(x0, y0, 0, 1234.5));
    EXPECT_EQ(game_->targets()[0]->pendingAction, "TurnOff");
    EXPECT_NEAR(game_->shooterTimes()[0], 1.1345f, 1e-4f);
    EXPECT_EQ(game_->shotMarks().size(), 2u);
    EXPECT_EQ(game_->shotMarks()[0].x, static_cast<float>(x1)) << "marks are canvas points, truncated";

    frame(); // all hit: the render ends the round
    EXPECT_EQ(game_->phase(), Phase::Results);
    EXPECT_FLOAT_EQ(game_->endCountdown(), 2.0f);
    EXPECT_LT(game_->shootingTime(), 1.0f);

    // A normal round does not restart by itself.
    for (int i = 0; i < 40; ++i)
        frame(100.0f);
    EXPECT_EQ(game_->phase(), Phase::Results);
    EXPECT_NEAR(game_->shooterTimes()[1], 0.312f, 1e-4f);
}

TEST_F(GameBaseTest, LaterShotsAtAHitTargetMissAndKeepTheFirstTime)
{
    startRound(2, false);
    int x = 0, y = 0;
    aimAt(0, x, y);
    deliver(shotAt(x, y, 0, 300.0));
    const float first = game_->shooterTimes()[0];
    EXPECT_NEAR(first, 0.3f - game_->delayOffset(), 1e-4f);

    frame(); // "Flash" takes effect: the target no longer counts shots
    deliver(shotAt(x, y, 0, 700.0));
    EXPECT_EQ(game_->shooterTimes()[0], first);
    EXPECT_EQ(game_->shotMarks().size(), 2u) << "a miss leaves its mark too";

    // Far from every target, and not a number at all.
    deliver(shotAt(5, 5, 0, 800.0));
    CameraShot broken = shotAt(x, y, 1, 100.0);
    broken.x = std::numeric_limits<float>::quiet_NaN();
    game_->onCameraShot(broken);
    broken.x = 10.0f;
    broken.y = std::numeric_limits<float>::infinity();
    game_->onCameraShot(broken);
    EXPECT_EQ(game_->shotMarks().size(), 3u) << "shots without finite coordinates are dropped";
    EXPECT_LT(game_->shooterTimes()[1], 0.0f);
    EXPECT_EQ(game_->phase(), Phase::Shooting);
}

TEST_F(GameBaseTest, DelayOffsetLargerThanTheReactionRecordsZero)
{
    game_->setDelayOffset(0.5f);
    startRound(1, false);
    int x = 0, y = 0;
    aimAt(0, x, y);
    deliver(shotAt(x, y, 0, 200.0));
    EXPECT_EQ(game_->shooterTimes()[0], 0.0f);
}

TEST_F(GameBaseTest, MouseShotTakesItsTimeFromTheCounter)
{
    startRound(1, false);
    int x = 0, y = 0;
    aimAt(0, x, y);
    game_->mouseDown(x, y);
    game_->mouseUp(x, y);
    const float t = game_->shooterTimes()[0];
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 5.0f) << "the time since the targets turned on, not since boot";
}

TEST_F(GameBaseTest, EightSecondsWithoutAHitEndTheRoundWithoutTimes)
{
    startRound(3, false);
    for (int i = 0; i < 79; ++i)
        frame(100.0f);
    EXPECT_EQ(game_->phase(), Phase::Shooting) << "after " << game_->shootingTime() << " s";
    frame(100.0f);
    frame(100.0f);
    EXPECT_EQ(game_->phase(), Phase::Results);
    for (float t : game_->shooterTimes())
        EXPECT_LT(t, 0.0f);
}

TEST_F(GameBaseTest, PracticeRoundsUseTheFirstTargetAndRepeatAfterTheEndDelay)
{
    game_->clearPracticeTimes();
    game_->setShooterCount(5);
    for (int round = 0; round < 2; ++round)
    {
        startRound(5, true);
        EXPECT_EQ(game_->targetsInUse(), 1);
        int x = 0, y = 0;
        aimAt(0, x, y);
        deliver(shotAt(x, y, 0, 250.0 + 100.0 * round));
        frame();
        ASSERT_EQ(game_->phase(), Phase::Results) << "one hit ends a practice round";
    }
    const auto& times = game_->practiceTimes();
    EXPECT_NEAR(times[0], 0.35f - game_->delayOffset(), 1e-4f) << "newest first";
    EXPECT_NEAR(times[1], 0.25f - game_->delayOffset(), 1e-4f);
    EXPECT_LT(times[2], 0.0f);

    // The end delay (2 s) runs out: the next round starts by itself.
    for (int i = 0; i < 19; ++i)
        frame(100.0f);
    EXPECT_EQ(game_->phase(), Phase::Results);
    frame(100.0f);
    frame(100.0f);
    EXPECT_EQ(game_->phase(), Phase::Waiting);
    EXPECT_EQ(game_->screenState(), ScreenState::InDrill);
    EXPECT_EQ(game_->targets()[0]->currentAction, "Off") << "armed again for the next round";
    EXPECT_GE(game_->startCountdown(), 1.9f);
}

TEST_F(GameBaseTest, ResetOnPracticeResultsStartsOneRoundEvenWhenTheEndDelayRunsOutToo)
{
    const fs::path trace = world_->folder() / "reset-trace.txt";
    testsupport::setEnvironment("DRAWDRILL_TRACE", trace.string());
    stopEventTrace();
    startEventTrace();

    // Practice results whose end countdown runs out in the very frame in
    // which "Reset" is released.
    game_->setPracticeMode(true);
    game_->setScreenState(ScreenState::InDrill);
    game_->setEndDelay(0.001f);
    game_->resetRound();
    game_->setPhase(Phase::Results);
    game_->practiceResultScreen()->show();
    GUIButton* reset = dynamic_cast<GUIButton*>(game_->practiceResultScreen()->getRoot()->find("Reset"));
    ASSERT_NE(reset, nullptr) << "the practice results layout has no Reset button";
    const engine::FloatRect r = reset->getScreen();
    const int x = static_cast<int>(r.x + r.width / 2);
    const int y = static_cast<int>(r.y + r.height / 2);
    game_->mouseDown(x, y);
    game_->mouseUp(x, y);
    game_->update(16.0f);
    stopEventTrace();
    testsupport::unsetEnvironment("DRAWDRILL_TRACE");

    EXPECT_EQ(game_->phase(), Phase::Waiting);
    std::ifstream in(trace);
    std::string line;
    int waits = -1;
    while (std::getline(in, line))
    {
        if (line.find("phase Results") != std::string::npos)
            waits = 0;
        else if (waits >= 0 && line.find("phase Waiting") != std::string::npos)
            ++waits;
    }
    EXPECT_EQ(waits, 1) << "Reset and the end countdown must not both start a round";
}

TEST_F(GameBaseTest, EscapeEndsTheRoundAtOnceAndStopsTheAutomaticNextRound)
{
    game_->setPracticeMode(true);
    game_->setScreenState(ScreenState::InDrill);
    game_->resetRound();
    game_->armTargets();
    frame();
    ASSERT_EQ(game_->phase(), Phase::Waiting);
    EXPECT_TRUE(game_->keyDown(27));
    EXPECT_EQ(game_->phase(), Phase::Results);
    EXPECT_EQ(game_->endCountdown(), 0.0f);
    for (int i = 0; i < 30; ++i)
        frame(100.0f);
    EXPECT_EQ(game_->phase(), Phase::Results) << "no next round after Escape";

    game_->setScreenState(ScreenState::MainMenu);
    EXPECT_TRUE(game_->keyDown(27)) << "Escape is taken on every screen";
    EXPECT_EQ(game_->screenState(), ScreenState::MainMenu);
}

TEST_F(GameBaseTest, CameraShotOutsideShootingClicksMenusAndDoesNothingWhileWaiting)
{
    GUIButton* start = dynamic_cast<GUIButton*>(game_->titleScreen()->getRoot()->find("Start"));
    ASSERT_NE(start, nullptr) << "the title layout has no Start button";
    const engine::FloatRect r = start->getScreen();
    CameraShot shot;
    shot.x = r.x + r.width * 0.5f;
    shot.y = r.y + r.height * 0.5f;
    ASSERT_TRUE(os::queryPerformanceCounter(shot.time)); // fired now
    game_->onCameraShot(shot);
    frame(); // the title screen reads the button's events
    EXPECT_EQ(game_->screenState(), ScreenState::InDrill) << "a shot at Start starts the drill";
    ASSERT_EQ(game_->phase(), Phase::Waiting);

    const float countdown = game_->startCountdown();
    shot.x = 640.0f;
    shot.y = 400.0f;
    ASSERT_TRUE(os::queryPerformanceCounter(shot.time));
    game_->onCameraShot(shot);
    game_->mouseDown(640, 400);
    EXPECT_TRUE(game_->shotMarks().empty());
    EXPECT_EQ(game_->phase(), Phase::Waiting);
    EXPECT_EQ(game_->startCountdown(), countdown);
}

TEST_F(GameBaseTest, HitTimesAndShotMarksAreDrawnOnTheCanvas)
{
    startRound(1, false);
    const engine::FloatRect d = game_->targets()[0]->destination;
    const int centre = static_cast<int>(d.x + d.width * 0.5f);
    // The time stands centred at max(position - scale x 630, 20), above the
    // target's top edge; the band below is backdrop only before the hit.
    const int textY =
        static_cast<int>(std::max(game_->targetPosition() - game_->targetScale() * 630.0f, 20.0f));
    const auto textBefore = canvasPixels(centre - 40, textY - 12, 80, 12);
    const auto markBefore = canvasPixels(96, 96, 9, 9);

    int x = 0, y = 0;
    aimAt(0, x, y);
    CameraShot hit = shotAt(x, y, 0, 250.0);
    CameraShot miss = shotAt(100, 100, 0, 300.0);
    deliver(hit);
    deliver(miss);
    game_->render(16.0f); // still Shooting: times and marks of the running round

    const auto textAfter = canvasPixels(centre - 40, textY - 12, 80, 12);
    EXPECT_GT(differingPixels(textBefore, textAfter), 20) << "no time drawn above the hit target";
    bool white = false;
    for (const auto& p : textAfter)
        white = white || (p[0] > 200 && p[1] > 200 && p[2] > 200);
    EXPECT_TRUE(white) << "the time is drawn in white";
    EXPECT_GT(differingPixels(markBefore, canvasPixels(96, 96, 9, 9)), 10) << "no mark where the miss landed";
}

TEST_F(GameBaseTest, KeysAndCharactersGoToTheCurrentScreenOnly)
{
    game_->setScreenState(ScreenState::TargetMenu);
    game_->targetScreen()->show();
    const float position = game_->targetPosition();
    game_->keyDown(38); // Up arrow: the target screen moves the targets up
    EXPECT_FLOAT_EQ(game_->targetPosition(), position - 1.0f);

    game_->setScreenState(ScreenState::InDrill);
    game_->resetRound();
    EXPECT_FALSE(game_->keyChar('a')) << "no layer takes keys while a round waits";
    EXPECT_FALSE(game_->keyDown('A'));
}

TEST_F(GameBaseTest, TraceRecordsScreensPhasesShotsAndTimes)
{
    const fs::path trace = world_->folder() / "trace.txt";
    testsupport::setEnvironment("DRAWDRILL_TRACE", trace.string());
    stopEventTrace();
    startEventTrace();

    startRound(1, false);
    int x = 0, y = 0;
    aimAt(0, x, y);
    deliver(shotAt(x, y, 0, 500.0));
    deliver(shotAt(3, 3, 0, 600.0));
    frame();

    stopEventTrace();
    testsupport::unsetEnvironment("DRAWDRILL_TRACE");
    std::ifstream in(trace);
    std::vector<std::string> events;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        long long ms = -1;
        words >> ms;
        ASSERT_GE(ms, 0) << "each line starts with the milliseconds: " << line;
        std::string rest;
        std::getline(words, rest);
        events.push_back(rest.substr(1));
    }
    char hit[64];
    std::snprintf(hit, sizeof(hit), "shot camera %d %d hit 1", x, y);
    char time[64];
    std::snprintf(time, sizeof(time), "time 1 %.3f", 0.5 - game_->delayOffset());
    const std::vector<std::string> expected = {
        "screen InDrill",       "phase Waiting", "phase Shooting", hit, time,
        "shot camera 3 3 miss", "phase Results"};
    std::vector<std::string> drill;
    for (const std::string& e : events)
    {
        // The result screen's own lines: its times and where its panel stands.
        if (e.rfind("results", 0) != 0 && e.rfind("panel ", 0) != 0)
            drill.push_back(e);
    }
    EXPECT_EQ(drill, expected);
}

TEST_F(GameBaseTest, TheTurnIsDrawnInTheFrameTheCountdownEndsAndStampedWhenPresented)
{
    // A round first, to find a point that hits the turned-on picture.
    game_->setShooterCount(3);
    startRound(3, false);
    int x = 0, y = 0;
    aimAt(0, x, y);
    Target& target = *game_->targets()[0];

    game_->resetRound();
    game_->armTargets();
    // A countdown that is not above 0 when the phase begins never fires.
    for (float countdown : {0.0f, -1.0f})
    {
        game_->setStartCountdown(countdown);
        for (int i = 0; i < 3; ++i)
            frame(100.0f);
        ASSERT_EQ(game_->phase(), Phase::Waiting) << "countdown " << countdown;
    }
    EXPECT_EQ(target.currentAction, "Off");

    game_->setStartCountdown(0.01f);
    game_->update(16.0f); // the countdown runs out: the turn is set at once
    ASSERT_EQ(game_->phase(), Phase::Shooting);
    EXPECT_EQ(target.currentAction, "TurnOn");
    EXPECT_TRUE(target.pendingAction.empty());
    // The render's frame time is not clamped: a long frame advances the
    // animation by all of it.
    game_->render(300.0f);
    EXPECT_NEAR(target.animationTime(), std::min(0.3f, target.duration()), 1e-5f);
    EXPECT_LT(target.turnOnTime, 0.0) << "drawn is not yet on screen: no turn-on moment";

    // A shot read between the drawing and the presentation was fired
    // before the turn could be seen.
    CameraShot early = shotAt(x, y, 0, 0.0);
    ASSERT_TRUE(os::queryPerformanceCounter(early.time));
    game_->onCameraShot(early);
    EXPECT_FALSE(target.isHit);
    EXPECT_TRUE(game_->falseStarts()[0]);

    int64_t before = 0, after = 0;
    ASSERT_TRUE(os::queryPerformanceCounter(before));
    game_->framePresented();
    ASSERT_TRUE(os::queryPerformanceCounter(after));
    const double stamped = target.turnOnTime;
    EXPECT_GE(stamped, static_cast<double>(before) / game_->ticksPerMs());
    EXPECT_LE(stamped, static_cast<double>(after) / game_->ticksPerMs());
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(game_->targets()[i]->turnOnTime, stamped)
            << "lane " << i + 1 << " turned in the same frame";
    frame();
    EXPECT_EQ(target.turnOnTime, stamped) << "stamped once, at the first presented frame only";

    rewindRound(2000.0);
    int x2 = 0, y2 = 0;
    aimAt(1, x2, y2);
    deliver(shotAt(x2, y2, 1, 333.0));
    EXPECT_TRUE(game_->targets()[1]->isHit);
    EXPECT_NEAR(game_->shooterTimes()[1], 0.333f - game_->delayOffset(), 1e-4f);
}

TEST_F(GameBaseTest, ASecondHitInOneFrameTakesTheCameraStampButKeepsTheMouseTime)
{
    startRound(1, false);
    int x = 0, y = 0;
    aimAt(0, x, y);
    const Target& target = *game_->targets()[0];

    // Two camera shots read in the same frame: the target holds the later
    // stamp, the shooter keeps the first measured time.
    deliver(shotAt(x, y, 0, 300.0));
    deliver(shotAt(x, y, 0, 450.0));
    EXPECT_NEAR(target.hitTime - target.turnOnTime, 450.0, 1e-3);
    EXPECT_NEAR(game_->shooterTimes()[0], 0.3f - game_->delayOffset(), 1e-4f);

    // Two clicks before the next frame: the target keeps its first time.
    startRound(1, false);
    game_->mouseDown(x, y);
    const double first = target.hitTime;
    ASSERT_GE(first, target.turnOnTime);
    game_->mouseDown(x, y);
    EXPECT_EQ(target.hitTime, first);
    EXPECT_TRUE(target.isHit);
}

// How many error entries of the log read exactly `message`.
size_t loggedCount(const std::string& message)
{
    size_t n = 0;
    if (Log::exists())
        for (const std::string& piece : Log::instance()->pieces())
            n += piece == message ? 1 : 0;
    return n;
}

CameraShot shotNow(float x, float y, double msFromNow = 0.0,
                   double ticksPerMs = testsupport::counterTicksPerMs())
{
    CameraShot shot;
    shot.x = x;
    shot.y = y;
    int64_t now = 0;
    os::queryPerformanceCounter(now);
    shot.time = now + static_cast<int64_t>(std::llround(msFromNow * ticksPerMs));
    return shot;
}

TEST_F(GameBaseTest, AShotOnATargetWhileWaitingIsThatShootersFalseStartNeverATime)
{
    game_->setShooterCount(2);
    game_->layoutTargets();
    game_->setScreenState(ScreenState::InDrill);
    game_->resetRound();
    game_->armTargets();
    frame();
    ASSERT_EQ(game_->phase(), Phase::Waiting);

    const engine::FloatRect d1 = game_->targets()[0]->destination;
    const engine::FloatRect d2 = game_->targets()[1]->destination;
    // Between the targets: nothing.
    game_->onCameraShot(shotNow(640.0f, d1.y + 10.0f));
    EXPECT_FALSE(game_->falseStarts()[0] || game_->falseStarts()[1]);
    // Anywhere on target 2's place, turned away as it is: shooter 2's.
    game_->onCameraShot(shotNow(d2.x + d2.width * 0.5f, d2.y + d2.height * 0.9f));
    EXPECT_FALSE(game_->falseStarts()[0]);
    EXPECT_TRUE(game_->falseStarts()[1]);
    // The mouse is a shot as well.
    game_->mouseDown(static_cast<int>(d1.x + 2.0f), static_cast<int>(d1.y + 2.0f));
    EXPECT_TRUE(game_->falseStarts()[0]);
    EXPECT_LT(game_->shooterTimes()[0], 0.0f);
    EXPECT_LT(game_->shooterTimes()[1], 0.0f);
    EXPECT_EQ(game_->phase(), Phase::Waiting) << "a false start does not end the wait";

    // The next round starts clean.
    game_->resetRound();
    EXPECT_FALSE(game_->falseStarts()[0] || game_->falseStarts()[1]);
}

TEST_F(GameBaseTest, AFalseStarterWhoHitsLaterHasNoTimeNoFlashAndLeavesTheWinToTheOthers)
{
    game_->setDelayOffset(0.0f);
    startRound(2, false);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    aimAt(0, x0, y0);
    aimAt(1, x1, y1);
    Target& early = *game_->targets()[1];

    // Stamped before the turn was on screen.
    deliver(shotAt(x1, y1, 1, -40.0));
    EXPECT_TRUE(game_->falseStarts()[1]);
    EXPECT_FALSE(game_->falseStarts()[0]);
    EXPECT_FALSE(early.isHit);
    EXPECT_TRUE(early.pendingAction.empty()) << "the early shot made the target " << early.pendingAction;
    EXPECT_EQ(game_->shotMarks().size(), 1u) << "the shot is still marked where it landed";

    // The false starter hits first after the turn: the target turns away,
    // without a time and without the winner's flash.
    deliver(shotAt(x1, y1, 1, 200.0));
    EXPECT_TRUE(early.isHit);
    EXPECT_EQ(early.pendingAction, "TurnOff");
    EXPECT_LT(game_->shooterTimes()[1], 0.0f) << "the false starter got a time";
    EXPECT_FALSE(game_->firstHitTaken());

    // The fair shooter's hit is the round's first: flash and time as ever.
    deliver(shotAt(x0, y0, 0, 350.0));
    EXPECT_EQ(game_->targets()[0]->pendingAction, "Flash");
    EXPECT_NEAR(game_->shooterTimes()[0], 0.35f, 1e-4f);

    frame();
    ASSERT_EQ(game_->phase(), Phase::Results);
    EXPECT_EQ(game_->outcome(0), RoundOutcome::Hit);
    EXPECT_EQ(game_->outcome(1), RoundOutcome::FalseStart);
}

TEST_F(GameBaseTest, ImpossibleStampsAreDroppedAndLoggedOncePerRound)
{
    const std::string message = "shot stamped in the future";
    const size_t before = loggedCount(message);
    startRound(1, false);
    int x = 0, y = 0;
    aimAt(0, x, y);
    Target& target = *game_->targets()[0];

    // Stamped after the moment it is read.
    game_->onCameraShot(shotNow(static_cast<float>(x), static_cast<float>(y), 5000.0, game_->ticksPerMs()));
    // In the past, but longer after the turn than a round can last.
    rewindRound(10000.0);
    deliver(shotAt(x, y, 0, 9000.0));
    EXPECT_FALSE(target.isHit);
    EXPECT_LT(game_->shooterTimes()[0], 0.0f);
    EXPECT_TRUE(game_->shotMarks().empty()) << "a dropped shot leaves no mark";
    EXPECT_EQ(loggedCount(message), before + 1) << "logged once for the round";

    // A true shot still counts, and the next round logs afresh.
    deliver(shotAt(x, y, 0, 7900.0));
    EXPECT_TRUE(target.isHit);
    startRound(1, false);
    game_->onCameraShot(shotNow(static_cast<float>(x), static_cast<float>(y), 5000.0, game_->ticksPerMs()));
    EXPECT_EQ(loggedCount(message), before + 2);
}

TEST_F(GameBaseTest, CameraShotsDoNotClickForASecondAfterTheRoundEndsButTheMouseDoes)
{
    startRound(1, false);
    int x = 0, y = 0;
    aimAt(0, x, y);
    deliver(shotAt(x, y, 0, 300.0));
    frame(); // all hit: the round ends, the results are shown
    ASSERT_EQ(game_->phase(), Phase::Results);
    GUIElement* exit = game_->resultScreen()->getRoot()->find("Exit");
    ASSERT_NE(exit, nullptr);
    const engine::FloatRect b = static_cast<GUIButton*>(exit)->getScreenRect();
    const float cx = b.x + b.width * 0.5f, cy = b.y + b.height * 0.5f;

    // The follow-up shot of a double tap lands on "Menu": nothing.
    game_->onCameraShot(shotNow(cx, cy));
    frame();
    EXPECT_EQ(game_->screenState(), ScreenState::InDrill);
    // The operator's mouse works at once.
    game_->mouseDown(static_cast<int>(cx), static_cast<int>(cy));
    game_->mouseUp(static_cast<int>(cx), static_cast<int>(cy));
    frame();
    EXPECT_EQ(game_->screenState(), ScreenState::MainMenu);

    // A second after the end a shot presses the button again.
    startRound(1, false);
    deliver(shotAt(x, y, 0, 300.0));
    frame();
    ASSERT_EQ(game_->phase(), Phase::Results);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    game_->onCameraShot(shotNow(cx, cy));
    frame();
    EXPECT_EQ(game_->screenState(), ScreenState::MainMenu);
}

TEST_F(GameBaseTest, LeavingTheDrillRestsTheTargetsAndANewRoundShowsNoOldMarks)
{
    startRound(2, false);
    int x = 0, y = 0;
    aimAt(0, x, y);
    deliver(shotAt(x, y, 0, 300.0));
    game_->onCameraShot(shotNow(5.0f, 5.0f));
    frame();
    ASSERT_EQ(game_->targets()[0]->currentAction, "Flash");
    ASSERT_EQ(game_->shotMarks().size(), 2u);

    // "Restart": the waiting round shows no marks of the last one.
    game_->resetRound();
    game_->armTargets();
    EXPECT_TRUE(game_->shotMarks().empty());

    game_->onCameraShot(shotNow(5.0f, 5.0f)); // waiting: no mark either
    game_->setStartCountdown(0.01f);
    frame();
    frame();
    EXPECT_TRUE(game_->shotMarks().empty());
    rewindRound(2000.0);
    deliver(shotAt(x, y, 0, 300.0));
    frame();
    ASSERT_EQ(game_->targets()[0]->currentAction, "Flash");
    game_->setScreenState(ScreenState::MainMenu);
    for (int i = 0; i < GameBase::TargetCount; ++i)
    {
        EXPECT_EQ(game_->targets()[i]->currentAction, "Off") << "target " << i + 1;
        EXPECT_FALSE(game_->targets()[i]->isHit) << "target " << i + 1;
    }
    EXPECT_TRUE(game_->shotMarks().empty());
}

TEST_F(GameBaseTest, PracticeListsMissesAndFalseStartsAndKeepsBestAverageAndCount)
{
    game_->setDelayOffset(0.0f);
    int x = 0, y = 0;
    auto hitRound = [&](double ms)
    {
        startRound(1, true);
        aimAt(0, x, y);
        deliver(shotAt(x, y, 0, ms));
        frame();
        ASSERT_EQ(game_->phase(), Phase::Results);
    };
    ASSERT_NO_FATAL_FAILURE(hitRound(400.0));
    // A round that runs out: a miss.
    startRound(1, true);
    for (int i = 0; i < 40 && game_->phase() == Phase::Shooting; ++i)
        frame(250.0f);
    ASSERT_EQ(game_->phase(), Phase::Results);
    ASSERT_NO_FATAL_FAILURE(hitRound(600.0));
    // Fired before the turn, then hit: a false start, its time not counted.
    startRound(1, true);
    deliver(shotAt(x, y, 0, -30.0));
    deliver(shotAt(x, y, 0, 200.0));
    game_->keyDown(27);
    // Stopped while waiting with no shot: no entry at all.
    game_->resetRound();
    game_->keyDown(27);

    const auto& list = game_->practiceTimes();
    EXPECT_EQ(list[0], GameBase::FalseStartTime);
    EXPECT_NEAR(list[1], 0.6f, 1e-4f);
    EXPECT_EQ(list[2], GameBase::MissTime);
    EXPECT_NEAR(list[3], 0.4f, 1e-4f);
    EXPECT_EQ(list[4], GameBase::NoTime);
    EXPECT_EQ(game_->practiceCount(), 2);
    EXPECT_NEAR(game_->practiceBest(), 0.4f, 1e-4f);
    EXPECT_NEAR(game_->practiceAverage(), 0.5f, 1e-4f);

    game_->clearPracticeTimes();
    EXPECT_EQ(game_->practiceCount(), 0);
    EXPECT_LT(game_->practiceAverage(), 0.0f);
}

// The rows of the one CSV file in the folder, split at commas.
std::vector<std::vector<std::string>> readResults(const fs::path& folder)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    EXPECT_EQ(files.size(), 1u) << "one file a day";
    if (files.size() != 1)
        return rows;
    std::ifstream in(files[0]);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::stringstream split(line + ",");
        for (std::string field; std::getline(split, field, ',');)
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

TEST_F(GameBaseTest, EveryFinishedRoundIsAppendedToTheDaysResultsFile)
{
    const fs::path folder = world_->folder() / ("Results-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    game_->roundLog().setFolder(folder.string());
    game_->setDelayOffset(0.1f);
    startRound(3, false);
    int x1 = 0, y1 = 0, x3 = 0, y3 = 0;
    aimAt(0, x1, y1);
    aimAt(2, x3, y3);
    const CameraShot hit = shotAt(x1, y1, 0, 412.0);
    const CameraShot early = shotAt(x3, y3, 2, -25.0);
    deliver(hit);
    deliver(early);
    game_->onCameraShot(shotNow(640.0f, 20.0f)); // lane 2, no target there
    // The round runs out by itself.
    for (int i = 0; i < 40 && game_->phase() == Phase::Shooting; ++i)
        frame(250.0f);
    ASSERT_EQ(game_->phase(), Phase::Results);
    const int64_t rate = static_cast<int64_t>(std::llround(game_->ticksPerMs() * 1000.0));
    auto ns = [&](int64_t ticks) { return std::to_string(RoundLog::nanoseconds(ticks, rate)); };
    const int64_t turnOn = std::llround(game_->targets()[0]->turnOnTime * game_->ticksPerMs());

    auto rows = readResults(folder);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "Date time");
    for (size_t i = 1; i < rows.size(); ++i)
    {
        ASSERT_EQ(rows[i].size(), 13u) << "row " << i;
        EXPECT_EQ(rows[i][0].size(), 19u) << rows[i][0];
        EXPECT_EQ(rows[i][1], "1");
        EXPECT_EQ(rows[i][2], "drill");
        EXPECT_EQ(rows[i][3], std::to_string(i));
        // Start to turn: the fixed start delay (0 here) and the random part.
        const double delay = std::stod(rows[i][7]);
        EXPECT_GE(delay, 2.0);
        EXPECT_LE(delay, 5.0);
        EXPECT_EQ(rows[i][8], "0.100");
        EXPECT_EQ(rows[i][11], ns(turnOn)) << "row " << i << ": every lane turned in the same frame";
    }
    const std::vector<std::string> expected[] = {
        {"0.312", "hit", "1", rows[1][7], "0.100", ns(hit.time), ""},
        {"", "no score", "1", rows[2][7], "0.100", "", ""},
        {"", "false start", "1", rows[3][7], "0.100", "", ns(early.time)},
    };
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 4, rows[i].begin() + 11), expected[i - 1])
            << "row " << i;

    // Escape on the results ends nothing new; a round left with Escape is
    // cancelled for its shooter, with no time and no stamp of another round.
    game_->keyDown(27);
    startRound(3, true);
    int x = 0, y = 0;
    aimAt(0, x, y);
    deliver(shotAt(x, y, 0, 300.0));
    game_->keyDown(27);
    rows = readResults(folder);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4][1], "2");
    EXPECT_EQ(rows[4][2], "practice");
    EXPECT_EQ(std::vector<std::string>(rows[4].begin() + 4, rows[4].begin() + 7),
              (std::vector<std::string>{"", "cancelled", "1"}));
    EXPECT_EQ(rows[4][9], "") << "a cancelled round keeps no camera stamp";
    EXPECT_EQ(game_->roundNumber(), 2);
}

} // namespace
