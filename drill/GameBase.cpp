// Sections: [names] [creation] [state] [frame] [rounds] [shots] [input] [drawing]

#include "drill/GameBase.h"

#include "gui/Canvas.h"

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
#include "gui/FontRender.h"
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
#include <ctime>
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

// The canvas, for clipping the areas panels must keep clear of.
constexpr float CanvasWidth = canvas::WidthF;
constexpr float CanvasHeight = canvas::HeightF;
// Rows of the target picture that score, of the 610 the layout scales.
constexpr float ScoringShare = 250.0f / 610.0f;
// Half a shot mark (marks are 8 x 8 canvas pixels).
constexpr float MarkHalf = 4.0f;
// A time above a target ("0.000" to "8.000" at size 36 in the drill font)
// fits this box around its centre; the shadow adds 2 pixels right and down.
constexpr float TimeHalfWidth = 60.0f;
constexpr float TimeHalfHeight = 24.0f;

engine::FloatRect clipToCanvas(const engine::FloatRect& r)
{
    const float left = std::max(r.x, 0.0f);
    const float top = std::max(r.y, 0.0f);
    const float right = std::min(r.x + r.width, CanvasWidth);
    const float bottom = std::min(r.y + r.height, CanvasHeight);
    if (right <= left || bottom <= top)
        return engine::FloatRect(0.0f, 0.0f, 0.0f, 0.0f);
    return engine::FloatRect(left, top, right - left, bottom - top);
}

int64_t counterNow()
{
    int64_t now = 0;
    if (!os::queryPerformanceCounter(now))
        return -1;
    return now;
}

} // namespace

engine::FloatRect GameBase::targetDestination(int i, int n, float position, float scale)
{
    const float slot = CanvasWidth / static_cast<float>(n);
    const float height = scale * 610.0f;
    const float width = scale * 284.0f;
    const float first = (n % 2 != 0) ? 640.0f - static_cast<float>(n / 2) * slot : slot * 0.5f;
    const float centre = first + static_cast<float>(i) * slot;
    return engine::FloatRect(centre - width * 0.5f, position - height, width, height);
}

engine::FloatRect GameBase::aimArea(const engine::FloatRect& d)
{
    return engine::FloatRect(d.x - MarkHalf, d.y - MarkHalf, d.width + 2.0f * MarkHalf,
                             d.height * ScoringShare + 2.0f * MarkHalf);
}

engine::FloatRect GameBase::timeArea(const engine::FloatRect& d, float position, float scale)
{
    const float y = std::max(position - scale * 630.0f, 20.0f);
    const float x = d.x + d.width * 0.5f;
    return engine::FloatRect(x - TimeHalfWidth, y - TimeHalfHeight, 2.0f * TimeHalfWidth + 2.0f,
                             2.0f * TimeHalfHeight + 2.0f);
}

std::vector<engine::FloatRect> GameBase::keepClearAreas(int n, float position, float scale, bool withTimes)
{
    std::vector<engine::FloatRect> areas;
    for (int i = 0; i < std::clamp(n, 0, TargetCount); ++i)
    {
        const engine::FloatRect d = targetDestination(i, n, position, scale);
        const engine::FloatRect parts[2] = {aimArea(d), timeArea(d, position, scale)};
        for (int k = 0; k < (withTimes ? 2 : 1); ++k)
        {
            const engine::FloatRect clipped = clipToCanvas(parts[k]);
            if (clipped.width > 0.0f)
                areas.push_back(clipped);
        }
    }
    return areas;
}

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
    // Stale shots of the last screen are counted too.
    logStaleShots();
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
    beginActing(counterNow());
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
    {
        traceEvent("screen %s", screenStateName(state));
        beginActing(counterNow());
    }
    // The menus show the targets at rest; a flashing target or the marks of
    // the last round behind a menu would read as a round still going on.
    if (screenState_ == ScreenState::InDrill && state != ScreenState::InDrill)
        restTargets();
    screenState_ = state;
}

void GameBase::restTargets()
{
    for (const std::shared_ptr<Target>& target : targets_)
    {
        target->pendingAction.clear();
        target->setAction("Off");
        target->isHit = false;
    }
    shotMarks_.clear();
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

float GameBase::largestScaleOnCanvas(int lanes)
{
    const float slot = CanvasWidth / static_cast<float>(std::max(lanes, 1));
    return std::min(CanvasHeight / 610.0f, slot / 284.0f);
}

float GameBase::targetScale() const
{
    // The lanes as layoutTargets() spaces them, whether or not the targets
    // are loaded yet.
    const float fit = largestScaleOnCanvas(practiceMode_ ? 1 : shooterCount_);
    // Written so that a scale that is no number also ends on the canvas.
    return targetScale_ <= fit ? targetScale_ : fit;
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
    for (int i = 0; i < used; ++i)
        targets_[i]->destination = targetDestination(i, n, targetPosition_, targetScale());
}

void GameBase::poseTargets(const std::string& action)
{
    for (const std::shared_ptr<Target>& target : targets_)
    {
        target->pendingAction.clear();
        target->setAction(action);
    }
}

void GameBase::clearPracticeTimes()
{
    practiceTimes_.fill(NoTime);
    practiceBest_ = -1.0f;
    practiceSum_ = 0.0;
    practiceCount_ = 0;
}

float GameBase::practiceAverage() const
{
    return practiceCount_ > 0 ? static_cast<float>(practiceSum_ / practiceCount_) : -1.0f;
}

void GameBase::windowToCanvas(float x, float y, unsigned windowWidth, unsigned windowHeight, int& canvasX,
                              int& canvasY)
{
    const float w = static_cast<float>(windowWidth);
    const float h = static_cast<float>(windowHeight);
    canvasX = truncateToInt(x * CanvasWidth / w);
    canvasY = truncateToInt(y * CanvasHeight / h);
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
    // A stale shot's grace is the frame the shooter saw; a stall is no frame.
    frameTicks_ = static_cast<int64_t>(std::clamp(static_cast<double>(elapsedMs), 0.0, 250.0) * ticksPerMs_);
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

    // Targets turning in step show the same frame: each is read and
    // uploaded once, by the first target drawn that shows it.
    const int used = targetsInUse();
    std::array<const Target*, TargetCount> drawn{};
    for (int i = 0; i < used; ++i)
    {
        const std::size_t slot = static_cast<std::size_t>(i);
        targets_[slot]->draw(dt, drawn.data(), std::min(slot, drawn.size()));
        if (slot < drawn.size())
            drawn[slot] = targets_[slot].get();
    }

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

void GameBase::framePresented()
{
    bool shown = false;
    for (const std::shared_ptr<Target>& target : targets_)
        shown = shown || target->awaitingPresentation();
    if (!shown)
        return;
    // The swap may only have queued the frame (a threaded driver returns at
    // once); the turn is on its way to the screen when the commands before
    // it are done.
    glFinish();
    int64_t now = counterNow();
    const double ms = now >= 0 ? static_cast<double>(now) / ticksPerMs_ : 0.0;
    // One reading for every target the frame showed turning: lanes that
    // turned together share their moment.
    for (const std::shared_ptr<Target>& target : targets_)
        target->presented(ms);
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
    beginActing(counterNow());
    roundBeganStamp_ = screenBeganStamp_;
    cancelled_ = false;
    endCountdown_ = endDelay_;
    randomDelay_ = static_cast<float>(r) * (1.0f / 4294967296.0f) * 3.0f + 2.0f;
    startCountdown_ = startDelay_ + randomDelay_;
    shooterTimes_.fill(-1.0f);
    falseStarts_.fill(false);
    laneShots_.fill(0);
    decidingStamps_.fill(-1);
    falseStartStamps_.fill(-1);
    hitLagSeconds_.fill(0.0);
    cameraLag_ = CameraLag::load();
    practiceEntryMade_ = false;
    impossibleShotLogged_ = false;
    roundEnded_ = false;
    roundCancelled_ = false;
    // The next round starts clean: no mark of the last one is shown again.
    shotMarks_.clear();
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
    // The turn is set now, not at the next update, so this frame already
    // draws it and its presentation stamps it.
    const int used = targetsInUse();
    for (int i = 0; i < used; ++i)
    {
        targets_[i]->pendingAction.clear();
        targets_[i]->setAction("TurnOn");
    }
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

void GameBase::endRound(float endCountdown, bool cancelled)
{
    // A practice round that ran out without a hit is a miss in the list; a
    // false start stands there instead of any time.
    if (practiceMode_ && !practiceEntryMade_ && !roundEnded_)
    {
        if (falseStarts_[0])
            pushPracticeEntry(FalseStartTime);
        else if (phase_ == Phase::Shooting && shootingTime_ >= ShootingTimeLimit)
            pushPracticeEntry(shotOnTarget(0) ? NoScoreTime : MissTime);
    }
    // Escape on a result screen ends nothing new: the round is recorded once.
    if (!roundEnded_)
    {
        cancelled_ = cancelled;
        roundEnded_ = true;
        roundEndTicks_ = counterNow();
        recordRound();
    }
    setPhase(Phase::Results);
    beginActing(counterNow());
    endCountdown_ = endCountdown;
    if (practiceMode_)
        practiceResultScreen_->show();
    else
        resultScreen_->show();
}

RoundOutcome GameBase::outcome(int shooter) const
{
    if (shooter < 0 || shooter >= TargetCount)
        return RoundOutcome::NoShot;
    if (cancelled_)
        return RoundOutcome::Cancelled;
    if (falseStarts_[shooter])
        return RoundOutcome::FalseStart;
    const bool timed =
        practiceMode_ ? (practiceEntryMade_ && practiceTimes_[0] >= 0.0f) : shooterTimes_[shooter] >= 0.0f;
    if (timed)
        return RoundOutcome::Hit;
    return laneShots_[shooter] > 0 ? RoundOutcome::NoScore : RoundOutcome::NoShot;
}

void GameBase::recordRound()
{
    const std::time_t now = std::time(nullptr);
    RoundRecord record;
    if (const std::tm* local = std::localtime(&now))
        record.localTime = *local;
    record.round = ++roundNumber_;
    record.practice = practiceMode_;
    record.startToTurn = startDelay_ + randomDelay_;
    record.randomDelay = randomDelay_;
    record.delayOffset = delayOffset_;
    record.cameraLagMs = static_cast<float>(cameraLag_.ms);
    record.ticksPerSecond = static_cast<int64_t>(std::llround(ticksPerMs_ * 1000.0));
    const int used = targetsInUse();
    for (int i = 0; i < used; ++i)
    {
        const Target& target = *targets_[i];
        RoundRow row;
        row.shooter = i + 1;
        row.outcome = outcome(i);
        row.shots = laneShots_[i];
        if (row.outcome == RoundOutcome::Hit)
            row.time = practiceMode_ ? practiceTimes_[0] : shooterTimes_[i];
        if (row.outcome != RoundOutcome::Cancelled)
        {
            row.cameraStamp = decidingStamps_[i];
            row.falseStartStamp = falseStartStamps_[i];
        }
        // Only this round's turn: a round left before its turn has none.
        if (target.turnOnTime >= 0.0 && phase_ == Phase::Shooting)
            row.turnOnStamp = static_cast<int64_t>(std::llround(target.turnOnTime * ticksPerMs_));
        record.rows.push_back(row);
    }
    roundLog_.append(record);
}

bool GameBase::shotOnTarget(int i) const
{
    if (i < 0 || i >= targetsInUse())
        return false;
    const engine::FloatRect& d = targets_[static_cast<std::size_t>(i)]->destination;
    return std::any_of(shotMarks_.begin(), shotMarks_.end(),
                       [&d](const engine::Vector2& mark) { return d.containsPoint(mark.x, mark.y); });
}

void GameBase::pushPracticeEntry(float entry)
{
    std::copy_backward(practiceTimes_.begin(), practiceTimes_.end() - 1, practiceTimes_.end());
    practiceTimes_[0] = entry;
    practiceEntryMade_ = true;
    if (entry >= 0.0f)
    {
        practiceBest_ = practiceCount_ == 0 ? entry : std::min(practiceBest_, entry);
        practiceSum_ += entry;
        ++practiceCount_;
    }
}

// [shots] ------------------------------------------------------------------

void GameBase::onCameraShot(const CameraShot& shot)
{
    onCameraShot(shot, counterNow());
}

void GameBase::onCameraShot(const CameraShot& shot, int64_t readAt)
{
    // The ring is written by another process; a NaN or infinity there has
    // no place on the canvas and no integer form.
    if (!std::isfinite(shot.x) || !std::isfinite(shot.y))
        return;

    if (screenState_ == ScreenState::InDrill && phase_ == Phase::Shooting)
    {
        handleShot(shot.x, shot.y, shot.time, readAt, true);
        return;
    }

    const int x = truncateToInt(shot.x);
    const int y = truncateToInt(shot.y);
    // Off every target the wait goes on; the shot is a click on nothing.
    if (screenState_ == ScreenState::InDrill && phase_ == Phase::Waiting &&
        waitingShot(x, y, shot.time, readAt, true))
        return;

    const ShotVerdict verdict = ShotJudge::judge(shotFacts(ShotContext::Screen, shot.time, readAt, true));
    if (verdict.kind == ShotVerdictKind::Impossible)
    {
        dropImpossibleShot(shot.x, shot.y);
        return;
    }
    if (verdict.kind == ShotVerdictKind::Stale)
    {
        dropStaleShot(shot.x, shot.y, verdict.ageMs);
        return;
    }

    // A double tap's second shot, or a shot fired in the round but read
    // after its end, must not press the button it lands on.
    const double guardTicks = ClickGuardSeconds * 1000.0 * ticksPerMs_;
    if (roundEnded_ && static_cast<double>(shot.time - roundEndTicks_) < guardTicks)
    {
        traceEvent("ignored %d %d", x, y);
        return;
    }
    traceEvent("click %d %d", x, y);
    mouseDown(x, y);
    mouseUp(x, y);
    lastClickFromCamera_ = true;
}

ShotFacts GameBase::shotFacts(ShotContext context, int64_t stamp, int64_t readAt, bool fromCamera) const
{
    ShotFacts facts;
    facts.context = context;
    facts.fromCamera = fromCamera;
    facts.stamp = stamp;
    facts.readAt = readAt;
    // A round is what its shots act on from its first waiting frame on: a
    // shot fired before it began is no false start.
    facts.actsSince = context == ShotContext::Screen ? screenBeganStamp_ : roundBeganStamp_;
    facts.frameTicks = frameTicks_;
    facts.ticksPerSecond = static_cast<int64_t>(std::llround(ticksPerMs_ * 1000.0));
    facts.delayOffset = delayOffset_;
    facts.cameraLagSeconds = cameraLag_.ms / 1000.0;
    return facts;
}

void GameBase::dropImpossibleShot(float x, float y)
{
    traceEvent("dropped %d %d", truncateToInt(x), truncateToInt(y));
    if (!impossibleShotLogged_)
    {
        impossibleShotLogged_ = true;
        logError("shot stamped in the future");
    }
}

void GameBase::dropStaleShot(float x, float y, double ageMs)
{
    traceEvent("stale shot %d %d %.0f", truncateToInt(x), truncateToInt(y), ageMs);
    if (staleShots_ == 0)
        staleWhere_ =
            screenState_ == ScreenState::InDrill ? phaseName(phase_) : screenStateName(screenState_);
    if (staleShots_ == 0 || ageMs > oldestStaleMs_)
        oldestStaleMs_ = ageMs;
    ++staleShots_;
}

void GameBase::logStaleShots()
{
    if (staleShots_ > 0)
        logError("%d stale camera shot%s dropped on %s (oldest %.0f ms)", staleShots_,
                 staleShots_ == 1 ? "" : "s", staleWhere_, oldestStaleMs_);
    staleShots_ = 0;
    oldestStaleMs_ = 0.0;
}

void GameBase::beginActing(int64_t now)
{
    // One line for all the stale shots a screen or round saw, so a camera
    // that hoarded shots cannot fill the log.
    logStaleShots();
    screenBeganStamp_ = now;
}

int GameBase::laneOf(int canvasX) const
{
    const int n = std::max(targetsInUse(), 1);
    const int lane = static_cast<int>(static_cast<float>(canvasX) * static_cast<float>(n) / CanvasWidth);
    return std::clamp(lane, 0, n - 1);
}

void GameBase::countLaneShot(int canvasX)
{
    if (targetsInUse() > 0)
        ++laneShots_[laneOf(canvasX)];
}

void GameBase::markFalseStart(int target, int64_t stamp)
{
    if (!falseStarts_[target])
    {
        falseStarts_[target] = true;
        falseStartStamps_[target] = stamp;
    }
    // A time taken before the false start was found (a shot read late)
    // does not stand either.
    shooterTimes_[target] = -1.0f;
    traceEvent("false start %d", target + 1);
    missSound_->play();
}

bool GameBase::waitingShot(int windowX, int windowY, int64_t stamp, int64_t readAt, bool fromCamera)
{
    unsigned width = 0;
    unsigned height = 0;
    windowSize(width, height);
    int x = 0;
    int y = 0;
    windowToCanvas(static_cast<float>(windowX), static_cast<float>(windowY), width, height, x, y);
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    const int used = targetsInUse();
    int struck = -1;
    for (int i = 0; i < used && struck < 0; ++i)
    {
        const engine::FloatRect& d = targets_[i]->destination;
        if (px >= d.x && px <= d.x + d.width && py >= d.y && py <= d.y + d.height)
            struck = i;
    }
    ShotFacts facts = shotFacts(ShotContext::Waiting, stamp, readAt, fromCamera);
    facts.onTarget = struck >= 0;
    const ShotVerdict verdict = ShotJudge::judge(facts);
    switch (verdict.kind)
    {
    case ShotVerdictKind::Impossible:
        dropImpossibleShot(static_cast<float>(windowX), static_cast<float>(windowY));
        return true;
    case ShotVerdictKind::Stale:
        dropStaleShot(static_cast<float>(windowX), static_cast<float>(windowY), verdict.ageMs);
        return true;
    case ShotVerdictKind::FalseStart:
        countLaneShot(x);
        markFalseStart(struck, fromCamera ? stamp : -1);
        return true;
    default:
        return false;
    }
}

void GameBase::handleShot(float windowX, float windowY, int64_t stamp, int64_t readAt, bool fromCamera)
{
    unsigned width = 0;
    unsigned height = 0;
    windowSize(width, height);
    int x = 0;
    int y = 0;
    windowToCanvas(windowX, windowY, width, height, x, y);

    // The target the shot lands on, judged before it counts.
    const int used = targetsInUse();
    int struck = -1;
    for (int i = 0; i < used && struck < 0; ++i)
        if (targets_[i]->scores(x, y))
            struck = i;
    ShotFacts facts = shotFacts(ShotContext::Shooting, stamp, readAt, fromCamera);
    if (struck >= 0)
    {
        const Target& target = *targets_[struck];
        facts.onTarget = true;
        facts.turnOn = target.turnOnTime >= 0.0
                           ? static_cast<int64_t>(std::llround(target.turnOnTime * ticksPerMs_))
                           : -1;
        facts.falseStarted = falseStarts_[struck];
    }
    const ShotVerdict verdict = ShotJudge::judge(facts);
    if (verdict.kind == ShotVerdictKind::Impossible)
    {
        dropImpossibleShot(windowX, windowY);
        return;
    }
    if (verdict.kind == ShotVerdictKind::Stale)
    {
        dropStaleShot(windowX, windowY, verdict.ageMs);
        return;
    }

    shotSound_->play();
    shotMarks_.push_back(engine::Vector2(static_cast<float>(x), static_cast<float>(y)));
    countLaneShot(x);
    const char* source = fromCamera ? "camera" : "mouse";

    if (verdict.kind == ShotVerdictKind::FalseStart)
    {
        traceEvent("shot %s %d %d early %d", source, x, y, struck + 1);
        markFalseStart(struck, fromCamera ? stamp : -1);
        return;
    }
    const double shotTimeMs = static_cast<double>(stamp) / ticksPerMs_;
    if (verdict.kind != ShotVerdictKind::Hit || !targets_[struck]->hitTest(x, y, shotTimeMs, false))
    {
        traceEvent("shot %s %d %d miss", source, x, y);
        missSound_->play();
        return;
    }

    traceEvent("shot %s %d %d hit %d", source, x, y, struck + 1);
    Target& target = *targets_[struck];
    hitSound_->play();
    if (fromCamera)
    {
        target.hitTime = shotTimeMs;
        hitLagSeconds_[struck] = cameraLag_.ms / 1000.0;
    }
    // A false starter's hit only turns the target away: the winner's flash
    // and the first hit belong to a shooter with a time.
    if (verdict.seconds < 0.0f)
    {
        target.pendingAction = "TurnOff";
        traceEvent("time %d -", practiceMode_ ? 1 : struck + 1);
        return;
    }
    target.pendingAction = firstHitTaken_ ? "TurnOff" : "Flash";
    if (!firstHitTaken_)
        target.looping = true;
    firstHitTaken_ = true;

    const float t = verdict.seconds;
    if (practiceMode_)
    {
        traceEvent("time 1 %.3f", t);
        pushPracticeEntry(t);
        decidingStamps_[0] = fromCamera ? stamp : -1;
    }
    else if (shooterTimes_[struck] < 0.0f)
    {
        shooterTimes_[struck] = t;
        decidingStamps_[struck] = fromCamera ? stamp : -1;
        traceEvent("time %d %.3f", struck + 1, t);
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

MenuScreen* GameBase::currentScreen() const
{
    switch (screenState_)
    {
    case ScreenState::MainMenu:
        return titleScreen_.get();
    case ScreenState::OptionsMenu:
        return optionsScreen_.get();
    case ScreenState::TargetMenu:
        return targetScreen_.get();
    case ScreenState::InDrill:
        if (phase_ != Phase::Results)
            return nullptr;
        if (practiceMode_)
            return practiceResultScreen_.get();
        return resultScreen_.get();
    }
    return nullptr;
}

void GameBase::mouseDown(int x, int y)
{
    if (screenState_ == ScreenState::InDrill && phase_ == Phase::Shooting)
    {
        const int64_t now = std::max<int64_t>(counterNow(), 0);
        handleShot(static_cast<float>(x), static_cast<float>(y), now, now, false);
        return;
    }
    if (screenState_ == ScreenState::InDrill && phase_ == Phase::Waiting)
    {
        int64_t now = counterNow();
        waitingShot(x, y, now, now, false);
        return;
    }
    GUILayer* layer = currentLayer();
    const bool taken = layer != nullptr && layer->onPress(x, y);
    if (!taken && screenState_ == ScreenState::TargetMenu)
    {
        unsigned width = 0, height = 0;
        windowSize(width, height);
        int canvasX = 0, canvasY = 0;
        windowToCanvas(static_cast<float>(x), static_cast<float>(y), width, height, canvasX, canvasY);
        targetScreen_->beginDrag(static_cast<float>(canvasY));
    }
}

void GameBase::mouseUp(int x, int y)
{
    // A camera shot sets this again after its release.
    lastClickFromCamera_ = false;
    if (screenState_ == ScreenState::TargetMenu)
        targetScreen_->endDrag();
    if (GUILayer* layer = currentLayer())
        layer->onRelease(x, y);
}

void GameBase::mouseMove(int x, int y)
{
    if (screenState_ != ScreenState::TargetMenu)
        return;
    unsigned width = 0, height = 0;
    windowSize(width, height);
    int canvasX = 0, canvasY = 0;
    windowToCanvas(static_cast<float>(x), static_cast<float>(y), width, height, canvasX, canvasY);
    targetScreen_->dragTo(static_cast<float>(canvasY));
}

void GameBase::mouseWheel(int, int, int notches)
{
    if (screenState_ == ScreenState::TargetMenu)
        targetScreen_->wheel(notches);
}

bool GameBase::keyChar(int ch)
{
    if (GUILayer* layer = currentLayer())
        return layer->onKeyChar(ch);
    return false;
}

bool GameBase::keyDown(int key, std::uint32_t modifiers)
{
    // Escape during a round ends it (cancelled, unless it had ended by
    // itself in this frame); on a result screen, practice ones too, it is
    // the screen's own key: back to the title at once, so one Escape leaves
    // a practice loop.
    if ((key & 0x7FFF) == EscapeKey && screenState_ == ScreenState::InDrill && phase_ != Phase::Results)
    {
        // Left before it ended by itself: cancelled on the screen and in the
        // record, not "no shot".
        roundCancelled_ = !roundEnded_;
        endRound(0.0f, roundCancelled_);
        return true;
    }
    if (MenuScreen* screen = currentScreen())
        return screen->keyDown(key, modifiers);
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
    const float y = std::max(targetPosition_ - targetScale() * 630.0f, 20.0f);
    const int used = targetsInUse();
    // The times and their shadows reach the driver as one draw; a batch
    // keeps the order of its quads, so the picture is that of ten draws.
    FontRender* render = font_->getRender();
    if (render != nullptr)
        render->holdDraws();
    for (int i = 0; i < used; ++i)
    {
        const Target& target = *targets_[i];
        // A false starter has no time this round, whatever hit followed.
        if (target.hitTime < 0.0 || falseStarts_[i])
            continue;
        double t = (target.hitTime - target.turnOnTime) / 1000.0;
        if (t < 0.0)
            continue;
        t = std::max(t - hitLagSeconds_[i] - static_cast<double>(delayOffset_), 0.0);
        char text[64];
        std::snprintf(text, sizeof(text), "%0.3f", t);
        const float x = target.destination.x + target.destination.width * 0.5f;
        const unsigned align = GUI_ALIGN_CENTER | GUI_ALIGN_MIDDLE;
        font_->drawText(x + 2.0f, y + 2.0f, text, engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f), 36.0f, align);
        font_->drawText(x, y, text, engine::Vector4(1.0f, 1.0f, 1.0f, 1.0f), 36.0f, align);
    }
    if (render != nullptr)
        render->releaseDraws();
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
