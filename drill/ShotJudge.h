#pragma once
// The judgement of one shot from its stamps alone: whether it may act at
// all (stale or impossible stamps), and in a round whether it is a false
// start, a hit with its reaction time, or a miss. It reads no clock and no
// picture: the round controller gathers the facts (the read moment, where
// the shot landed, the target's turn-on stamp) and acts on the verdict, so
// every rule about time is in this one place and tested by a table.
//
// Stamps are performance-counter ticks; a mouse shot is stamped when it is
// read and is never stale.

#include <cstdint>

// What a shot would act on when it is read.
enum class ShotContext
{
    Screen,   // a menu or result screen: the shot would press what it lands on
    Waiting,  // a round before the turn: a shot on a target is a false start
    Shooting, // a round after the turn began: hits and misses
};

struct ShotFacts
{
    ShotContext context = ShotContext::Screen;
    bool fromCamera = true;
    int64_t stamp = 0;          // when the shot was fired
    int64_t readAt = 0;         // when the drill read it
    int64_t actsSince = 0;      // when the screen or round the shot would act on began
    int64_t frameTicks = 0;     // one frame: a shot fired at a screen's first frame still acts
    int64_t ticksPerSecond = 1; // the counter's rate
    // The shot lands on a target: in Waiting on its place, in Shooting on
    // the scoring part of its picture.
    bool onTarget = false;
    int64_t turnOn = -1;       // that target's turn-on stamp; -1: not on screen yet
    bool falseStarted = false; // that target's shooter already false-started this round
    float delayOffset = 0.0f;  // seconds taken off every time
    // The measured lag from a picture presented to the camera frame stamped
    // with it, seconds: taken off a camera shot's time, since the camera
    // saw the turned target only that much after its turn-on stamp.
    double cameraLagSeconds = 0.0;
};

enum class ShotVerdictKind
{
    Impossible, // stamped later than it was read, or past the shooting limit after the turn
    Stale,      // older than what it would act on, or too old when read: dropped
    Act,        // on a screen: acts as a click
    Nothing,    // while waiting, off every target
    FalseStart, // on the own target before it was on screen
    Hit,        // on the target after its turn-on
    Miss,       // in Shooting, on no target's scoring part
};

struct ShotVerdict
{
    ShotVerdictKind kind = ShotVerdictKind::Nothing;
    // Milliseconds from the stamp to the read (Stale and Impossible say why).
    double ageMs = 0.0;
    // Hit: the reaction time in seconds after the delay offset, never below
    // 0; -1 when the shooter false-started this round and gets no time.
    float seconds = -1.0f;
};

class ShotJudge
{
public:
    // A shot read more than this after its stamp acts on nothing: the
    // moment it was aimed at has passed.
    static constexpr double MaxAgeSeconds = 1.0;
    // A stamp later than this after the turn cannot belong to the round.
    static constexpr double ShootingLimitSeconds = 8.0;

    static ShotVerdict judge(const ShotFacts& facts);
};

// The readable name of a verdict, for tests and traces.
const char* shotVerdictName(ShotVerdictKind kind);
