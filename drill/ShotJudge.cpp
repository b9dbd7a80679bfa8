#include "drill/ShotJudge.h"

#include <algorithm>

namespace
{

double ticksToMs(int64_t ticks, int64_t ticksPerSecond)
{
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(std::max<int64_t>(ticksPerSecond, 1));
}

} // namespace

ShotVerdict ShotJudge::judge(const ShotFacts& f)
{
    ShotVerdict verdict;
    verdict.ageMs = ticksToMs(f.readAt - f.stamp, f.ticksPerSecond);

    if (f.fromCamera)
    {
        // The camera stamps with the clock the drill reads: a stamp after
        // the read is no shot that happened.
        if (f.stamp > f.readAt)
        {
            verdict.kind = ShotVerdictKind::Impossible;
            return verdict;
        }
        // A shot fired before what it would act on was there (a shot the
        // ring held while nobody read it, one fired at the last screen) must
        // neither press a button nor count in a round, not even as a false
        // start. One frame of grace: the shooter may have fired at the first
        // frame of the new screen, stamped just before its state was set.
        if (verdict.ageMs > MaxAgeSeconds * 1000.0 || f.stamp < f.actsSince - f.frameTicks)
        {
            verdict.kind = ShotVerdictKind::Stale;
            return verdict;
        }
    }

    switch (f.context)
    {
    case ShotContext::Screen:
        verdict.kind = ShotVerdictKind::Act;
        return verdict;
    case ShotContext::Waiting:
        verdict.kind = f.onTarget ? ShotVerdictKind::FalseStart : ShotVerdictKind::Nothing;
        return verdict;
    case ShotContext::Shooting:
        break;
    }

    if (!f.onTarget)
    {
        verdict.kind = ShotVerdictKind::Miss;
        return verdict;
    }
    // Fired before the turn was on screen: the shooter could not have seen it.
    if (f.turnOn < 0 || f.stamp < f.turnOn)
    {
        verdict.kind = ShotVerdictKind::FalseStart;
        return verdict;
    }
    const double afterTurn =
        static_cast<double>(f.stamp - f.turnOn) / static_cast<double>(std::max<int64_t>(f.ticksPerSecond, 1));
    if (f.fromCamera && afterTurn > ShootingLimitSeconds)
    {
        verdict.kind = ShotVerdictKind::Impossible;
        return verdict;
    }
    verdict.kind = ShotVerdictKind::Hit;
    if (!f.falseStarted)
    {
        const double lag = f.fromCamera ? std::max(f.cameraLagSeconds, 0.0) : 0.0;
        verdict.seconds =
            static_cast<float>(std::max(afterTurn - lag - static_cast<double>(f.delayOffset), 0.0));
    }
    return verdict;
}

const char* shotVerdictName(ShotVerdictKind kind)
{
    switch (kind)
    {
    case ShotVerdictKind::Impossible:
        return "impossible";
    case ShotVerdictKind::Stale:
        return "stale";
    case ShotVerdictKind::Act:
        return "act";
    case ShotVerdictKind::Nothing:
        return "nothing";
    case ShotVerdictKind::FalseStart:
        return "false start";
    case ShotVerdictKind::Hit:
        return "hit";
    case ShotVerdictKind::Miss:
        return "miss";
    }
    return "unknown";
}
