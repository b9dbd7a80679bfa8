// Every rule about a shot's time, judged from stamps alone: a table of shots
// as the camera and the mouse deliver them, at a screen, while waiting and
// after the turn, each with the verdict and time it must get.

#include "drill/ShotJudge.h"

#include <gtest/gtest.h>

namespace
{

// A 10 MHz counter, as on most Windows PCs; times below in milliseconds.
constexpr int64_t Rate = 10000000;
constexpr int64_t ms(double value)
{
    return static_cast<int64_t>(value * Rate / 1000.0);
}

struct Case
{
    const char* what;
    ShotContext context;
    bool fromCamera;
    double stamp, readAt, actsSince; // ms
    bool onTarget;
    double turnOn; // ms; negative: not on screen yet
    bool falseStarted;
    ShotVerdictKind kind;
    float seconds; // for hits: the time; -1 none
};

// The round begins at 10 s, the turn is on screen at 13 s, one frame is 16 ms
// and the delay offset 0.1 s.
const Case cases[] = {
    {"a fresh shot at a screen presses", ShotContext::Screen, true, 20000, 20030, 19000, false, -1, false,
     ShotVerdictKind::Act, -1},
    {"a shot a minute old presses nothing", ShotContext::Screen, true, 20000 - 60000, 20030, 0, false, -1,
     false, ShotVerdictKind::Stale, -1},
    {"fired at the screen before this one", ShotContext::Screen, true, 18900, 19100, 19000, false, -1, false,
     ShotVerdictKind::Stale, -1},
    {"fired at the new screen's first frame", ShotContext::Screen, true, 18990, 19100, 19000, false, -1,
     false, ShotVerdictKind::Act, -1},
    {"read just over a second after its stamp", ShotContext::Screen, true, 20000, 21001, 19000, false, -1,
     false, ShotVerdictKind::Stale, -1},
    {"stamped after it was read", ShotContext::Screen, true, 20031, 20030, 19000, false, -1, false,
     ShotVerdictKind::Impossible, -1},
    {"on a target while waiting", ShotContext::Waiting, true, 11000, 11030, 10000, true, -1, false,
     ShotVerdictKind::FalseStart, -1},
    {"off every target while waiting", ShotContext::Waiting, true, 11000, 11030, 10000, false, -1, false,
     ShotVerdictKind::Nothing, -1},
    {"stamped before the round began, read in it", ShotContext::Waiting, true, 9500, 10100, 10000, true, -1,
     false, ShotVerdictKind::Stale, -1},
    {"a hit 350 ms after the turn", ShotContext::Shooting, true, 13350, 13380, 10000, true, 13000, false,
     ShotVerdictKind::Hit, 0.25f},
    {"a hit quicker than the offset is 0", ShotContext::Shooting, true, 13050, 13080, 10000, true, 13000,
     false, ShotVerdictKind::Hit, 0.0f},
    {"stamped while the turn was drawn but not yet shown", ShotContext::Shooting, true, 12999, 13030, 10000,
     true, 13000, false, ShotVerdictKind::FalseStart, -1},
    {"read before the turn was presented at all", ShotContext::Shooting, true, 12990, 12995, 10000, true, -1,
     false, ShotVerdictKind::FalseStart, -1},
    {"a false starter's later hit has no time", ShotContext::Shooting, true, 13400, 13430, 10000, true, 13000,
     true, ShotVerdictKind::Hit, -1},
    {"off the scoring part after the turn", ShotContext::Shooting, true, 13400, 13430, 10000, false, 13000,
     false, ShotVerdictKind::Miss, -1},
    {"a pre-round stamp after the turn is no false start", ShotContext::Shooting, true, 9000, 9990, 10000,
     true, 13000, false, ShotVerdictKind::Stale, -1},
    {"longer after the turn than a round lasts", ShotContext::Shooting, true, 21001, 21030, 10000, true,
     13000, false, ShotVerdictKind::Impossible, -1},
    {"the mouse is read as it is pressed, never stale", ShotContext::Shooting, false, 13300, 13300, 20000,
     true, 13000, false, ShotVerdictKind::Hit, 0.2f},
    {"the mouse presses a screen whatever came before", ShotContext::Screen, false, 5000, 5000, 19000, false,
     -1, false, ShotVerdictKind::Act, -1},
};

TEST(ShotJudgeTest, EveryShotGetsTheVerdictItsStampsCallFor)
{
    for (const Case& c : cases)
    {
        ShotFacts f;
        f.context = c.context;
        f.fromCamera = c.fromCamera;
        f.stamp = ms(c.stamp);
        f.readAt = ms(c.readAt);
        f.actsSince = ms(c.actsSince);
        f.frameTicks = ms(16);
        f.ticksPerSecond = Rate;
        f.onTarget = c.onTarget;
        f.turnOn = c.turnOn < 0 ? -1 : ms(c.turnOn);
        f.falseStarted = c.falseStarted;
        f.delayOffset = 0.1f;
        const ShotVerdict v = ShotJudge::judge(f);
        EXPECT_EQ(v.kind, c.kind) << c.what << ": expected " << shotVerdictName(c.kind) << ", got "
                                  << shotVerdictName(v.kind);
        if (c.kind == ShotVerdictKind::Hit)
        {
            EXPECT_NEAR(v.seconds, c.seconds, 1e-6f) << c.what;
        }
        EXPECT_NEAR(v.ageMs, c.readAt - c.stamp, 1e-6) << c.what;
    }
}

TEST(ShotJudgeTest, TimesKeepTheirNanosecondsFarIntoTheUptime)
{
    // 200 days after boot on a 1 GHz counter a 32-bit float of milliseconds
    // would be off by whole milliseconds; the judge works on the ticks.
    const int64_t rate = 1000000000;
    const int64_t turnOn = int64_t(200) * 24 * 3600 * rate + 123;
    ShotFacts f;
    f.context = ShotContext::Shooting;
    f.ticksPerSecond = rate;
    f.turnOn = turnOn;
    f.stamp = turnOn + 412345678;
    f.readAt = f.stamp + 20000000;
    f.actsSince = turnOn - 3 * rate;
    f.onTarget = true;
    const ShotVerdict v = ShotJudge::judge(f);
    ASSERT_EQ(v.kind, ShotVerdictKind::Hit);
    EXPECT_NEAR(v.seconds, 0.412345678f, 1e-7f);
}

TEST(ShotJudgeTest, TheCamerasMeasuredLagComesOffCameraHitsOnly)
{
    // The turn presented at 13 s; the camera sees it 42 ms later and stamps
    // a shot fired 300 ms after the turn at 13.342 s.
    struct LagCase
    {
        const char* what;
        bool fromCamera;
        double stamp;  // ms
        double lagMs;  // measured lag
        float seconds; // the time, after a 0.1 s delay offset
    };
    const LagCase lagCases[] = {
        {"a camera hit loses the lag", true, 13342, 42, 0.2f},
        {"without a measurement nothing is taken", true, 13342, 0, 0.242f},
        {"a mouse hit is read as pressed, with no camera between", false, 13300, 42, 0.2f},
        {"a lag longer than the time leaves 0", true, 13120, 42, 0.0f},
        {"a negative lag is no lag", true, 13342, -50, 0.242f},
    };
    for (const LagCase& c : lagCases)
    {
        ShotFacts f;
        f.context = ShotContext::Shooting;
        f.fromCamera = c.fromCamera;
        f.ticksPerSecond = Rate;
        f.turnOn = ms(13000);
        f.stamp = ms(c.stamp);
        f.readAt = f.stamp + ms(20);
        f.actsSince = ms(10000);
        f.frameTicks = ms(16);
        f.onTarget = true;
        f.delayOffset = 0.1f;
        f.cameraLagSeconds = c.lagMs / 1000.0;
        const ShotVerdict v = ShotJudge::judge(f);
        ASSERT_EQ(v.kind, ShotVerdictKind::Hit) << c.what;
        EXPECT_NEAR(v.seconds, c.seconds, 1e-5f) << c.what;
    }
}

} // namespace
