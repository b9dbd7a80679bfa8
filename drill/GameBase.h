#pragma once
// The drill's round controller. Owns the five targets, the drill's pictures,
// sounds and font, and the five menu screens, and runs round after round on
// the fixed 1280 x 720 canvas: targets off and start tone, a random wait,
// targets on, shots judged hit or miss, reaction times measured on the
// performance counter, results shown. Made once by the application object;
// the screens hold a plain, non-owning pointer back to it and steer it
// through the operations under "For the screens".
//
// It never consults the launcher settings: shot marks are always drawn and
// camera shots are never delayed. Each finished round is appended to the day's
// results file (drill/RoundLog). Each shot is judged by drill/ShotJudge from
// its stamps: a shot before a target was on screen is that shooter's false
// start (no time that round), a camera stamp that cannot be true or one older
// than what it would act on is dropped.

#include "config/CameraLag.h"
#include "drill/RoundLog.h"
#include "drill/ShotJudge.h"
#include "framework/FloatRect.h"
#include "framework/Vector2.h"
#include "shot/CameraShot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ActionManager;
class Background;
class GUIFont;
class GUILayer;
class Target;
class TitleScreen;
class OptionsScreen;
class TargetScreen;
class MenuScreen;
class ResultScreen;
class PracticeResultScreen;

namespace engine
{
class AudioSource;
class SpriteBatch;
} // namespace engine

// Which screen is current.
enum class ScreenState : std::int32_t
{
    MainMenu = 0,    // title screen
    OptionsMenu = 1, // options screen
    TargetMenu = 2,  // target placement screen
    InDrill = 3,     // the drill; in Results also a result screen
};

// The drill's phase, meaningful in ScreenState::InDrill.
enum class Phase : std::int32_t
{
    Waiting = 0,  // targets "Off"; the start countdown runs
    Shooting = 1, // targets "TurnOn"; shots count; the shooting time runs
    Results = 2,  // round over; result screen shown; practice end countdown runs
};

// The names the event trace and logs use.
const char* screenStateName(ScreenState state);
const char* phaseName(Phase phase);

class GameBase
{
public:
    static constexpr int TargetCount = 5;
    static constexpr float ShootingTimeLimit = 8.0f;
    // Entries of the practice list besides times: -1 an empty place, a
    // round that ran out without a hit, a round with a false start.
    static constexpr float NoTime = -1.0f;
    static constexpr float MissTime = -2.0f;
    static constexpr float FalseStartTime = -3.0f;
    // A practice round whose shots landed on the target, none where it
    // scores.
    static constexpr float NoScoreTime = -4.0f;
    // How long after a round ends camera shots do not act as clicks: a
    // shooter's follow-up shot must not press the button under it.
    static constexpr double ClickGuardSeconds = 1.0;

    // Where target i of n stands for the given bottom edge and scale, as
    // every round places it (canvas pixels).
    static engine::FloatRect targetDestination(int i, int n, float position, float scale);
    // The part of a target's destination a shot scores in (its upper rows),
    // widened by half a shot mark, so a mark there lies wholly inside.
    static engine::FloatRect aimArea(const engine::FloatRect& destination);
    // The box the time above a target is drawn in, shadow included.
    static engine::FloatRect timeArea(const engine::FloatRect& destination, float position, float scale);
    // What no panel or button may cover with n targets in use: each
    // target's aim area and (where times are drawn) its time box, clipped to
    // the canvas.
    static std::vector<engine::FloatRect> keepClearAreas(int n, float position, float scale,
                                                         bool withTimes = true);

    // A new, initialized round controller, or an empty pointer when
    // initialize() failed (its message is in the log).
    static std::shared_ptr<GameBase> create();

    ~GameBase();

    // Once per frame, in this order, with the milliseconds since the
    // previous frame.
    void update(float elapsedMs);
    void render(float elapsedMs);
    // After the frame render() drew has been handed to the display (the
    // buffers swapped): targets whose turn that frame first showed are
    // stamped now, all with the same counter reading.
    void framePresented();

    // One shot from the camera's shot ring (window client pixels, counter
    // ticks). Outside the Shooting phase it acts as a click.
    void onCameraShot(const CameraShot& shot);
    // The same, read at the counter reading readAt (ticks).
    void onCameraShot(const CameraShot& shot, int64_t readAt);

    // Left mouse button, window client pixels.
    void mouseDown(int x, int y);
    void mouseUp(int x, int y);
    // Pointer moves and wheel turns (notches, positive away from the
    // operator), window client pixels; only the target screen uses them.
    void mouseMove(int x, int y);
    void mouseWheel(int x, int y, int notches);

    // True when the key was handled. modifiers: the engine's key-message
    // modifier bits (Shift, Ctrl) as they stood when the key was pressed.
    bool keyChar(int ch);
    bool keyDown(int key, std::uint32_t modifiers = 0);

    // ---- For the screens ------------------------------------------------

    // Phase Waiting, a new random start countdown, shooter times cleared.
    void resetRound();
    // Targets in use unhit and pending "Off"; the start tone plays.
    void armTargets();
    // Places the targets in use for the shooter count, position and scale.
    void layoutTargets();
    // Every target shows the named action from its first frame now: the
    // target screen turns them to face the operator ("TurnOn") and back to
    // their resting pose ("Off") when it is left.
    void poseTargets(const std::string& action);
    // All five practice times back to -1.
    void clearPracticeTimes();

    ScreenState screenState() const { return screenState_; }
    void setScreenState(ScreenState state);
    Phase phase() const { return phase_; }
    void setPhase(Phase phase);

    // Kept within 1..5 whatever is asked: only five targets exist.
    int shooterCount() const { return shooterCount_; }
    void setShooterCount(int count);

    bool practiceMode() const { return practiceMode_; }
    void setPracticeMode(bool value) { practiceMode_ = value; }

    float delayOffset() const { return delayOffset_; }
    // The camera's measured lag in force for the round (read again at
    // every round's start, so a new measurement counts from the next round).
    const CameraLag& cameraLag() const { return cameraLag_; }
    void setDelayOffset(float seconds) { delayOffset_ = seconds; }

    // Canvas y of the targets' bottom edge.
    float targetPosition() const { return targetPosition_; }
    void setTargetPosition(float y) { targetPosition_ = y; }
    // The scale the targets are laid out and drawn at: the one set, but
    // never larger than the lanes in use fit the canvas at, so raising the
    // shooter count (or an Options.ini written for fewer lanes) cannot push
    // wide targets past its edges. The scale set is kept as it is, so fewer
    // lanes get it back.
    float targetScale() const;
    // The scale as set (placed on the target screen, read from Options.ini).
    float targetScaleSetting() const { return targetScale_; }
    void setTargetScale(float scale) { targetScale_ = scale; }
    // The largest scale at which `lanes` targets side by side stand wholly
    // on the 1280 x 720 canvas.
    static float largestScaleOnCanvas(int lanes);

    bool layoutPending() const { return layoutPending_; }
    void setLayoutPending(bool value) { layoutPending_ = value; }

    float startCountdown() const { return startCountdown_; }
    void setStartCountdown(float seconds) { startCountdown_ = seconds; }
    float startDelay() const { return startDelay_; }
    void setStartDelay(float seconds) { startDelay_ = seconds; }

    // Seconds; -1 where there is no time.
    const std::array<float, 5>& shooterTimes() const { return shooterTimes_; }
    // Newest first; NoTime, MissTime or FalseStartTime where there is no time.
    const std::array<float, 5>& practiceTimes() const { return practiceTimes_; }
    // Shooters who fired before their target turned on in this round; they
    // have no time for it.
    const std::array<bool, 5>& falseStarts() const { return falseStarts_; }
    // How the round went for each shooter, as the results file records it.
    RoundOutcome outcome(int shooter) const;
    // Every practice time since the drill was started: the best, the mean
    // and how many (0 when none).
    float practiceBest() const { return practiceBest_; }
    float practiceAverage() const;
    int practiceCount() const { return practiceCount_; }
    // True when the round shown was ended early with Escape.
    bool roundCancelled() const { return roundCancelled_; }
    // True when one of this round's shots landed on target i's picture.
    bool shotOnTarget(int i) const;
    // True when the last release handed to a layer came from a camera shot.
    bool lastClickFromCamera() const { return lastClickFromCamera_; }

    // (0, 0, width, height) of the title picture.
    const engine::FloatRect& titleSource() const { return titleSource_; }

    const std::shared_ptr<TitleScreen>& titleScreen() const { return titleScreen_; }
    const std::shared_ptr<OptionsScreen>& optionsScreen() const { return optionsScreen_; }
    const std::shared_ptr<TargetScreen>& targetScreen() const { return targetScreen_; }
    const std::shared_ptr<ResultScreen>& resultScreen() const { return resultScreen_; }
    const std::shared_ptr<PracticeResultScreen>& practiceResultScreen() const
    {
        return practiceResultScreen_;
    }

    // ---- Further state, for the application object and tests -------------

    // Targets in use: 1 in practice mode, the shooter count otherwise.
    int targetsInUse() const;
    const std::vector<std::shared_ptr<Target>>& targets() const { return targets_; }

    float endCountdown() const { return endCountdown_; }
    float endDelay() const { return endDelay_; }
    void setEndDelay(float seconds) { endDelay_ = seconds; }
    float shootingTime() const { return shootingTime_; }
    bool firstHitTaken() const { return firstHitTaken_; }
    // Canvas points of every shot of the current Shooting phase.
    const std::vector<engine::Vector2>& shotMarks() const { return shotMarks_; }
    double ticksPerMs() const { return ticksPerMs_; }
    // The number of rounds recorded in this run.
    int roundNumber() const { return roundNumber_; }
    // The results file writer (tests point it at another folder).
    RoundLog& roundLog() { return roundLog_; }
    // Counter ticks when the current round began (resetRound): a camera
    // shot stamped before it is stale. Tests that stamp shots as if the
    // round had run for a while move it back.
    int64_t roundBeganStamp() const { return roundBeganStamp_; }
    void setRoundBeganStamp(int64_t ticks) { roundBeganStamp_ = ticks; }
    // Stale camera shots dropped since the current screen or round began.
    int staleShots() const { return staleShots_; }

    // Window client point to canvas point, truncated toward zero.
    static void windowToCanvas(float x, float y, unsigned windowWidth, unsigned windowHeight, int& canvasX,
                               int& canvasY);

    GameBase(const GameBase&) = delete;
    GameBase& operator=(const GameBase&) = delete;

private:
    GameBase();

    bool initialize();
    bool setupTargets();
    void startShooting();
    void checkRoundEnd();
    // cancelled: left with Escape before the round ended by itself.
    void endRound(float endCountdown, bool cancelled = false);
    void drawTimes();
    void drawShotMarks();
    // The shared path of camera and mouse shots in the Shooting phase.
    void handleShot(float windowX, float windowY, int64_t stamp, int64_t readAt, bool fromCamera);
    // A shot while waiting: on a target's area it is that shooter's false
    // start; elsewhere it does nothing. False when it did nothing (off every
    // target), true when it was taken or dropped.
    bool waitingShot(int windowX, int windowY, int64_t stamp, int64_t readAt, bool fromCamera);
    void markFalseStart(int target, int64_t stamp);
    // The facts every judgement starts from.
    ShotFacts shotFacts(ShotContext context, int64_t stamp, int64_t readAt, bool fromCamera) const;
    // Logged once a round; the shot is forgotten.
    void dropImpossibleShot(float x, float y);
    // Traced at once, counted in the log once for the screen or round.
    void dropStaleShot(float x, float y, double ageMs);
    // A new screen or round: what counts as stale starts from now.
    void beginActing(int64_t now);
    void logStaleShots();
    // The lane (0-based) a canvas x lies in with the targets in use.
    int laneOf(int canvasX) const;
    void countLaneShot(int canvasX);
    void recordRound();
    void pushPracticeEntry(float entry);
    // Targets to their resting picture and the marks cleared, as the menus
    // show them.
    void restTargets();
    void windowSize(unsigned& width, unsigned& height) const;
    void drawTitle(const engine::FloatRect& rect);
    // The layer that takes input now; nullptr where none does.
    GUILayer* currentLayer() const;
    // The menu screen that takes keys now; nullptr during a round.
    MenuScreen* currentScreen() const;
    // The layer of the result screen in use (practice or normal).
    GUILayer* resultLayer() const;

    ScreenState screenState_ = ScreenState::MainMenu;
    Phase phase_ = Phase::Waiting;
    int shooterCount_ = 5;
    bool practiceMode_ = false;
    float targetPosition_ = 0.0f;
    float targetScale_ = 0.0f;
    float startDelay_ = 0.0f;
    float endDelay_ = 0.0f;
    float delayOffset_ = 0.0f;
    CameraLag cameraLag_;

    float startCountdown_ = 0.0f;
    float endCountdown_ = 0.0f;
    float shootingTime_ = 0.0f;
    std::array<float, 5> shooterTimes_{{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f}};
    std::array<float, 5> practiceTimes_{{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f}};
    std::vector<engine::Vector2> shotMarks_;
    bool firstHitTaken_ = false;
    bool layoutPending_ = false;
    double ticksPerMs_ = 60.0;

    // What the round's record and result screens need.
    std::array<bool, 5> falseStarts_{};
    std::array<int, 5> laneShots_{};
    std::array<int64_t, 5> decidingStamps_{{-1, -1, -1, -1, -1}};
    std::array<int64_t, 5> falseStartStamps_{{-1, -1, -1, -1, -1}};
    // Seconds of camera lag taken off each target's hit (0 for a mouse's).
    std::array<double, 5> hitLagSeconds_{};
    float randomDelay_ = 0.0f;
    int roundNumber_ = 0;
    bool practiceEntryMade_ = false;
    // Escape left the round before it ended by itself.
    bool cancelled_ = false;
    // Counter ticks: the round's and the current screen's beginnings, and
    // the length of the last frame (a stale shot's grace).
    int64_t roundBeganStamp_ = 0;
    int64_t screenBeganStamp_ = 0;
    int64_t frameTicks_ = 0;
    int staleShots_ = 0;
    double oldestStaleMs_ = 0.0;
    // Where the first of them was dropped: "MainMenu", "Waiting", ...
    const char* staleWhere_ = "";
    bool impossibleShotLogged_ = false;
    bool roundEnded_ = false;
    bool roundCancelled_ = false;
    int64_t roundEndTicks_ = 0;
    bool lastClickFromCamera_ = false;
    float practiceBest_ = -1.0f;
    double practiceSum_ = 0.0;
    int practiceCount_ = 0;
    RoundLog roundLog_;

    std::shared_ptr<Background> background_;
    engine::SpriteBatch* titleBatch_ = nullptr;
    engine::FloatRect titleSource_;
    engine::SpriteBatch* shotBatch_ = nullptr;
    engine::FloatRect shotSource_;
    std::shared_ptr<GUIFont> font_;
    engine::AudioSource* hitSound_ = nullptr;
    engine::AudioSource* missSound_ = nullptr;
    engine::AudioSource* shotSound_ = nullptr;
    engine::AudioSource* startSound_ = nullptr;
    std::shared_ptr<ActionManager> actions_;
    std::vector<std::shared_ptr<Target>> targets_;

    std::shared_ptr<OptionsScreen> optionsScreen_;
    std::shared_ptr<TargetScreen> targetScreen_;
    std::shared_ptr<PracticeResultScreen> practiceResultScreen_;
    std::shared_ptr<ResultScreen> resultScreen_;
    std::shared_ptr<TitleScreen> titleScreen_;
};
