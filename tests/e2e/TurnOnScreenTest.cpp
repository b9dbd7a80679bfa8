// The recorded turn-on moment against an independent clock: a small X client
// of the test's own polls the screen every 0.2 ms while the real program,
// full screen at 1920 x 1080, runs five practice rounds, and the first change
// of the target's picture in each round is set against the turn-on stamp the
// results file recorded for it. Every reaction time counts from that stamp,
// so a stamp taken before the picture reached the screen makes every time
// too long by the difference.

#include "tests/e2e/harness/E2EFixture.h"
#include "tests/e2e/harness/ResultsFile.h"
#include "tests/e2e/harness/ScreenPoller.h"

#include "os/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace e2e
{
namespace
{

class TurnOnScreenTest : public ProgramTest
{
};

TEST_F(TurnOnScreenTest, TheRecordedTurnOnIsWhenTheScreenFirstShowsTheTurn)
{
    // Practice rounds repeat by themselves; the wait before each turn is 0.5
    // to 3.5 s, long enough to take the reference picture first.
    installation.writeOptions(1, true, 0.0f, -1.5f, 0.3f);
    ASSERT_NO_FATAL_FAILURE(startToMenu({}));
    ASSERT_EQ(program->windowWidth(), 1920);
    ASSERT_EQ(program->windowHeight(), 1080);

    // A strip across the target's scoring part: edge-on at rest, a board
    // from the first frame of the turn on.
    int cx = 0, cy = 0;
    scoringPoint(0, 1, &cx, &cy);
    const int wx = program->toWindowX(static_cast<float>(cx));
    const int wy = program->toWindowY(static_cast<float>(cy));
    ScreenPoller poller(display.display(), wx - 90, wy - 4, 180, 8);
    ASSERT_TRUE(poller.ready()) << "no connection to " << display.display();

    int64_t frequency = 0;
    ASSERT_TRUE(os::queryPerformanceFrequency(frequency));
    auto toNs = [&](int64_t ticks)
    { return static_cast<double>(ticks) * 1e9 / static_cast<double>(frequency); };

    const size_t before = program->trace().size();
    ASSERT_TRUE(program->clickCentre(titleLayout().control("Start")));
    std::vector<double> changesNs;
    std::string gaps;
    size_t from = before;
    for (int round = 0; round < 5; ++round)
    {
        const int waiting = program->waitForTrace("phase Waiting", StepTimeoutMs, from);
        ASSERT_GE(waiting, 0) << "round " << round + 1 << " did not begin";
        // The resting target drawn (two whole frames), the turn not yet.
        ASSERT_TRUE(program->settleFrames(2));
        ASSERT_LT(program->findTrace("phase Shooting", static_cast<size_t>(waiting)), 0)
            << "round " << round + 1 << " turned before the picture at rest was taken";
        ASSERT_TRUE(poller.takeReference());
        int64_t window = 0;
        const int64_t change = poller.waitForChange(8000, 20, 200.0, &window);
        ASSERT_GE(change, 0) << "round " << round + 1 << ": the target's picture never changed";
        // The server answers a poll only between the frames it takes in (a
        // whole 1920 x 1080 picture each), so the gap around the change is
        // the server's, not the polling's; it is reported with the figures.
        char gap[64];
        std::snprintf(gap, sizeof gap, " (%.1f)",
                      static_cast<double>(window) / static_cast<double>(frequency) * 1e3);
        gaps += gap;
        changesNs.push_back(toNs(change));
        const int shooting =
            program->waitForTrace("phase Shooting", StepTimeoutMs, static_cast<size_t>(waiting));
        ASSERT_GE(shooting, 0);
        const CamsimResult hit = program->camsim({std::to_string(wx) + "," + std::to_string(wy) + ",50"});
        ASSERT_EQ(hit.status, 0) << hit.output;
        const int results = program->waitForTrace("results", StepTimeoutMs, static_cast<size_t>(shooting));
        ASSERT_GE(results, 0) << "round " << round + 1 << " did not end with the hit";
        from = static_cast<size_t>(results);
    }
    ASSERT_TRUE(program->key("Escape"));

    const auto rows = resultRows(installation);
    ASSERT_GE(rows.size(), 6u) << "five rounds recorded";
    std::vector<double> offsets;
    std::string table;
    for (int round = 0; round < 5; ++round)
    {
        const std::vector<std::string>& row = rows[static_cast<size_t>(round) + 1];
        ASSERT_EQ(row[5], "hit") << "round " << round + 1;
        ASSERT_FALSE(row[11].empty()) << "round " << round + 1 << " has no turn-on stamp";
        const double offsetMs = (changesNs[static_cast<size_t>(round)] - std::stod(row[11])) / 1e6;
        offsets.push_back(offsetMs);
        char line[96];
        std::snprintf(line, sizeof line, " %+.3f", offsetMs);
        table += line;
    }
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    RecordProperty("screen_minus_stamp_ms", table);
    std::printf("first screen change minus recorded turn-on, ms:%s; poll gap at the change, ms:%s\n",
                table.c_str(), gaps.c_str());
    EXPECT_LE(std::fabs(sorted[2]), 2.0) << "median too far from the screen; each round (ms):" << table;
    EXPECT_LE(std::fabs(sorted[4]), 5.0) << "a round's stamp is too far from the screen (ms):" << table;
}

} // namespace
} // namespace e2e
