// Sections: [names] [creation] [frame] [rounds] [shots] [input] [drawing]

#include "drill/GameBase.h"

#include "config/EventTrace.h"
#include "config/Options.h"
#include "drill/ActionManager.h"
#include "drill/Background.h"
#include "drill/Display.h"
#include "drill/DrillParts.h"
#include "drill/Target.h"
#include "framework/AudioSource.h"
#include "framework/Game.h"
#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "framework/Vector4.h"
#include "gui/GUIFont.h"
#include "gui/GUILayer.h"
#include "log/Log.h"
#include "os/Clock.h"
#include "os/Random.h"
#include "screens/OptionsScreen.h"
#include "screens/PracticeResultScreen.h"
#include "screens/ResultScreen.h"
#include "screens/TargetScreen.h"
#include "screens/TitleScreen.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

// [names] ------------------------------------------------------------------

const char* screenStateName(ScreenState state)
{
    switch (state)
    {
    case ScreenState::MainMenu:
        return "MainMenu";
    case ScreenState::OptionsMenu:
        return "OptionsMenu";
    case ScreenState::TargetMenu:
        return "TargetMenu";
    case ScreenState::InDrill:
        return "InDrill";
    }
    return "Unknown";
}

const char* phaseName(Phase phase)
{
    switch (phase)
    {
    case Phase::Waiting:
        return "Waiting";
    case Phase::Shooting:
        return "Shooting";
    case Phase::Results:
        return "Results";
    }
    return "Unknown";
}

namespace
{

constexpr int EscapeKey = 27;

// A float truncated toward zero into an int, saturating at the int range: a
// wild but finite coordinate must not become undefined behaviour on the way
// to the hit test.
int truncateToInt(float value)
{
    if (!(value > static_cast<float>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(value < static_cast<float>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// Reaction time in seconds from two counter readings in milliseconds, less the
// operator's offset, never below 0. Done in double: the stamps are large
// (milliseconds since boot) and only their difference matters.
float reactionSeconds(double hitMs, double turnOnMs, float delayOffset)
{
    double t = hitMs;
    if (t >= 0.0)
        t = (t - turnOnMs) / 1000.0;
    t -= static_cast<double>(delayOffset);
    if (t < 0.0)
        t = 0.0;
    return static_cast<float>(t);
}

} // namespace

// [creation] ---------------------------------------------------------------

GameBase::GameBase()
{
    if (std::shared_ptr<Options> options = Options::instance())
    {
        practiceMode_ = options->PracticeMode;
        setShooterCount(options->Shooters);
        targetPosition_ = options->TargetPosition;
        targetScale_ = options->TargetScale;
    }
}

GameBase::~GameBase()
{
    if (titleBatch_ != nullptr)
        titleBatch_->drop();
    if (shotBatch_ != nullptr)
        shotBatch_->drop();
    for (engine::AudioSource* sound : {hitSound_, missSound_, shotSound_, startSound_})
    {
        if (sound != nullptr)
            sound->drop();
    }
    // The screens hold plain pointers back to us; they go before the rest.
    titleScreen_.reset();
    resultScreen_.reset();
    practiceResultScreen_.reset();
    targetScreen_.reset();
    optionsScreen_.reset();
    targets_.clear();
    actions_.reset();
    font_.reset();
    background_.reset();
}

std::shared_ptr<GameBase> GameBase::create()
{
    std::shared_ptr<GameBase> game(new (std::nothrow) GameBase());
    if (!game || !game->initialize())
        return nullptr;
    return game;
}

namespace
{

bool loadSprite(const char* path, engine::SpriteBatch*& batch, engine::FloatRect& source)
{
    engine::Texture* texture = engine::Texture::create(path, false);
    if (texture == nullptr)
        return false;
    batch = engine::SpriteBatch::create(texture);
    source = engine::FloatRect(0.0f, 0.0f, static_cast<float>(texture->width()),
                               static_cast<float>(texture->height()));
    texture->drop();
    return batch != nullptr;
}

bool loadSound(const char* path, const char* failure, engine::AudioSource*& sound)
{
    sound = engine::AudioSource::create(path, false);
    if (sound == nullptr)
    {
        logError("%s", failure);
        return false;
    }
    return true;
}

} // namespace

bool GameBase::initialize()
{
    int64_t frequency = 0;
    if (os::queryPerformanceFrequency(frequency) && frequency > 0)
        ticksPerMs_ = static_cast<double>(frequency) / 1000.0;
    else
        ticksPerMs_ = 60.0;

    std::shared_ptr<Options> options = Options::instance();
    if (!options)
    {
        logError("Unable to load config");
        return false;
    }
    startDelay_ = options->StartDelay;
    endDelay_ = options->EndDelay;

    background_ = Background::create("res/Textures/Background.png");
    if (!background_)
    {
        logError("Unable to create scene");
        return false;
    }

    font_ = GUIFont::create("Oswald-Bold", "res/Fonts/Oswald-Bold.ttf");
    if (!font_)
    {
        logError("Unable to load font");
        return false;
    }

    if (!loadSprite("res/Textures/Title.png", titleBatch_, titleSource_) ||
        !loadSprite("res/Textures/Shot.png", shotBatch_, shotSource_))
    {
        logError("Unable to load sprites");
        return false;
    }

    bool soundsLoaded = loadSound("res/Sounds/Miss.wav", "Unable to load miss sound", missSound_) &&
                        loadSound("res/Sounds/Shot.wav", "Unable to load shot sound", shotSound_);
    if (soundsLoaded)
        shotSound_->setGain(0.25f);
    soundsLoaded = soundsLoaded && loadSound("res/Sounds/Hit.wav", "Unable to load hit sound", hitSound_) &&
                   loadSound("res/Sounds/StartTone.wav", "Unable to load start sound", startSound_);
    if (!soundsLoaded)
    {
        logError("Unable to load sounds");
        return false;
    }

    // Each screen makes its own GUI root current while it loads, so the
    // title screen, made last, is the current one at the first frame.
    optionsScreen_ = OptionsScreen::create(this);
    if (optionsScreen_)
        targetScreen_ = TargetScreen::create(this);
    if (targetScreen_)
        practiceResultScreen_ = PracticeResultScreen::create(this);
    if (practiceResultScreen_)
        resultScreen_ = ResultScreen::create(this);
    if (resultScreen_)
        titleScreen_ = TitleScreen::create(this);
    if (!titleScreen_)
    {
        logError("Unable to create screens");
        return false;
    }

    actions_ = ActionManager::create("Target");
    if (!actions_)
    {
        logError("Unable to create action manager");
        return false;
    }

    if (!setupTargets())
    {
        logError("Unable to setup targets");
        return false;
    }

    layoutTargets();
    clearPracticeTimes();
    return true;
}

bool GameBase::setupTargets()
{
    for (int i = 0; i < TargetCount; ++i)
    {
        std::shared_ptr<Target> target =
            Target::create(actions_, engine::FloatRect(0.0f, 0.0f, 110.0f, 52.0f));
        if (!target)
            return false;
        targets_.push_back(std::move(target));
    }
    return true;
}

// [state] ------------------------------------------------------------------

void GameBase::setScreenState(ScreenState state)
{
    if (state != screenState_)
        traceEvent("screen %s", screenStateName(state));
    screenState_ = state;
}

void GameBase::setPhase(Phase phase)
{
    // Every phase entry is an event of its own (a restarted round enters
    // Waiting again), so it is traced even when the value stays.
    traceEvent("phase %s", phaseName(phase));
    phase_ = phase;
}

void GameBase::setShooterCount(int count)
{
    shooterCount_ = std::clamp(count, Options::minShooters, Options::maxShooters);
}

int GameBase::targetsInUse() const
{
    int n = practiceMode_ ? 1 : shooterCount_;
    return std::clamp(n, 0, static_cast<int>(targets_.size()));
}

void GameBase::layoutTargets()
{
    const int n = practiceMode_ ? 1 : shooterCount_;
    const int used = std::clamp(n, 0, static_cast<int>(targets_.size()));
    if (used <= 0)
        return;
    const float slot = 1280.0f / static_cast<float>(n);
    const float height = targetScale_ * 610.0f;
    const float width = targetScale_ * 284.0f;
    const float first = (n % 2 != 0) ? 640.0f - static_cast<float>(n / 2) * slot : slot * 0.5f;
    for (int i = 0; i < used; ++i)
    {
        const float centre = first + static_cast<float>(i) * slot;
        targets_[i]->destination =
            engine::FloatRect(centre - width * 0.5f, targetPosition_ - height, width, height);
    }
}

void GameBase::clearPracticeTimes()
{
    practiceTimes_.fill(-1.0f);
}

void GameBase::windowToCanvas(float x, float y, unsigned windowWidth, unsigned windowHeight, int& canvasX,
                              int& canvasY)
{
    const float w = static_cast<float>(windowWidth);
    const float h = static_cast<float>(windowHeight);
    canvasX = truncateToInt(x * 1280.0f / w);
    canvasY = truncateToInt(y * 720.0f / h);
}

void GameBase::windowSize(unsigned& width, unsigned& height) const
{
    width = 0;
    height = 0;
    if (engine::Game* game = engine::Game::current())
    {
        width = game->windowWidth();
        height = game->windowHeight();
    }
    if (width == 0 || height == 0)
    {
        if (std::shared_ptr<Display> display = currentDisplay())
        {
            width = static_cast<unsigned>(std::max(display->windowWidth(), 0));
            height = static_cast<unsigned>(std::max(display->windowHeight(), 0));
        }
    }
    // Without any size the canvas is taken as the window.
    if (width == 0 || height == 0)
    {
        width = Display::CanvasWidth;
        height = Display::CanvasHeight;
    }
}

// [frame] ------------------------------------------------------------------

void GameBase::update(float elapsedMs)
{
    float dt = elapsedMs / 1000.0f;
    // A stall (loading, a dragged window) must not eat the countdowns.
    if (dt > 0.25f)
        dt = 0.016666668f;

    if (layoutPending_)
    {
        layoutPending_ = false;
        layoutTargets();
    }

    switch (screenState_)
    {
    case ScreenState::MainMenu:
        titleScreen_->update();
        return;
    case ScreenState::OptionsMenu:
        optionsScreen_->update();
        return;
    case ScreenState::TargetMenu:
        targetScreen_->update();
        return;
    case ScreenState::InDrill:
        break;
    }

    const int used = targetsInUse();
    for (int i = 0; i < used; ++i)
    {
        Target& target = *targets_[i];
        if (!target.pendingAction.empty())
        {
            target.setAction(target.pendingAction);
            target.pendingAction.clear();
        }
    }

    switch (phase_)
    {
    case Phase::Waiting:
        if (startCountdown_ > 0.0f)
        {
            startCountdown_ -= dt;
            if (startCountdown_ <= 0.0f)
            {
                startCountdown_ = 0.0f;
                startShooting();
            }
        }
        break;
    case Phase::Shooting:
        shootingTime_ += dt;
        break;
    case Phase::Results:
        if (practiceMode_)
            practiceResultScreen_->update();
        else
            resultScreen_->update();
        // The screen's buttons may already have started the next round
        // ("Reset") or left the drill ("Exit") in this update; the end
        // countdown belongs only to a result screen still standing.
        if (practiceMode_ && endCountdown_ > 0.0f && screenState_ == ScreenState::InDrill &&
            phase_ == Phase::Results)
        {
            endCountdown_ -= dt;
            if (endCountdown_ <= 0.0f)
            {
                endCountdown_ = 0.0f;
                setScreenState(ScreenState::InDrill);
                resetRound();
                armTargets();
            }
        }
        break;
    }
}

void GameBase::render(float elapsedMs)
{
    const float dt = elapsedMs / 1000.0f;

    std::shared_ptr<Display> display = currentDisplay();
    if (display)
        display->bind();
    clearColorAndDepth();

    background_->draw();

    const int used = targetsInUse();
    for (int i = 0; i < used; ++i)
        targets_[i]->draw(dt);

    switch (screenState_)
    {
    case ScreenState::MainMenu:
        drawTitle(titleScreen_->getTitleRect());
        titleScreen_->getLayer()->draw(dt);
        break;
    case ScreenState::OptionsMenu:
        drawTitle(optionsScreen_->getTitleRect());
        optionsScreen_->getLayer()->draw(dt);
        break;
    case ScreenState::TargetMenu:
        targetScreen_->getLayer()->draw(dt);
        break;
    case ScreenState::InDrill:
        if (phase_ == Phase::Shooting)
        {
            checkRoundEnd();
            drawShotMarks();
        }
        else if (phase_ == Phase::Results)
        {
            drawTimes();
            drawShotMarks();
            if (GUILayer* layer = resultLayer())
                layer->draw(dt);
        }
        break;
    }

    if (display)
        display->present();
}

// [rounds] -----------------------------------------------------------------

void GameBase::resetRound()
{
    uint32_t r = 0;
    if (!os::randomUInt32(r))
    {
        // The source failing must not stop the drill; the counter's low bits
        // still vary from round to round.
        int64_t now = 0;
        os::queryPerformanceCounter(now);
        r = static_cast<uint32_t>(now);
    }
    setPhase(Phase::Waiting);
    endCountdown_ = endDelay_;
    startCountdown_ = startDelay_ + (static_cast<float>(r) * (1.0f / 4294967296.0f) * 3.0f + 2.0f);
    shooterTimes_.fill(-1.0f);
}

void GameBase::armTargets()
{
    const int used = targetsInUse();
    for (int i = 0; i < used; ++i)
    {
        targets_[i]->isHit = false;
        targets_[i]->pendingAction = "Off";
    }
    startSound_->play();
}

void GameBase::startShooting()
{
    setPhase(Phase::Shooting);
    firstHitTaken_ = false;
    shootingTime_ = 0.0f;
    const int used = targetsInUse();
    for (int i = 0; i < used; ++i)
        targets_[i]->pendingAction = "TurnOn";
    shotMarks_.clear();
}

void GameBase::checkRoundEnd()
{
    drawTimes();
    bool allHit = true;
    const int used = targetsInUse();
    for (int i = 0; i < used; ++i)
        allHit = allHit && targets_[i]->isHit;
    if (shootingTime_ >= ShootingTimeLimit || allHit)
        endRound(endDelay_);
}

void GameBase::endRound(float endCountdown)
{
    setPhase(Phase::Results);
    endCountdown_ = endCountdown;
    if (practiceMode_)
        practiceResultScreen_->show();
    else
        resultScreen_->show();
}

// [shots] ------------------------------------------------------------------

void GameBase::onCameraShot(const CameraShot& shot)
{
    // The ring is written by another process; a NaN or infinity there has
    // no place on the canvas and no integer form.
    if (!std::isfinite(shot.x) || !std::isfinite(shot.y))
        return;

    if (screenState_ == ScreenState::InDrill && phase_ == Phase::Shooting)
    {
        const double shotMs = static_cast<double>(shot.time) / ticksPerMs_;
        handleShot(shot.x, shot.y, shotMs, true);
        return;
    }

    const int x = truncateToInt(shot.x);
    const int y = truncateToInt(shot.y);
    traceEvent("click %d %d", x, y);
    mouseDown(x, y);
    mouseUp(x, y);
}

void GameBase::handleShot(float windowX, float windowY, double shotTimeMs, bool fromCamera)
{
    shotSound_->play();

    unsigned width = 0;
    unsigned height = 0;
    windowSize(width, height);
    int x = 0;
    int y = 0;
    windowToCanvas(windowX, windowY, width, height, x, y);
    shotMarks_.push_back(engine::Vector2(static_cast<float>(x), static_cast<float>(y)));

    const char* source = fromCamera ? "camera" : "mouse";
    const int used = targetsInUse();
    int hit = -1;
    for (int i = 0; i < used; ++i)
    {
        if (targets_[i]->hitTest(x, y, shotTimeMs, !firstHitTaken_))
        {
            hit = i;
            break;
        }
    }

    if (hit < 0)
    {
        traceEvent("shot %s %d %d miss", source, x, y);
        missSound_->play();
        return;
    }

    traceEvent("shot %s %d %d hit %d", source, x, y, hit + 1);
    Target& target = *targets_[hit];
    target.pendingAction = firstHitTaken_ ? "TurnOff" : "Flash";
    firstHitTaken_ = true;
    hitSound_->play();
    if (fromCamera)
        target.hitTime = shotTimeMs;

    const float t = reactionSeconds(target.hitTime, target.turnOnTime, delayOffset_);
    if (practiceMode_)
    {
        std::copy_backward(practiceTimes_.begin(), practiceTimes_.end() - 1, practiceTimes_.end());
        practiceTimes_[0] = t;
        traceEvent("time 1 %.3f", t);
    }
    else if (shooterTimes_[hit] < 0.0f)
    {
        shooterTimes_[hit] = t;
        traceEvent("time %d %.3f", hit + 1, t);
    }
}

// [input] ------------------------------------------------------------------

GUILayer* GameBase::currentLayer() const
{
    switch (screenState_)
    {
    case ScreenState::MainMenu:
        return titleScreen_->getLayer().get();
    case ScreenState::OptionsMenu:
        return optionsScreen_->getLayer().get();
    case ScreenState::TargetMenu:
        return targetScreen_->getLayer().get();
    case ScreenState::InDrill:
        return phase_ == Phase::Results ? resultLayer() : nullptr;
    }
    return nullptr;
}

GUILayer* GameBase::resultLayer() const
{
    return practiceMode_ ? practiceResultScreen_->getLayer().get() : resultScreen_->getLayer().get();
}

void GameBase::mouseDown(int x, int y)
{
    if (screenState_ == ScreenState::InDrill && phase_ == Phase::Shooting)
    {
        int64_t now = 0;
        double nowMs = 0.0;
        if (os::queryPerformanceCounter(now))
            nowMs = static_cast<double>(now) / ticksPerMs_;
        handleShot(static_cast<float>(x), static_cast<float>(y), nowMs, false);
        return;
    }
    if (GUILayer* layer = currentLayer())
        layer->onPress(x, y);
}

void GameBase::mouseUp(int x, int y)
{
    if (GUILayer* layer = currentLayer())
        layer->onRelease(x, y);
}

bool GameBase::keyChar(int ch)
{
    if (GUILayer* layer = currentLayer())
        return layer->onKeyChar(ch);
    return false;
}

bool GameBase::keyDown(int key)
{
    const int lowered = (key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key;
    if (lowered == EscapeKey)
    {
        if (screenState_ == ScreenState::InDrill)
            endRound(0.0f);
        return true;
    }
    switch (screenState_)
    {
    case ScreenState::MainMenu:
    case ScreenState::OptionsMenu:
        return currentLayer()->onKeyDown(key);
    case ScreenState::TargetMenu:
        return targetScreen_->keyDown(key);
    case ScreenState::InDrill:
        if (phase_ == Phase::Results)
            return resultLayer()->onKeyDown(key);
        return false;
    }
    return false;
}

// [drawing] ----------------------------------------------------------------

void GameBase::drawTitle(const engine::FloatRect& rect)
{
    titleBatch_->beginBatch();
    titleBatch_->drawSprite(rect, titleSource_, engine::Vector4::one());
    titleBatch_->endBatch();
}

void GameBase::drawTimes()
{
    const float y = std::max(targetPosition_ - targetScale_ * 630.0f, 20.0f);
    const int used = targetsInUse();
    for (int i = 0; i < used; ++i)
    {
        const Target& target = *targets_[i];
        if (target.hitTime < 0.0)
            continue;
        double t = (target.hitTime - target.turnOnTime) / 1000.0;
        if (t < 0.0)
            continue;
        t = std::max(t - static_cast<double>(delayOffset_), 0.0);
        char text[64];
        std::snprintf(text, sizeof(text), "%0.3f", t);
        const float x = target.destination.x + target.destination.width * 0.5f;
        const unsigned align = GUI_ALIGN_CENTER | GUI_ALIGN_MIDDLE;
        font_->drawText(x + 2.0f, y + 2.0f, text, engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f), 36.0f, align);
        font_->drawText(x, y, text, engine::Vector4(1.0f, 1.0f, 1.0f, 1.0f), 36.0f, align);
    }
}

void GameBase::drawShotMarks()
{
    if (shotMarks_.empty())
        return;
    shotBatch_->beginBatch();
    for (const engine::Vector2& mark : shotMarks_)
        shotBatch_->drawSprite(engine::FloatRect(mark.x - 4.0f, mark.y - 4.0f, 8.0f, 8.0f), shotSource_,
                               engine::Vector4::one());
    shotBatch_->endBatch();
}
